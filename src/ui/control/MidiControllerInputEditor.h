#pragma once

#include "ui/control/ControllerInputEditor.h"
#include "ui/cues/MidiMessageEditor.h"

/** The input editor of a MIDI control: the control's learned message (its
    kind, number and channel; its value, which came from the hardware, is
    shown but not edited) and "Learn".  The message editor writes straight
    into the control's stored message; an edit that changes it marks the
    control edited.  600 x 160; message thread only. */
class MidiControllerInputEditor : public ControllerInputEditor,
                                  public juce::Button::Listener
{
public:
    MidiControllerInputEditor();
    ~MidiControllerInputEditor() override;

    /** With a MIDI control: binds the message editor to its message and
        shows its learn flag.  Without one: unbinds and disables. */
    void refreshFromControl() override;

    /** An edit in the message editor is told as a change of the control,
        so that every view of it follows; any other source refreshes. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** "Learn" flips the control's learn flag. */
    void buttonClicked (juce::Button* button) override;

    MidiMessageEditor& getMessageEditor() noexcept { return messageEditor; }
    juce::TextButton& getLearnButton() noexcept { return learnButton; }

private:
    MidiMessageEditor messageEditor;
    juce::TextButton learnButton;
    juce::MidiMessage shownMessage; // the control's message as last shown

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiControllerInputEditor)
};
