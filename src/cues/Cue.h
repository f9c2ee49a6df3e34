#pragma once

#include <juce_events/juce_events.h>
#include <atomic>

/** The base of every cue.

    So far only what processors need of a cue: its type id and the two run
    flags with which a cue is ended early (a processor faded by a newer cue
    stops the older one).  Timing, the run-state machine, the trigger and
    the tree format come with the cue model itself.

    Other objects hold cues through juce::WeakReference; the reference reads
    null once the cue is deleted. */
class Cue : public juce::ChangeBroadcaster
{
public:
    explicit Cue (int cueTypeId);
    ~Cue() override;

    int getCueTypeId() const noexcept { return cueTypeId; }

    /** The action has reported finished: perform is not called again. */
    bool isActionFinished() const noexcept { return actionFinished.load(); }
    void setActionFinished (bool finished) noexcept { actionFinished.store (finished); }

    /** The cue was told to end early. */
    bool isStopRequested() const noexcept { return stopRequested.load(); }
    void setStopRequested (bool stop) noexcept { stopRequested.store (stop); }

private:
    const int cueTypeId;
    std::atomic<bool> actionFinished { false };
    std::atomic<bool> stopRequested { false };

    JUCE_DECLARE_WEAK_REFERENCEABLE (Cue)
    JUCE_DECLARE_NON_COPYABLE (Cue)
};
