#pragma once

#include "cues/actions/PluginCueAction.h"
#include "engine/processors/VrProcessorBaseMidiProperties.h"
#include "engine/routing/PatchContainer.h"

/** Recalls stored MIDI rules and a stored MIDI routing on one processor.
    Each group of rules is recalled only when its flag is set: the routing
    (with the channel list and MIDI thru), the MIDI mute, the modifiers
    (transpose, channel change), the filters and the key zone. */
class MidiRouteCue : public PluginCueAction
{
public:
    static constexpr int typeId = 24;

    MidiRouteCue();

    Cue* createCopy() const override;
    void saveToTree (juce::ValueTree& tree) const override;
    void loadFromTree (const juce::ValueTree& tree, bool asNewCue) override;
    void updateDefaultName() override;
    bool perform (CueListHost& host, DataModule& dataModule) override;

    VrProcessorBase::MidiProperties midiProps;
    PatchContainer midiPatch;
    bool recallPatch = true, recallMute = true, recallModifiers = true, recallFilters = true, recallZones = true;
};
