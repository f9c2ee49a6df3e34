#pragma once

#include "cues/actions/PluginCueAction.h"
#include <atomic>

/** Sets a processor's input and output gain, ramped in 5 ms steps over the
    fade time, and at the end of the ramp its audio mute.  Gains are linear
    (1.0 = unity); every step is reported to the processor's controls as
    gain x 0.25. */
class GainChangeCue : public PluginCueAction
{
public:
    static constexpr int typeId = 20;

    GainChangeCue();

    bool hasDuration() const override { return true; }
    Cue* createCopy() const override;
    void saveToTree (juce::ValueTree& tree) const override;
    void loadFromTree (const juce::ValueTree& tree, bool asNewCue) override;
    void updateDefaultName() override;
    /** Works out the per-tick steps from the target's current gains. */
    void onStart (DataModule& dataModule) override;
    bool perform (CueListHost& host, DataModule& dataModule) override;

    // Atomic: the cue editor writes them while a knob is dragged, and the
    // cue list's pass may be reading them for a ramp at the same time.
    std::atomic<float> inputGain { 0.0f }, outputGain { 0.0f };
    bool audioMute = false;
    double inputStep = 0.0, outputStep = 0.0;
};
