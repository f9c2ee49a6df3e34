#pragma once

#include "cues/actions/CueAction.h"

/** Sets the project tempo and time signature, ramping the tempo over the
    fade time in 5 ms steps.  The step is worked out when the cue fires; the
    step that ends the fade time lands on the tempo exactly. */
class TempoChangeCue : public CueAction
{
public:
    static constexpr int typeId = 22;

    TempoChangeCue();

    bool hasDuration() const override { return true; }
    Cue* createCopy() const override;
    void saveToTree (juce::ValueTree& tree) const override;
    /** Missing keys keep the cue's values. */
    void loadFromTree (const juce::ValueTree& tree, bool asNewCue) override;
    void onStart (DataModule& dataModule) override;
    bool perform (CueListHost& host, DataModule& dataModule) override;

    float tempo = 120.0f;
    int timeSigUpper = 4, timeSigLower = 4;
};
