#pragma once

#include "cues/list/CueGroup.h"
#include "engine/midi/MidiListener.h"
#include "engine/midi/MidiMessageFifo.h"
#include <limits>

class CueListHost;
class CueMidiTrigger;

/** The top-level group of one cue list: the thing the operator steps
    through with "Fire Next Cue".

    It knows its next cue (what fireNextCue fires; any cue at any depth, or
    none) and its current cue (the last one fired), keeps the cues it fired
    and that have not finished (the running cues), holds the table of its
    cues' active MIDI triggers and hears one MIDI input device.

    Threads.  The MIDI thread only pushes into the list's MIDI queue
    (handleMidiMessage).  The cue list manager's timer thread runs a pass
    (CueListLock::ScopedPass) every 5 ms: the list drains the queue, fires
    the cues whose triggers match (drainMidiQueue) and ticks its running
    cues once for every 5 ms step that has passed (tickRunningCues).  The
    message thread edits the list; every change of the trigger table, the
    running cues or the children is made under CueListLock::ScopedEdit, so
    it never overlaps a pass, and a pass never waits for the message thread
    while an edit waits for the pass (see CueListLock).  A list without a
    host (not yet handed to a manager) is used on the message thread only. */
class CueList : public CueGroup,
                public MidiListener
{
public:
    explicit CueList (DataModule& dataModule, CueListHost* host = nullptr);
    ~CueList() override;

    bool takeNeedsRepaint() override { return false; }
    bool canHoldActions() const override { return false; }
    void saveToTree (juce::ValueTree& tree) const override;
    void loadFromTree (const juce::ValueTree& tree, bool asNewCue) override;

    /** Returns the changed flag (the next-cue mark moved) and clears it. */
    virtual bool takeChangedFlag() { return changed.exchange (false); }

    /** MIDI thread: queued when the list is armed or ArmedMidi is off,
        otherwise dropped. */
    void handleMidiMessage (MidiInputDevice* source, const juce::MidiMessage& message) override;

    //==========================================================================
    /** Fires the cue: starts it, makes it the current cue, adds it to the
        running cues and, with advance when it is the next cue, moves the
        next cue on.  Message thread or inside a pass.  Returns false when
        nothing was fired: a null cue, or a pass that could not have the
        message thread because an edit waits (the pass tries again later). */
    bool fireCue (Cue* cue, bool advance);

    /** Fires the next cue; without one, the first cue (if any).  False only
        when the cue could not be fired now (as for fireCue); true also when
        there is nothing to fire. */
    bool fireNextCue();

    /** Fires the cue before the last fired one (two steps up, then
        fireNextCue); nothing at the top of a group. */
    void firePreviousCue();

    /** Moves the next-cue mark.  The message thread reads the mark without
        a lock: on the tick it is moved only while the pass holds the
        message thread (as fireCue and fireNextCue do). */
    void setNextCue (Cue* cue);
    Cue* getNextCue() const { return nextCue.get(); }
    Cue* getCurrentCue() const { return currentCue.get(); }

    /** The next-cue mark one sibling up or down; false at the ends of a
        group (groups are never crossed). */
    bool stepUp();
    bool stepDown();

    /** The first half of the list's part of a pass: every message of the
        MIDI queue is matched against the trigger table, firing the cues of
        the triggers that match, and then handed to the host (MIDI Show
        Control).  A message whose cue cannot be fired now is kept and
        matched again, from where it stopped, in the next pass. */
    void drainMidiQueue();

    /** The second half: one 5 ms step of the running cues, the host's step
        number `step`.  Cues are ticked in order; a cue that holds a post-wait
        holds back the cues after it; a cue fired for a later step is passed
        over; cues that have ended leave the running cues. */
    void tickRunningCues (juce::int64 step);

    /** drainMidiQueue, then one step of every running cue. */
    void timerTick();

    //==========================================================================
    /** Registers and unregisters triggers (CueMidiTrigger::setActive). */
    void registerTrigger (CueMidiTrigger& trigger);
    void unregisterTrigger (CueMidiTrigger& trigger);
    /** Drops the triggers of these cues; inside an edit. */
    void removeTriggersOf (const juce::Array<juce::uint32>& cueUids);
    int getNumTriggers() const noexcept { return triggers.size(); }
    CueMidiTrigger* getTrigger (int index) const noexcept { return triggers[index]; }

    /** True, after a "Duplicate Midi Trigger" warning (shown asynchronously),
        when a trigger of another cue matches the message. */
    bool warnIfDuplicateMidiTrigger (Cue* editedCue, const juce::MidiMessage& message);

    /** Drops every occurrence of the cue from the running cues; inside an edit. */
    void removeRunningCue (Cue* cue);
    int getNumRunningCues() const noexcept { return runningCues.size(); }
    Cue* getRunningCue (int index) const noexcept { return runningCues[index].cue; }

    //==========================================================================
    void setMidiTriggerDevice (int deviceId);
    int getMidiTriggerDevice() const noexcept { return midiTriggerDeviceId; }
    void detachMidiInputDevice();

    void setWindowState (const juce::ValueTree& state) { windowState = state.createCopy(); }
    const juce::ValueTree& getWindowState() const noexcept { return windowState; }

    juce::String getListNumber() const { return listNumber; }
    /** Changed under the list's lock: a pass reads it (MIDI Show Control). */
    void setListNumber (const juce::String& number);
    bool isArmed() const noexcept { return armed.load(); }
    void setArmed (bool isArmed) noexcept { armed.store (isArmed); }
    bool isShowMode() const noexcept { return showMode; }
    void setShowMode (bool show) noexcept { showMode = show; }
    bool isArmedMidi() const noexcept { return armedMidi.load(); }
    void setArmedMidi (bool onlyWhenArmed) noexcept { armedMidi.store (onlyWhenArmed); }

    CueListHost* getHost() const noexcept { return host; }
    DataModule& getDataModule() const noexcept { return dataModule; }
    MidiMessageFifo& getMidiQueue() noexcept { return midiQueue; }

private:
    CueListLock* getLock() const;
    void markNextCue (Cue* cue);
    bool stepBy (int delta);
    static Cue* findNextAfter (Cue* fired);

    /** A fired cue and the first step in which it is ticked. */
    struct RunningCue
    {
        Cue* cue = nullptr;
        juce::int64 firstStep = 0;
    };

    DataModule& dataModule;
    CueListHost* host;
    MidiMessageFifo midiQueue;
    juce::Array<RunningCue> runningCues;
    juce::Array<CueMidiTrigger*> triggers;
    juce::WeakReference<Cue> nextCue, currentCue;
    juce::ValueTree windowState;
    int midiTriggerDeviceId = 0;
    juce::String listNumber;
    std::atomic<bool> armed { false }, armedMidi { false }, changed { false };
    bool showMode = false;
    bool ticking = false;

    // A message whose cue could not be fired in a pass (no message thread):
    // matched again from that trigger on in the next pass, or only handed to
    // the host again (afterAllTriggers) when the host could not act on it.
    static constexpr int afterAllTriggers = std::numeric_limits<int>::max();
    juce::MidiMessage heldMessage;
    int heldTriggerIndex = -1;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CueList)
    JUCE_DECLARE_NON_COPYABLE (CueList)
};
