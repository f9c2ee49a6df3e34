#pragma once

#include "ui/look/IconButton.h"
#include <juce_gui_basics/juce_gui_basics.h>

class CueListManager;
class CueListPropertiesWindow;
class CueListUi;
class DataModule;

/** The bar along the bottom of a cue list view: "Go Next" fires the shown
    list's next cue, "Stop All" runs the "Stop All Audio Cues" command (it
    is enabled with that command), the mode button switches the list between
    edit and show mode, "Armed" arms or disarms the list, and the settings
    icon opens the list's settings in a call-out box.

    The bar reads the shown list through the view's cue tree.  The mode and
    armed buttons never toggle themselves: their state is set only by
    changeListenerCallback, from the model, which the bar hears from the cue
    list manager (any list armed or disarmed) and from the view (the list's
    mode changed).  Every button but "Stop All" does nothing without a list.
    Message thread only. */
class CueListStatusBar : public juce::Component,
                         public juce::ChangeListener,
                         public juce::Button::Listener
{
public:
    CueListStatusBar (CueListUi& tree, CueListManager& cueListManager, DataModule& dataModule);
    /** Closes a settings call-out the bar opened. */
    ~CueListStatusBar() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The refresh: "Armed" is on while the shown list is the armed list,
        the mode button shows the tree's mode. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void buttonClicked (juce::Button* button) override;

    /** The open settings call-out, or null. */
    juce::CallOutBox* getSettingsCallOut() const noexcept { return settingsCallOut.getComponent(); }

    static constexpr const char* editModeText = "Edit Mode";
    static constexpr const char* showModeText = "Show Mode";

    // Left to right (open to the tests).
    juce::TextButton goButton, stopAllButton, showModeButton, armButton;
    IconButton settingsButton { "settingsButton", "Cue List Settings" };

private:
    void openSettings();
    void closeSettings();

    CueListUi& tree;
    CueListManager& cueListManager;
    DataModule& dataModule;
    juce::Component::SafePointer<juce::CallOutBox> settingsCallOut;
    juce::Component::SafePointer<CueListPropertiesWindow> settingsPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueListStatusBar)
};
