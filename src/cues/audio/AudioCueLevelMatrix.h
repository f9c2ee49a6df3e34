#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_data_structures/juce_data_structures.h>
#include <array>
#include <atomic>

/** The output levels of an audio cue: a master level and one level per
    output channel of the audio-cue engine.  The gain of output i is its
    channel level times the master level.

    The levels are written on the message thread and read by the audio
    thread, so each is an atomic; players hold a matrix through a weak
    reference, and whoever deletes a matrix that a player uses takes it away
    from the player first (AudioCuePlayer::forgetLevels). */
class AudioCueLevelMatrix : public juce::ChangeBroadcaster
{
public:
    static constexpr int numChannels = 16;

    AudioCueLevelMatrix();
    ~AudioCueLevelMatrix() override;

    double getMasterLevel() const noexcept { return masterLevel.load (std::memory_order_relaxed); }
    void setMasterLevel (double level);

    /** Level of an output channel; a channel out of range counts as 0. */
    float getChannelLevel (int channel) const noexcept;
    void setChannelLevel (int channel, float level);

    /** Channel level times master level (audio thread). */
    float getGain (int channel) const noexcept { return (float) (getChannelLevel (channel) * getMasterLevel()); }

    /** "MasterLevel", then "ChMaster0" .. "ChMaster15", written into tree. */
    void saveToTree (juce::ValueTree& tree) const;
    /** Reads the same keys; a missing key keeps its current value. */
    void loadFromTree (const juce::ValueTree& tree);

    void copyFrom (const AudioCueLevelMatrix& other);

private:
    std::atomic<double> masterLevel { 1.0 };
    std::array<std::atomic<float>, numChannels> channelLevels;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioCueLevelMatrix)
    JUCE_DECLARE_NON_COPYABLE (AudioCueLevelMatrix)
};
