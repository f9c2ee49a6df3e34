#pragma once

#include "engine/graph/AudioGraphIOProcessor.h"
#include "engine/graph/AudioProcessorGraphMultiThreaded.h"
#include "engine/graph/WorkerThread.h"
#include "engine/graph/PlainAudioProcessor.h"
#include <atomic>
#include <functional>
#include <vector>

/** Test helpers of the engine's graph. */
namespace GraphTesting
{
/** The graph with the routing layer's right to add connections, and a way to
    hand it workers of the test's own. */
class TestGraph : public AudioProcessorGraphMultiThreaded
{
public:
    using Graph = AudioProcessorGraphMultiThreaded;

    bool connect (juce::uint32 source, int sourceChannel, juce::uint32 dest, int destChannel)
    {
        return insertConnection (source, sourceChannel, dest, destChannel);
    }

    bool connectMidi (juce::uint32 source, juce::uint32 dest)
    {
        return connect (source, midiChannelIndex, dest, midiChannelIndex);
    }

    using Graph::unprepareNode;

    /** When set, makes the workers. */
    std::function<WorkerThread*(Graph&, int)> workerFactory;

protected:
    WorkerThread* createWorker (int workerNumber) override
    {
        return workerFactory ? workerFactory (*this, workerNumber) : Graph::createWorker (workerNumber);
    }
};

/** A processor whose output is a plain function of its input, so that a
    reference can compute what the graph must deliver:
        output[ch][i] = input[ch][i] * gain + offset + (blocks processed % 8)
    (the last term only when stepping is on), where input channels at or
    above the input count read as zero.  With small integer signals, gains of
    powers of two and integer offsets every value is exact, so results do not
    depend on the order in which inputs are summed. */
class TestProcessor : public PlainAudioProcessor<>
{
public:
    struct Options
    {
        int ins = 2;
        int outs = 2;
        float gain = 1.0f;
        float offset = 0.0f;
        bool stepping = false;
        bool acceptsMidi = false;
        bool producesMidi = false;
        /** A note-on this processor adds to its MIDI output at this sample
            (-1: none). */
        int emitNoteAt = -1;
        int emitNoteNumber = 60;
    };

    explicit TestProcessor (Options options);
    TestProcessor (int ins, int outs, float gain = 1.0f, float offset = 0.0f);
    ~TestProcessor() override;

    const Options options;

    std::atomic<int> blocksProcessed { 0 };
    std::atomic<int> prepareCalls { 0 };
    std::atomic<int> releaseCalls { 0 };
    std::atomic<int> longestBlock { 0 };
    std::atomic<void*> lastThread { nullptr };
    /** Peak of each input channel in the last block, before processing. */
    std::vector<float> lastInputPeaks;
    /** MIDI received in the last block (sample position, first data byte). */
    std::vector<std::pair<int, int>> lastMidiIn;

    /** Set to true when this processor is deleted. */
    std::atomic<bool>* deletedFlag = nullptr;

    static void apply (const Options& options, int blockNumber, const float* input, float* output, int numSamples);

    const juce::String getName() const override { return "Test"; }
    void prepareToPlay (double, int) override { ++prepareCalls; }
    void releaseResources() override { ++releaseCalls; }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    bool acceptsMidi() const override { return options.acceptsMidi; }
    bool producesMidi() const override { return options.producesMidi; }

private:
    static BusesProperties busesFor (int ins, int outs);
};

/** A graph with the hardware input (node 1) and output (node 2) I/O nodes,
    prepared and started, rendered block by block from the calling thread. */
struct GraphRig
{
    explicit GraphRig (int numChannels = 2, int blockSize = 64, double sampleRate = 48000.0);
    ~GraphRig();

    /** Adds a test processor with the given id. */
    TestProcessor* add (juce::uint32 id, TestProcessor::Options options);
    TestProcessor* add (juce::uint32 id, int ins, int outs, float gain = 1.0f, float offset = 0.0f);

    /** Connects channel by channel for every channel both have. */
    void connectAll (juce::uint32 source, juce::uint32 dest, int numChannels);

    /** Renders one block of the given input; returns the output. */
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input);
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, juce::MidiBuffer& midi);

    /** A block of the given value on every channel. */
    juce::AudioBuffer<float> constant (float value, int numSamples = -1) const;

    const int numChannels;
    const int blockSize;
    const double sampleRate;
    TestGraph graph;
};

/** Copies a buffer's content; lets tests compare buffers. */
std::vector<float> samplesOf (const juce::AudioBuffer<float>& buffer, int channel);
bool isSilent (const juce::AudioBuffer<float>& buffer);
} // namespace GraphTesting
