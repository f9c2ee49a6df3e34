#pragma once

#include "ui/look/FlatButton.h"
#include "ui/look/IconButton.h"
#include <juce_gui_basics/juce_gui_basics.h>

class PluginWindowManager;

/** The strip of view-set buttons over the centre of the main window: the
    add button ("Add a new ViewSet"), one recall button per view set (its
    name, its number in the corner, lit for the active set), the grid
    button and the button that hides or shows all plug-in windows ("Toggle
    Plugin Windows").  It follows the plug-in window manager's changes.
    The right-click menu and the grid come with the view-set grid.  Message
    thread only. */
class ViewSetBar : public juce::Component,
                   public juce::ChangeListener,
                   public juce::Button::Listener
{
public:
    explicit ViewSetBar (PluginWindowManager& windowManager);
    ~ViewSetBar() override;

    /** One recall button per view set, named and numbered. */
    void updateViewSetButtons();
    /** The active set's button on, the others off. */
    void updateButtonStates();

    int getNumRecallButtons() const noexcept { return recallButtons.size(); }
    FlatButton* getRecallButton (int index) const noexcept { return recallButtons[index]; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    static constexpr int buttonWidth = 70;

private:
    PluginWindowManager& windowManager;
    juce::OwnedArray<FlatButton> recallButtons;
    IconButton viewToggleButton { "Toggle All Plugin Windows", "Toggle All Plugin Windows" };
    IconButton addViewSetButton { "Add New View Set", "Add New View Set" };
    IconButton dropDownButton { "Show all View Sets", "Show all View Sets" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewSetBar)
};
