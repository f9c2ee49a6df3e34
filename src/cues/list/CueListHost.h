#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class Cue;
class CueList;
class CueListLock;
class MidiInputDevice;
class VrProcessorBase;

/** What cue lists and the cues in them ask of the object that drives them
    (the cue list manager) and, through it, of the rig.

    The cue list manager implements it and hands itself to every list it
    owns and to every cue it ticks.  A list without a host (a list built on
    its own) needs no lock, tells nobody about fired cues and finds no
    processors or devices. */
class CueListHost
{
public:
    virtual ~CueListHost() = default;

    /** The lock between the 5 ms pass over the lists and every edit of them. */
    virtual CueListLock& getCueListLock() = 0;

    /** A cue was fired in a list: it becomes the last fired cue, and the
        list notifier sends a change message. */
    virtual void cueFired (Cue& cue) = 0;

    /** The armed list's next cue moved: the list notifier sends a change
        message. */
    virtual void armedListChanged (CueList& list) = 0;

    /** The first loaded plug-in slot whose processor id is processorId;
        null when none. */
    virtual VrProcessorBase* findLoadedPlugin (int processorId) = 0;

    /** The first chain whose processor id is processorId; null when none. */
    virtual VrProcessorBase* findChain (int processorId) = 0;

    /** The MIDI input device with that id; null when none. */
    virtual MidiInputDevice* findMidiInputDevice (int deviceId) = 0;

    /** Inside a pass, after a list has matched a message from its MIDI queue
        against its triggers (MIDI Show Control is handled here).  Returns
        false when the message must be handled again in the next pass (a cue
        could not be fired because the message thread was not to be had). */
    virtual bool midiMessageReceived (CueList& list, const juce::MidiMessage& message) { return true; }

    /** The first 5 ms step in which a cue fired now is ticked.  Running
        cues are ticked in steps numbered by the host's clock; a list ticks
        a cue only in steps from this one on, so a cue fired shortly before
        a late pass is not credited with time that passed before it was
        fired.  0 (the default): every step. */
    virtual juce::int64 getFirstStepForFiredCue() { return 0; }
};
