#pragma once

#include "cues/list/Cue.h"
#include "engine/processors/ProcessorFader.h"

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

private:
    JUCE_DECLARE_NON_COPYABLE (CueAction)
};
