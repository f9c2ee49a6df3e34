#pragma once

#include "cues/list/CueList.h"
#include "cues/list/CueListHost.h"
#include "cues/list/CueListLock.h"
#include "cues/list/CueListNotifier.h"
#include "cues/list/MidiShowControlMessage.h"
#include <juce_events/juce_events.h>
#include <atomic>

class DataModule;

/** Owns the project's cue lists and drives them from a 5 ms high-resolution
    timer, keeps the armed list, the last fired cue and the MIDI Show
    Control settings, and writes and reads the lists' part of the project.

    The pass.  Every timer call is one pass over all lists under the lists'
    lock (CueListLock::ScopedPass): each list drains its MIDI queue (firing
    the cues of matching triggers and obeying MIDI Show Control GO), then the
    running cues are ticked once for every 5 ms step that has really passed
    since the last step.  Cue times are counted in 5 ms steps; counting the
    steps against the clock, not the timer calls, keeps waits and fades at
    their length when the timer thread runs late on a loaded machine (a late
    pass catches up, up to maxCatchUpSteps).  A cue fired between passes is
    ticked only in the steps after it was fired.

    Threads.  The MIDI thread pushes into the lists' queues; the timer
    thread runs the passes; the message thread edits.  The lists' lock keeps
    edits and passes apart, and the message thread never waits for a pass
    that waits for the message thread (see CueListLock): work of a pass
    that needs the message thread (firing a cue, cue actions that change the
    model) takes it through CueListLock::ScopedMessageThreadLock, gives up
    when an edit is waiting and is done in a later pass.  A plug-in's state
    is set on the message thread itself: a recall in a pass is posted to it
    (PluginSnapshot::recallInto) and made once the pass lets it go.  A pass
    stops early while an edit waits.
    Stopping the timer cancels a pass's wait for the message thread first,
    so it never waits for ever.

    Adding, removing, clearing and loading lists are edits under the lock;
    a list that is being loaded joins the lists only once it is whole.  The
    record of the last MIDI Show Control message is written by the pass and
    read by the user interface under a lock of its own; the MIDI Show
    Control settings are atomics. */
class CueListManager : public juce::ChangeBroadcaster,
                       public CueListHost,
                       private juce::HighResolutionTimer
{
public:
    static constexpr int tickIntervalMs = 5;
    /** The most steps one pass makes up after the timer ran late (5 s). */
    static constexpr juce::int64 maxCatchUpSteps = 1000;

    /** No lists, MIDI Show Control off with id 0; starts the tick. */
    explicit CueListManager (DataModule& dataModule);
    /** Stops the tick, then deletes the lists. */
    ~CueListManager() override;

    //==========================================================================
    /** A new list named "Cue List <n>" (n the new number of lists), armed
        when it is the only one. */
    CueList* addNewCueList();

    /** arm: the list becomes the armed list (a different armed list is
        disarmed); otherwise, when it is the armed list, there is none.
        Nothing for null.  Lists whose flag changed send a change message,
        the manager always sends one. */
    void setArmedList (CueList* list, bool arm);
    CueList* getArmedList() const { return armedList.get(); }

    /** The first list whose ListNumber is exactly the text; null when none. */
    CueList* findCueListByNumber (const juce::String& listNumber) const;

    /** With confirm the user is asked first ("Yes" / "No").  The list at a
        valid index is deleted; the notifier and the manager send change
        messages in any case (an invalid index included). */
    void removeCueList (int index, bool confirm);

    /** Asks for a new name ("Rename Cue List"); on OK the list takes it,
        an empty one included. */
    void renameCueListWithDialog (int index);

    /** Deletes every list and forgets the last fired cue; MIDI Show Control
        off with id 0.  Stops the tick (project close and load start it
        again with startTick). */
    void clear();

    /** The list's next cue becomes its first cue (none when it is empty);
        nothing when the list is gone. */
    void goToTop (const juce::WeakReference<CueList>& list);

    //==========================================================================
    /** Appends one "CueList" tree per list, in order, to parent (the
        project's "CueLists" tree), and sets its "MSCenabled" and "MSCid". */
    void saveToProject (juce::ValueTree& parent) const;

    /** Adds a list for every child of parent, in order, read from it, then
        reads "MSCenabled" (false when missing) and "MSCid" (0 when missing,
        kept within 0 to 127). */
    void loadFromProject (const juce::ValueTree& parent);

    //==========================================================================
    /** Starts the 5 ms tick unless it runs; its timer rests while there
        are no lists. */
    void startTick();
    /** Stops the tick; a pass in progress ends first and never waits for
        the calling thread. */
    void stopTick();
    bool isTickRunning() const noexcept { return tickRunning.load(); }

    //==========================================================================
    int getNumCueLists() const noexcept { return cueLists.size(); }
    CueList* getCueList (int index) const noexcept { return cueLists[index]; }
    int indexOfCueList (const CueList* list) const noexcept { return cueLists.indexOf (list); }

    Cue* getLastFiredCue() const { return lastFiredCue.get(); }
    CueListNotifier& getListNotifier() noexcept { return listNotifier; }
    DataModule& getDataModule() const noexcept { return dataModule; }

    bool isMSCenabled() const noexcept { return mscEnabled.load(); }
    void setMSCenabled (bool enabled) noexcept { mscEnabled.store (enabled); }
    int getMSCid() const noexcept { return mscId.load(); }
    /** Kept within 0 to 127. */
    void setMSCid (int id) noexcept { mscId.store (juce::jlimit (0, 127, id)); }

    /** The last MIDI Show Control message any list received (none yet: all
        fields empty).  Any thread. */
    MidiShowControlMessage getLastMSCMessage() const;

    //==========================================================================
    // CueListHost
    CueListLock& getCueListLock() override { return lock; }
    void cueFired (Cue& cue) override;
    void armedListChanged (CueList& list) override;
    VrProcessorBase* findLoadedPlugin (int processorId) override;
    VrProcessorBase* findChain (int processorId) override;
    MidiInputDevice* findMidiInputDevice (int deviceId) override;
    bool midiMessageReceived (CueList& list, const juce::MidiMessage& message) override;
    juce::int64 getFirstStepForFiredCue() override;

private:
    void hiResTimerCallback() override;
    /** Message thread: the timer runs while the tick is on and a list exists. */
    void updateTickTimer();
    /** The step due at a time of the hi-res millisecond clock. */
    juce::int64 stepDueAt (double timeMs) const;
    /** MIDI Show Control GO in a list; false when its cue could not be
        fired now. */
    bool obeyGo (CueList& list, const MidiShowControlMessage& go);

    DataModule& dataModule;
    CueListNotifier listNotifier;
    juce::OwnedArray<CueList> cueLists;
    juce::WeakReference<CueList> armedList;
    juce::WeakReference<Cue> lastFiredCue;
    CueListLock lock;

    std::atomic<bool> mscEnabled { false };
    std::atomic<int> mscId { 0 };
    mutable juce::SpinLock mscRecordLock;
    MidiShowControlMessage lastMscMessage;

    std::atomic<bool> tickRunning { false };

    // The step clock, under the lists' lock.  Step n is due at stepZeroMs +
    // n * 5 ms; stepsDone is the last step made.  While a pass drains the
    // queues, passLastStep is the last step it will make; while it steps,
    // currentStep is the step being made (-1 otherwise).
    double stepZeroMs = 0.0;
    juce::int64 stepsDone = 0;
    juce::int64 passLastStep = 0;
    juce::int64 currentStep = -1;
    bool inPass = false;

    JUCE_DECLARE_NON_COPYABLE (CueListManager)
};
