#pragma once

#include "engine/midi/MidiLearnIndicator.h"
#include <juce_gui_basics/juce_gui_basics.h>

/** A text button that starts a MIDI learn.  While the learn goes on it is
    toggled on and reads "Listening.."; when the learn ends it is toggled off
    and reads again what it read when the learn started.  Neither change
    notifies the button's listeners.  Message thread only. */
class MidiLearnButton : public juce::TextButton,
                        public MidiLearnIndicator
{
public:
    /** The name is also the first button text (as for juce::TextButton). */
    explicit MidiLearnButton (const juce::String& name = {});

    void midiLearnStarted() override;
    void midiLearnEnded() override;

private:
    juce::String textBeforeLearn;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLearnButton)
};
