#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ControllerManager;
class DataModule;

/** The small menu behind the add button of the controllers strip, shown in
    a call-out box: "New MIDI Controller" and "New OSC Controller" ask for
    the new controller's settings in a modal dialog and create it on OK;
    "Load From File" makes a new controller from a "*.ctrl2" file (a file
    that cannot be read is reported and creates nothing).  Each closes the
    call-out once it has made a controller; a cancelled dialog or an
    unreadable file leaves it open.  490 x 45; message thread only. */
class NewControllerMenu : public juce::Component,
                          public juce::Button::Listener
{
public:
    NewControllerMenu (ControllerManager* manager, DataModule* dataModule);
    ~NewControllerMenu() override;

    void newMidiController();
    void newOscController();
    void loadFromFile();

    juce::TextButton& getNewMidiButton() noexcept { return newMidiButton; }
    juce::TextButton& getNewOscButton() noexcept { return newOscButton; }
    juce::TextButton& getLoadButton() noexcept { return loadButton; }

    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void closeCallOut();

    juce::WeakReference<ControllerManager> manager;
    DataModule* dataModule;
    juce::TextButton newMidiButton { "newMidiController" };
    juce::TextButton newOscButton { "newOSCcntroller" };
    juce::TextButton loadButton { "loadControllerButton" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewControllerMenu)
};
