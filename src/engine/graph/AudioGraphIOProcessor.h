#pragma once

#include "engine/graph/AudioProcessorGraphMultiThreaded.h"
#include "engine/graph/PlainAudioProcessor.h"

/** The graph's link to the outside world: a node that, when the graph renders
    it, copies the block's device input into the graph, adds its input into
    the graph's output, or moves MIDI between the graph and the block.

    Its channel counts follow the graph's: the audio input node has as many
    outputs as the graph has inputs, the audio output node as many inputs as
    the graph has outputs; the MIDI nodes have no audio channels. */
class AudioProcessorGraphMultiThreaded::AudioGraphIOProcessor : public PlainAudioProcessor<juce::AudioPluginInstance>
{
public:
    /** The I/O kinds. */
    enum IODeviceType
    {
        audioInputNode = 0,
        audioOutputNode = 1,
        midiInputNode = 2,
        midiOutputNode = 3
    };

    explicit AudioGraphIOProcessor (int ioKind);
    ~AudioGraphIOProcessor() override;

    int getType() const noexcept { return type; }
    AudioProcessorGraphMultiThreaded* getParentGraph() const noexcept { return graph; }

    /** Called by the graph when the node is added and each time it is
        prepared: takes the graph's channel counts, keeping the current
        sample rate and block size. */
    void setParentGraph (AudioProcessorGraphMultiThreaded* newGraph);

    const juce::String getName() const override;
    void fillInPluginDescription (juce::PluginDescription& description) const override;

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    bool acceptsMidi() const override { return type == midiOutputNode; }
    bool producesMidi() const override { return type == midiInputNode; }
    /** I/O nodes have no programs. */
    int getNumPrograms() override { return 0; }
    void* getPlatformSpecificData() override { return nullptr; }

private:
    const int type;
    AudioProcessorGraphMultiThreaded* graph = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioGraphIOProcessor)
};
