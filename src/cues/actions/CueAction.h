#pragma once

#include "cues/list/Cue.h"
#include "engine/processors/ProcessorFader.h"
#include <atomic>
#include <memory>

/** The base of every action cue (type ids 17 to 33): cues that act on the
    rig.  Its duration is the fade time; a fading subclass computes its
    per-tick steps in onStart (with CueFade) and counts the action's time in
    perform. */
class CueAction : public Cue,
                  public ProcessorFader
{
public:
    explicit CueAction (int cueTypeId);
    ~CueAction() override;

    juce::int64 getDuration() const override { return getFadeTime(); }
    Cue* createCopy() const override;
    void start (DataModule& dataModule) override;
    void updateDefaultName() override;

    /** Sets the fade time and sends a change message. */
    virtual void setDuration (juce::int64 ms);

    /** Called at the end of start: zeroes the fade step.  Fading cues
        compute their per-tick steps here. */
    virtual void onStart (DataModule& dataModule);

    /** Adds one tick to the action's time; true when that tick ends the
        fade time (the step that must land on the target). */
    bool advanceFade() noexcept;

    /** Another cue or the user took over the processor this cue fades:
        the action is finished and its stop requested. */
    void stopFading() override;

    /** The per-tick increment of a fading action; zeroed when the cue starts. */
    double fadeStep = 0.0;

protected:
    /** For a step that handed work to the message thread (a plug-in state
        recall, see PluginSnapshot::recallInto): false until the message
        thread has run everything posted to it before the first call; on the
        message thread (nothing was handed over) true at once.  While it is
        false the step returns false and asks again in its next step
        (isWaitingForMessageThread), so the cue ends only once its recall has
        been made.  Timer thread or message thread, never waiting. */
    bool messageThreadHasCaughtUp();
    bool isWaitingForMessageThread() const noexcept { return caughtUp != nullptr; }

private:
    std::shared_ptr<std::atomic<bool>> caughtUp; // set by a message posted after the handed-over work
    JUCE_DECLARE_NON_COPYABLE (CueAction)
};
