#pragma once

#include "cues/Cue.h"

/** The base of every action cue: cues that act on the rig, such as the
    fading snapshot cues.  So far only its place in the hierarchy; the
    action interface comes with the cue model. */
class CueAction : public Cue
{
public:
    explicit CueAction (int cueTypeId);
    ~CueAction() override;

    /** The per-tick increment of a fading action; zeroed when the cue starts. */
    double fadeStep = 0.0;

private:
    JUCE_DECLARE_NON_COPYABLE (CueAction)
};
