/*
 * Measures the interface's input levels and names the channels of a hardware node. Both depend on
 * hardwareKind, fixed at construction: only the input node writes meter levels, and each node
 * looks up names for its own side and numbers the other.
 */
#include "engine/processors/AudioHardwareProcessor.h"

AudioHardwareProcessor::AudioHardwareProcessor (const HardwareChannelNames* names, int kind)
    : AudioGraphIOProcessor (kind), channelNames (names), hardwareKind (kind)
{
}

AudioHardwareProcessor::~AudioHardwareProcessor() = default;

void AudioHardwareProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Runs first, so that the peaks below are taken after the graph's I/O copy.
    AudioGraphIOProcessor::processBlock (buffer, midi);

    if (hardwareKind != audioInputNode || ! hasOutputMeters())
        return;

    const int numSamples = buffer.getNumSamples();
    for (int channel = 0; channel < getTotalNumOutputChannels() && channel < buffer.getNumChannels(); ++channel)
        setOutputLevel (channel, buffer.getMagnitude (channel, 0, numSamples));
}

juce::String AudioHardwareProcessor::getHardwareOutputName (int channel) const
{
    if (hardwareKind == audioOutputNode)
        return channelNames != nullptr ? channelNames->getOutputChannelName (channel) : juce::String();
    // Channels count from 0 here, so channel 0 reads "1".
    return juce::String (channel + 1);
}

juce::String AudioHardwareProcessor::getHardwareInputName (int channel) const
{
    if (hardwareKind == audioInputNode)
        return channelNames != nullptr ? channelNames->getInputChannelName (channel) : juce::String();
    return juce::String (channel + 1);
}
