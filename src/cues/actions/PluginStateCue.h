#pragma once

#include "cues/actions/PluginCueAction.h"

/** Sets a processor's enable, bypass, audio-mute and MIDI-mute flags. */
class PluginStateCue : public PluginCueAction
{
public:
    static constexpr int typeId = 21;

    PluginStateCue();

    Cue* createCopy() const override;
    void saveToTree (juce::ValueTree& tree) const override;
    /** A missing flag reads as on. */
    void loadFromTree (const juce::ValueTree& tree, bool asNewCue) override;
    void updateDefaultName() override;
    bool perform (CueListHost& host, DataModule& dataModule) override;

    bool enableProcessing = true, bypass = false, audioMute = false, midiMute = false;
};
