#pragma once

#include <juce_core/juce_core.h>

/** What shows that a MIDI learn is going on: a learn target
    (MidiLearnerObject) tells it when its learn starts and when it ends.  The
    user interface implements it with its learn button (MidiLearnButton).
    The target holds it through a weak reference, so an indicator deleted
    during a learn is never told anything.  Message thread only. */
class MidiLearnIndicator
{
public:
    MidiLearnIndicator();
    virtual ~MidiLearnIndicator();

    /** The target started waiting for a message. */
    virtual void midiLearnStarted() = 0;

    /** The learn ended: a message was learnt, the learn was stopped or
        another indicator took over the target. */
    virtual void midiLearnEnded() = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiLearnIndicator)
    JUCE_DECLARE_NON_COPYABLE (MidiLearnIndicator)
};
