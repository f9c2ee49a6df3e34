/*
 * Moves audio and MIDI between the buffers the graph holds for the current block and the nodes
 * rendered inside it. The kind given at construction never changes and picks the branch taken in
 * each method. setParentGraph has to come before rendering, because it supplies both the graph
 * whose buffers processBlock uses and the channel counts. The input kinds fill the node's own
 * buffers from the graph, while the output kinds add theirs to what the graph has gathered so far,
 * so several output nodes mix.
 */
#include "engine/graph/AudioGraphIOProcessor.h"
#include "base/HotPath.h"

AudioProcessorGraphMultiThreaded::AudioGraphIOProcessor::AudioGraphIOProcessor (int ioKind) : type (ioKind)
{
}

AudioProcessorGraphMultiThreaded::AudioGraphIOProcessor::~AudioGraphIOProcessor() = default;

void AudioProcessorGraphMultiThreaded::AudioGraphIOProcessor::setParentGraph (AudioProcessorGraphMultiThreaded* newGraph)
{
    graph = newGraph;

    // A null graph only cuts the link: the channel counts keep their last values, and processBlock
    // returns at once.
    if (graph == nullptr)
        return;

    // In a graph with 2 inputs and 6 outputs the audio output node gets 6 in and 0 out, the audio
    // input node 0 in and 2 out.
    setPlayConfigDetails (type == audioOutputNode ? graph->getTotalNumOutputChannels() : 0,
                          type == audioInputNode ? graph->getTotalNumInputChannels() : 0,
                          getSampleRate(), getBlockSize());
}

const juce::String AudioProcessorGraphMultiThreaded::AudioGraphIOProcessor::getName() const
{
    switch (type)
    {
        case audioInputNode:  return "Audio Inputs";
        case audioOutputNode: return "Audio Outputs";
        case midiInputNode:   return "Midi Inputs";
        case midiOutputNode:  return "Midi Outputs";
        default:              return {};
    }
}

void AudioProcessorGraphMultiThreaded::AudioGraphIOProcessor::fillInPluginDescription (juce::PluginDescription& d) const
{
    d.name = getName();
    d.descriptiveName = d.name;
    // Hashed from the name alone, so nodes of one kind share an id and different graphs give the
    // same one.
    d.uniqueId = d.name.hashCode();
    d.category = "I/O devices";
    d.pluginFormatName = "Internal";
    d.manufacturerName = "Raw Material Software";
    d.version = "1.0";
    d.isInstrument = false;

    d.numInputChannels = (type == audioOutputNode && graph != nullptr) ? graph->getTotalNumInputChannels()
                                                                       : getTotalNumInputChannels();
    d.numOutputChannels = (type == audioInputNode && graph != nullptr) ? graph->getTotalNumOutputChannels()
                                                                       : getTotalNumOutputChannels();
}

VR_HOT_PATH
void AudioProcessorGraphMultiThreaded::AudioGraphIOProcessor::processBlock (juce::AudioBuffer<float>& buffer,
                                                                            juce::MidiBuffer& midi)
{
    if (graph == nullptr)
        return;

    const int numSamples = buffer.getNumSamples();

    switch (type)
    {
        case audioInputNode:
            if (auto* input = graph->getCurrentInput())
            {
                // The renderer hands this node the input's own channels
                // where it can: those are in place already.
                const int length = juce::jmin (numSamples, input->getNumSamples());
                // Only channels that both sides have are filled: with 2 device channels and a
                // 4-channel node, channels 2 and 3 stay as they came.
                for (int ch = juce::jmin (input->getNumChannels(), buffer.getNumChannels()); --ch >= 0;)
                    if (buffer.getReadPointer (ch) != input->getReadPointer (ch))
                        buffer.copyFrom (ch, 0, *input, ch, 0, length);
            }
            break;

        case audioOutputNode:
        {
            auto& output = graph->getOutputBuffer();
            const int length = juce::jmin (numSamples, output.getNumSamples());
            const int numChannels = juce::jmin (output.getNumChannels(), buffer.getNumChannels());
            for (int ch = 0; ch < numChannels; ++ch)
                output.addFrom (ch, 0, buffer, ch, 0, length);
            break;
        }

        case midiInputNode:
            // Limited to positions below numSamples, so an event beyond this block is not taken
            // over.
            if (auto* input = graph->getCurrentMidiInput())
                midi.addEvents (*input, 0, numSamples, 0);
            break;

        case midiOutputNode:
            graph->getMidiOutputBuffer().addEvents (midi, 0, numSamples, 0);
            break;

        default:
            break;
    }
}
