#pragma once

#include "cues/list/CueMidiTrigger.h"
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>
#include <atomic>
#include <memory>
#include <utility>

class CueGroup;
class CueList;
class CueListHost;
class CueListLock;
class DataModule;

/** One step of a show, and the base of every cue.

    A cue carries its identity (CueUid, CueNumber, CueName), three times in
    milliseconds (pre-wait, post-wait, fade time), a MIDI trigger and a run
    state.  Once fired (start) it is ticked every 5 ms (tick): it counts its
    pre-wait, calls prepare once and perform until perform reports finished,
    counts its post-wait and ends.

    Message side: cues are created, edited, saved and deleted on the message
    thread; start runs inside CueList::fireCue.  Tick side: tick, prepare and
    perform run on the cue list manager's timer thread during a pass, which
    excludes every edit of the lists (CueListLock).  The run flags and
    counters are atomics, so the list view may read them while a pass runs.
    tick itself allocates nothing and takes no lock.

    Other objects hold cues through juce::WeakReference; the reference reads
    null once the cue is deleted. */
class Cue : public juce::ChangeBroadcaster
{
public:
    /** Cue times are counted in steps of this many milliseconds. */
    static constexpr juce::int64 tickMs = 5;

    explicit Cue (int cueTypeId = 0);
    ~Cue() override;

    //==========================================================================
    virtual bool hasDuration() const { return false; }
    virtual juce::int64 getDuration() const { return 0; }
    virtual bool hasEditableFadeTime() const { return hasDuration(); }
    /** Running and started. */
    virtual bool isRunning() const { return running.load() && started.load(); }
    /** True while the cue is its list's next cue; otherwise takes the
        changed flag. */
    virtual bool takeNeedsRepaint();
    virtual bool isNextCue() const { return nextCueMark.load(); }
    /** action elapsed / duration while strictly between 0 and the duration,
        else 0. */
    virtual float getProgress() const;
    virtual bool isGroup() const { return false; }
    virtual int getNumSubCues() const { return 0; }
    virtual bool acceptsDroppedCues() const { return false; }
    /** A new cue of the same class holding this cue's settings, with a new
        CueUid and no parent; owned by the caller. */
    virtual Cue* createCopy() const;
    virtual void saveToTree (juce::ValueTree& tree) const;
    virtual void loadFromTree (const juce::ValueTree& tree, bool asNewCue);
    /** Fires the cue: resetRunState and running. */
    virtual void start (DataModule& dataModule);
    /** Once per firing, before the first perform. */
    virtual void prepare (DataModule& dataModule) {}
    /** The action, called by every tick of the action phase until it returns
        true (finished). */
    virtual bool perform (CueListHost& host, DataModule& dataModule);
    virtual void updateDefaultName();
    virtual void resetRunState();

    //==========================================================================
    /** One 5 ms step of a running cue. */
    void tick (CueListHost& host, DataModule& dataModule);

    juce::String getDisplayName() const;

    /** The list at the top of the parent chain (the cue itself when it is a
        list without a parent); null when none. */
    CueList* getCueList();

    /** The lock of the manager that drives this cue's list; null when the
        cue is in no managed list. */
    CueListLock* findCueListLock();

    CueGroup* getParent() const noexcept { return parent; }
    void setParent (CueGroup* group) noexcept { parent = group; }

    CueMidiTrigger& getTrigger() noexcept { return *trigger; }
    const CueMidiTrigger& getTrigger() const noexcept { return *trigger; }

    //==========================================================================
    juce::uint32 getCueUid() const noexcept { return cueUid; }
    int getCueTypeId() const noexcept { return cueTypeId; }

    juce::String getCueNumber() const { return cueNumber; }
    /** Changed under the lock of the cue's list: a pass looks cues up by
        number (MIDI Show Control). */
    void setCueNumber (const juce::String& number);
    juce::String getCueName() const { return cueName; }
    void setCueName (const juce::String& name) { cueName = name; }
    juce::String getDefaultName() const { return defaultName; }

    juce::int64 getPreWait() const noexcept { return preWait; }
    void setPreWait (juce::int64 ms) noexcept { preWait = ms; }
    juce::int64 getPostWait() const noexcept { return postWait; }
    void setPostWait (juce::int64 ms) noexcept { postWait = ms; }
    juce::int64 getFadeTime() const noexcept { return fadeTime; }

    juce::int64 getPreWaitElapsed() const noexcept { return preWaitElapsed.load(); }
    juce::int64 getPostWaitElapsed() const noexcept { return postWaitElapsed.load(); }
    juce::int64 getActionElapsed() const noexcept { return actionElapsed.load(); }

    /** Post-wait still to be counted: a cue in this state holds back the
        cues after it in a group's or list's pass. */
    bool isHoldingPostWait() const noexcept
    {
        const auto wait = postWait.load();
        return wait > 0 && postWaitElapsed.load() < wait;
    }

    bool isStarted() const noexcept { return started.load(); }
    bool isRunningFlagSet() const noexcept { return running.load(); }
    bool isPrepared() const noexcept { return prepared.load(); }
    bool isCurrentCue() const noexcept { return currentCueMark.load(); }

    /** The action has reported finished: perform is not called again. */
    bool isActionFinished() const noexcept { return actionFinished.load(); }
    void setActionFinished (bool finished) noexcept { actionFinished.store (finished); }

    /** The cue was told to end early. */
    bool isStopRequested() const noexcept { return stopRequested.load(); }
    void setStopRequested (bool stop) noexcept { stopRequested.store (stop); }

    void setChanged() noexcept { changed.store (true); }
    void setNextCueMark (bool isNext) noexcept { nextCueMark.store (isNext); }
    void setCurrentCueMark (bool isCurrent) noexcept { currentCueMark.store (isCurrent); }

    /** A fresh CueUid: the clock in milliseconds plus 100000 to 199999, low
        32 bits. */
    static juce::uint32 drawCueUid();

protected:
    void setRunning (bool isRunning) noexcept { running.store (isRunning); }
    void setDefaultName (const juce::String& name) { defaultName = name; }
    void setFadeTime (juce::int64 ms) noexcept { fadeTime = ms; }
    /** Adds one tick to the action's elapsed time; returns the new value. */
    juce::int64 addActionTick() noexcept { return actionElapsed += tickMs; }

    /** Copies this cue into target through a temporary tree, as a new cue. */
    void copySettingsInto (Cue& target) const;

    /** The body of every createCopy: a new CueType made from the arguments,
        holding this cue's settings; owned by the caller. */
    template <typename CueType, typename... Args>
    Cue* createCopyAs (Args&&... args) const
    {
        auto copy = std::make_unique<CueType> (std::forward<Args> (args)...);
        copySettingsInto (*copy);
        return copy.release();
    }

private:
    juce::uint32 cueUid;
    juce::String cueNumber, cueName, defaultName;
    int cueTypeId;
    // Atomic: edited on the message thread while a pass reads them.
    std::atomic<juce::int64> preWait { 0 }, postWait { 0 }, fadeTime { 0 };
    std::atomic<juce::int64> preWaitElapsed { 0 }, postWaitElapsed { 0 }, actionElapsed { 0 };
    std::unique_ptr<CueMidiTrigger> trigger;
    std::atomic<bool> started { false }, running { false }, actionFinished { false }, executing { false },
        prepared { false }, changed { false }, nextCueMark { false }, currentCueMark { false },
        stopRequested { false };
    CueGroup* parent = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Cue)
    JUCE_DECLARE_NON_COPYABLE (Cue)
};

/** A cue time as hours:minutes:seconds:hundredths, each field at least two
    digits ("01:02:05:50" for 3725500 ms), the hundredths cut, not rounded.
    Negative times show as zero. */
juce::String formatCueTime (juce::int64 milliseconds);
