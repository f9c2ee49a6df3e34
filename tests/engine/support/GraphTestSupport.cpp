/*
 * Renders a graph block by block over processors whose output can be calculated in advance.
 * GraphRig prepares the graph and starts its workers on construction; tests then add and connect
 * nodes and call render, and the destructor stops the workers. During a block each TestNode first
 * records what arrived, then overwrites the buffer in place through apply, which a reference can
 * call with the same options and block number.
 */
#include "engine/support/GraphTestSupport.h"

namespace GraphTesting
{
namespace
{
TestNode::Options makeOptions (int ins, int outs, float gain, float offset)
{
    TestNode::Options o;
    o.ins = ins;
    o.outs = outs;
    o.gain = gain;
    o.offset = offset;
    return o;
}
} // namespace

// A side with no channels gets no bus at all, rather than an empty one.
TestNode::BusesProperties TestNode::busesFor (int ins, int outs)
{
    BusesProperties buses;
    if (ins > 0)
        buses = buses.withInput ("In", juce::AudioChannelSet::discreteChannels (ins), true);
    if (outs > 0)
        buses = buses.withOutput ("Out", juce::AudioChannelSet::discreteChannels (outs), true);
    return buses;
}

TestNode::TestNode (Options o) : PlainAudioProcessor (busesFor (o.ins, o.outs)), options (o)
{
    // Sized by the wider side, as inputs and outputs share one buffer, and never empty.
    lastInputPeaks.resize ((size_t) juce::jmax (1, o.ins, o.outs));
    // This capacity is also the limit processBlock records up to, so noting events never allocates
    // while rendering.
    lastMidiIn.reserve (256);
}

TestNode::TestNode (int ins, int outs, float gain, float offset)
    : TestNode (makeOptions (ins, outs, gain, offset))
{
}

// The flag belongs to the test and must outlive this node.
TestNode::~TestNode()
{
    if (deletedFlag != nullptr)
        deletedFlag->store (true);
}

// With stepping on, block 9 adds 9 % 8 = 1, so an input of 4 with gain 0.5 and offset 2 gives 5.
// Input and output may be the same memory, since each sample is read before it is written.
void TestNode::apply (const Options& o, int blockNumber, const float* input, float* output, int numSamples)
{
    const float extra = o.stepping ? (float) (blockNumber % 8) : 0.0f;
    for (int i = 0; i < numSamples; ++i)
        output[i] = (input != nullptr ? input[i] : 0.0f) * o.gain + o.offset + extra;
}

void TestNode::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Counted before use, so the first block is number 1.
    const int blockNumber = ++blocksProcessed;
    const int numSamples = buffer.getNumSamples();
    lastThread.store (juce::Thread::getCurrentThreadId());

    if (numSamples > longestBlock.load())
        longestBlock.store (numSamples);

    // Must come before the output loop, which overwrites these samples.
    for (int ch = 0; ch < buffer.getNumChannels() && ch < (int) lastInputPeaks.size(); ++ch)
        lastInputPeaks[(size_t) ch] = buffer.getMagnitude (ch, 0, numSamples);

    lastMidiIn.clear();
    // Events beyond the reserved capacity are dropped; a message of a single byte is noted as -1.
    for (const auto metadata : midi)
        if (lastMidiIn.size() < lastMidiIn.capacity())
            lastMidiIn.emplace_back (metadata.samplePosition, metadata.numBytes > 1 ? metadata.data[1] : -1);

    for (int ch = 0; ch < options.outs; ++ch)
    {
        auto* data = buffer.getWritePointer (ch);
        // A channel at or above the input count may hold leftover samples, so it is passed as null
        // and reads as zero.
        apply (options, blockNumber, ch < options.ins ? data : nullptr, data, numSamples);
    }

    // Comes after the recording, so lastMidiIn still shows what arrived, and before the node's own
    // note, which must survive.
    if (! options.acceptsMidi)
        midi.clear();

    // The position counts from the start of each block, so the note repeats in every block long
    // enough to contain it: 70 is never reached in blocks of 64.
    if (options.producesMidi && options.emitNoteAt >= 0 && options.emitNoteAt < numSamples)
        midi.addEvent (juce::MidiMessage::noteOn (1, options.emitNoteNumber, (juce::uint8) 100), options.emitNoteAt);
}

//==============================================================================
GraphRig::GraphRig (int channels, int size, double rate) : numChannels (channels), blockSize (size), sampleRate (rate)
{
    graph.setPlayConfigDetails (numChannels, numChannels, sampleRate, blockSize);
    graph.addNode (new TestGraph::AudioGraphIOProcessor (TestGraph::AudioGraphIOProcessor::audioInputNode),
                   TestGraph::hardwareInputNodeId);
    graph.addNode (new TestGraph::AudioGraphIOProcessor (TestGraph::AudioGraphIOProcessor::audioOutputNode),
                   TestGraph::hardwareOutputNodeId);
    graph.prepareToPlay (sampleRate, blockSize);
    graph.startWorkers();
}

GraphRig::~GraphRig()
{
    // The workers stop here, while the graph they belong to is still whole.
    graph.stopWorkers();
}

TestNode* GraphRig::add (juce::uint32 id, TestNode::Options options)
{
    auto* processor = new TestNode (options);
    graph.addNode (processor, id);
    return processor;
}

TestNode* GraphRig::add (juce::uint32 id, int ins, int outs, float gain, float offset)
{
    return add (id, makeOptions (ins, outs, gain, offset));
}

void GraphRig::connectAll (juce::uint32 source, juce::uint32 dest, int channels)
{
    for (int ch = 0; ch < channels; ++ch)
        graph.connect (source, ch, dest, ch);
}

juce::AudioBuffer<float> GraphRig::render (const juce::AudioBuffer<float>& input)
{
    juce::MidiBuffer midi;
    return render (input, midi);
}

// Works on a copy, so the caller's input stays intact, while midi is changed in place and carries
// the graph's MIDI output back.
juce::AudioBuffer<float> GraphRig::render (const juce::AudioBuffer<float>& input, juce::MidiBuffer& midi)
{
    juce::AudioBuffer<float> buffer (input);
    graph.processBlock (buffer, midi);
    return buffer;
}

juce::AudioBuffer<float> GraphRig::constant (float value, int numSamples) const
{
    // Any negative length means the rig's block size; 0 gives an empty block.
    juce::AudioBuffer<float> buffer (numChannels, numSamples < 0 ? blockSize : numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), value, buffer.getNumSamples());
    return buffer;
}

std::vector<float> samplesOf (const juce::AudioBuffer<float>& buffer, int channel)
{
    const auto* data = buffer.getReadPointer (channel);
    return { data, data + buffer.getNumSamples() };
}

bool isSilent (const juce::AudioBuffer<float>& buffer)
{
    // Only exact zeros count as silence; a buffer without channels is silent too.
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        if (buffer.getMagnitude (ch, 0, buffer.getNumSamples()) != 0.0f)
            return false;
    return true;
}
} // namespace GraphTesting
