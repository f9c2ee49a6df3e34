#pragma once

#include "cues/actions/CueAction.h"
#include "cues/audio/AudioCueLevelMatrix.h"

class AudioCue;
class AudioCuePlayer;

/** Crossfades the output levels of the audio cue it names to its own
    levels over its fade time, and with FadeAndStop stops that cue at the
    end.  Its levels stay in the target's player after the fade; deleting
    the fade cue takes them away from that player. */
class AudioFadeCue : public CueAction
{
public:
    static constexpr int typeId = 33;

    AudioFadeCue();
    ~AudioFadeCue() override;

    bool hasDuration() const override { return true; }
    bool hasEditableFadeTime() const override { return true; }
    Cue* createCopy() const override;
    void saveToTree (juce::ValueTree& tree) const override;
    void loadFromTree (const juce::ValueTree& tree, bool asNewCue) override;
    void start (DataModule& dataModule) override;
    void onStart (DataModule&) override {}
    bool perform (CueListHost& host, DataModule& dataModule) override;
    void updateDefaultName() override;

    juce::uint32 getTargetCue() const noexcept { return targetCue; }
    void setTargetCue (juce::uint32 cueUid) { targetCue = cueUid; }
    bool getFadeAndStop() const noexcept { return fadeAndStop; }
    void setFadeAndStop (bool stop) noexcept { fadeAndStop = stop; }
    AudioCueLevelMatrix& getLevels() noexcept { return *levels; }

private:
    AudioCuePlayer* targetPlayer() const;

    juce::uint32 targetCue = 0;
    juce::WeakReference<Cue> target;
    bool fadeAndStop = false;
    std::unique_ptr<AudioCueLevelMatrix> levels;
    juce::WeakReference<AudioCuePlayer> installedIn; // the player given these levels

    JUCE_DECLARE_NON_COPYABLE (AudioFadeCue)
};
