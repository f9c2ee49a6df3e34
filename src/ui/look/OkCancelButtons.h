#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The confirm and cancel buttons at the bottom of the program's own
    dialogs: "Cancel" on the left, "OK" on the right, 4 pixels apart.  OK
    sends a change message and ends the modal state of the pair's top-level
    window with 1; Cancel ends it with 0 and sends nothing.  Without a modal
    top-level window nothing closes.  Message thread only. */
class OkCancelButtons : public juce::Component,
                        public juce::Button::Listener,
                        public juce::ChangeBroadcaster
{
public:
    OkCancelButtons();
    ~OkCancelButtons() override;

    juce::TextButton okButton, cancelButton;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void buttonClicked (juce::Button* button) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OkCancelButtons)
};
