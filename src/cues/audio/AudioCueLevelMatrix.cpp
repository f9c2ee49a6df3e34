/*
 * Keeps a master level and per-channel levels as atomics, so one thread can store them while
 * another computes gains without a lock. Accepted changes are followed by a change message, which
 * JUCE delivers later on the message thread. Saving and loading build their property names from
 * the same two helpers, so renaming a key makes levels saved under the old name fall back to the
 * current values.
 */
#include "cues/audio/AudioCueLevelMatrix.h"

namespace
{
const juce::Identifier masterLevelKey { "MasterLevel" };

juce::Identifier levelChannelKey (int channel)
{
    return juce::Identifier ("ChMaster" + juce::String (channel));
}
} // namespace

AudioCueLevelMatrix::AudioCueLevelMatrix()
{
    for (auto& level : channelLevels)
        level.store (1.0f);
}

AudioCueLevelMatrix::~AudioCueLevelMatrix()
{
    masterReference.clear();
}

void AudioCueLevelMatrix::setMasterLevel (double level)
{
    masterLevel.store (level);
    sendChangeMessage();
}

float AudioCueLevelMatrix::getChannelLevel (int channel) const noexcept
{
    // Gain 0 for an output that has no level keeps it silent, since getGain multiplies this result
    // by the master level.
    if (channel < 0 || channel >= numChannels)
        return 0.0f;
    return channelLevels[(size_t) channel].load (std::memory_order_relaxed);
}

void AudioCueLevelMatrix::setChannelLevel (int channel, float level)
{
    if (channel < 0 || channel >= numChannels)
        return;
    channelLevels[(size_t) channel].store (level);
    sendChangeMessage();
}

void AudioCueLevelMatrix::saveToTree (juce::ValueTree& tree) const
{
    tree.setProperty (masterLevelKey, getMasterLevel(), nullptr);
    for (int i = 0; i < numChannels; ++i)
        tree.setProperty (levelChannelKey (i), (double) getChannelLevel (i), nullptr);
}

void AudioCueLevelMatrix::loadFromTree (const juce::ValueTree& tree)
{
    masterLevel.store ((double) tree.getProperty (masterLevelKey, getMasterLevel()));
    for (int i = 0; i < numChannels; ++i)
        channelLevels[(size_t) i].store ((float) (double) tree.getProperty (levelChannelKey (i), (double) getChannelLevel (i)));
    // One message covers the whole batch of 17 stored values.
    sendChangeMessage();
}

void AudioCueLevelMatrix::copyFrom (const AudioCueLevelMatrix& other)
{
    masterLevel.store (other.getMasterLevel());
    for (int i = 0; i < numChannels; ++i)
        channelLevels[(size_t) i].store (other.getChannelLevel (i));
    sendChangeMessage();
}
