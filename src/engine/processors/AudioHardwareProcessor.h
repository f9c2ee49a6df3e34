#pragma once

#include "engine/graph/AudioGraphIOProcessor.h"
#include "engine/processors/HardwareChannelNames.h"
#include "engine/processors/MeterSource.h"

/** One of the two hardware nodes of the graph: node 1, the audio
    interface's inputs, or node 2, its outputs.  On top of the graph's I/O
    copy it feeds the level meters of the interface's inputs and gives the
    channel names the user sees. */
class AudioHardwareProcessor : public AudioProcessorGraphMultiThreaded::AudioGraphIOProcessor,
                               public MeterSource
{
public:
    /** kind: audioInputNode (0) or audioOutputNode (1).  names may be null
        (no names are known then). */
    AudioHardwareProcessor (const HardwareChannelNames* names, int kind);
    ~AudioHardwareProcessor() override;

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using AudioGraphIOProcessor::processBlock;

    /** The output node: the interface's name of that output channel (empty
        outside the list).  The input node: the channel number, from 1. */
    virtual juce::String getHardwareOutputName (int channel) const;

    /** The input node: the interface's name of that input channel (empty
        outside the list).  The output node: the channel number, from 1. */
    virtual juce::String getHardwareInputName (int channel) const;

    int getHardwareKind() const noexcept { return hardwareKind; }

private:
    const HardwareChannelNames* channelNames;
    const int hardwareKind;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioHardwareProcessor)
};
