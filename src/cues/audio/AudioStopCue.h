#pragma once

#include "cues/actions/CueAction.h"

/** Stops the audio cue it names, or every audio cue inside the group it
    names (and its sub-groups); the stopped cues keep their players and end
    at their next step once the audio thread has stopped them. */
class AudioStopCue : public CueAction
{
public:
    static constexpr int typeId = 32;

    AudioStopCue();
    ~AudioStopCue() override;

    Cue* createCopy() const override;
    void saveToTree (juce::ValueTree& tree) const override;
    void loadFromTree (const juce::ValueTree& tree, bool asNewCue) override;
    bool perform (CueListHost& host, DataModule& dataModule) override;
    void updateDefaultName() override;

    juce::uint32 getTargetCue() const noexcept { return targetCue; }
    void setTargetCue (juce::uint32 cueUid);

private:
    Cue* findTarget();

    juce::uint32 targetCue = 0;

    JUCE_DECLARE_NON_COPYABLE (AudioStopCue)
};
