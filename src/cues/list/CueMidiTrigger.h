#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class Cue;

/** The MIDI trigger of one cue, owned by the cue.

    cueId always equals the cue's CueUid once the cue is built or has read
    its tree.  While active the trigger is registered in the trigger table of
    the cue list that holds the cue; a cue in no list keeps its flag and is
    registered when it is loaded into a list.

    Message thread: setActive and the message are changed there only, under
    the list's lock; the cue list's tick reads them. */
class CueMidiTrigger
{
public:
    explicit CueMidiTrigger (Cue& owner);

    /** The cue, or null once it is deleted. */
    Cue* getCue() const;
    void setCue (Cue* cue) { cue_ = cue; }

    int cueId = 0;

    bool isActive() const noexcept { return active; }

    /** Active: sets the flag and registers the trigger in the table of the
        cue's list (once).  Inactive: removes every entry of it from that
        table, then clears the flag.  Without a list only the flag changes. */
    void setActive (bool shouldBeActive);

    /** The trigger message; the empty system-exclusive message F0 F7 by
        default. */
    const juce::MidiMessage& getMessage() const noexcept { return triggerMessage; }
    /** Changed under the lock of the cue's list: a pass matches it. */
    void setMessage (const juce::MidiMessage& message);

    /** The empty system-exclusive message F0 F7 that stands for "none". */
    static juce::MidiMessage emptyMessage();

private:
    juce::WeakReference<Cue> cue_;
    bool active = false;
    juce::MidiMessage triggerMessage;

    JUCE_DECLARE_NON_COPYABLE (CueMidiTrigger)
};
