// The hardware nodes: the interface's inputs and outputs as graph nodes, with
// the input meters and the channel names the user sees.
#include "engine/support/GraphTestSupport.h"
#include "engine/processors/AudioHardwareProcessor.h"
#include "support/TemporaryAppDataFolder.h"
#include "ui/options/BarMeter.h"
#include <gtest/gtest.h>
#include <thread>

using namespace GraphTesting;

namespace
{
using IO = AudioProcessorGraphMultiThreaded::AudioGraphIOProcessor;

// Stands in for the device's channel names. juce::StringArray returns an empty string for an index
// past its end, so asking for input 7 or output 3 is harmless and gives "".
struct Names : HardwareChannelNames
{
    juce::StringArray inputs { "Mic L", "Mic R", "Guitar", "Bass" }, outputs { "Main L", "Main R" };
    juce::String getInputChannelName (int c) const override { return inputs[c]; }
    juce::String getOutputChannelName (int c) const override { return outputs[c]; }
};
} // namespace

// Interface input (4 channels) -> gain x2 on channels 0 and 1 -> interface
// output, rendered from a thread of its own as a device would; the input
// meters show each input's block peak.
TEST (AudioHardwareProcessor, RendersInterfaceInputThroughAProcessorToTheOutputsAndFeedsTheInputMeters)
{
    TemporaryAppDataFolder appData;
    Names names;
    TestGraph graph;
    // Four inputs and two outputs are set before the nodes go in; the channel counts checked after
    // prepareToPlay follow from these numbers.
    graph.setPlayConfigDetails (4, 2, 48000.0, 64);
    // The raw pointers are kept to reach the nodes once the graph has them. Nothing in the test
    // deletes them.
    auto* input = new AudioHardwareProcessor (&names, IO::audioInputNode);
    auto* output = new AudioHardwareProcessor (&names, IO::audioOutputNode);
    graph.addNode (input, 1);
    graph.addNode (output, 2);
    graph.addNode (new TestNode (2, 2, 2.0f), 40);
    for (int ch = 0; ch < 2; ++ch)
    {
        ASSERT_TRUE (graph.connect (1, ch, 40, ch));
        ASSERT_TRUE (graph.connect (40, ch, 2, ch));
    }
    graph.prepareToPlay (48000.0, 64);
    graph.startWorkers();

    EXPECT_EQ (input->getTotalNumOutputChannels(), 4);
    EXPECT_EQ (input->getTotalNumInputChannels(), 0);
    EXPECT_EQ (output->getTotalNumInputChannels(), 2);

    juce::OwnedArray<BarMeter> meters;
    // Five meters for four inputs: the last one listens to channel index 4, which does not exist,
    // and has to stay at zero.
    for (int ch = 0; ch < 5; ++ch)
    {
        auto* meter = meters.add (new BarMeter());
        meter->setChannel (ch);
        input->addOutputMeter (meter);
    }
    auto* outputMeter = meters.add (new BarMeter());
    output->addOutputMeter (outputMeter); // the output node feeds no meters

    juce::AudioBuffer<float> last;
    std::thread device ([&] {
        // One buffer carries input and output, so it has the larger of the two channel counts,
        // here 4 of 4 and 2.
        juce::AudioBuffer<float> buffer (4, 64);
        juce::MidiBuffer midi;
        for (int block = 0; block < 8; ++block)
        {
            // Refilled for each block because processBlock leaves its output in the same buffer.
            // Channel 1 holds 0.1 everywhere except -0.2 at sample 10, so the peak is negative and
            // a meter showing 0.2 must have used the absolute value.
            for (int ch = 0; ch < 4; ++ch)
                for (int i = 0; i < 64; ++i)
                    buffer.setSample (ch, i, (ch + 1) * 0.1f * (i == 10 ? -1.0f : 0.5f));
            midi.clear();
            graph.processBlock (buffer, midi);
        }
        last.makeCopyOf (buffer);
    });
    // The join comes before any check, so last and the meter levels are read with the device
    // thread finished.
    device.join();

    ASSERT_EQ (last.getNumChannels(), 4);
    EXPECT_FLOAT_EQ (last.getSample (0, 0), 0.1f);        // 0.05 x 2
    EXPECT_FLOAT_EQ (last.getSample (1, 10), -0.4f);      // -0.2 x 2
    // Channel 2 went in with samples of 0.15 and -0.3, so silence here means the graph cleared it
    // and did not let the input pass through.
    EXPECT_EQ (last.getMagnitude (2, 0, 64), 0.0f);     // no output channel 3

    for (int ch = 0; ch < 4; ++ch)
        EXPECT_FLOAT_EQ (meters[ch]->getLevel(), (ch + 1) * 0.1f) << ch;
    EXPECT_EQ (meters[4]->getLevel(), 0.0f);  // no such input channel
    EXPECT_EQ (outputMeter->getLevel(), 0.0f);

    // The meters are declared after the graph and are destroyed before it, so they are detached
    // first. Each was added to one node only, yet is removed from both, so removing an unknown
    // meter has to be accepted.
    for (auto* meter : meters)
    {
        input->removeMeter (meter);
        output->removeMeter (meter);
    }
    graph.suspendAndStopWorkers();
}

TEST (AudioHardwareProcessor, ChannelNamesAndNumbers)
{
    Names names;
    AudioHardwareProcessor input (&names, IO::audioInputNode), output (&names, IO::audioOutputNode);
    EXPECT_EQ (input.getName(), "Audio Inputs");
    EXPECT_EQ (output.getName(), "Audio Outputs");

    // A node looks up names for its own direction only. For the other direction it gives the
    // channel number counted from one, so index 3 becomes "4".
    EXPECT_EQ (input.getHardwareInputName (2), "Guitar");
    EXPECT_EQ (input.getHardwareInputName (7), "");
    EXPECT_EQ (input.getHardwareOutputName (3), "4");
    EXPECT_EQ (output.getHardwareOutputName (1), "Main R");
    EXPECT_EQ (output.getHardwareOutputName (3), ""); // only two named outputs
    EXPECT_EQ (output.getHardwareInputName (0), "1");

    // Without a name source the node's own direction gives an empty name, not a number.
    AudioHardwareProcessor unnamed (nullptr, IO::audioInputNode);
    EXPECT_EQ (unnamed.getHardwareInputName (0), "");
}

// A device without active inputs: the input node has no channels and feeds
// no meter.
TEST (AudioHardwareProcessor, NoActiveInputsGiveNoChannelsAndNoMeterFeed)
{
    TemporaryAppDataFolder appData;
    TestGraph graph;
    graph.setPlayConfigDetails (0, 2, 48000.0, 64);
    auto* input = new AudioHardwareProcessor (nullptr, IO::audioInputNode);
    graph.addNode (input, 1);
    graph.addNode (new AudioHardwareProcessor (nullptr, IO::audioOutputNode), 2);
    graph.prepareToPlay (48000.0, 64);
    graph.startWorkers();
    EXPECT_EQ (input->getTotalNumOutputChannels(), 0);

    BarMeter meter;
    input->addOutputMeter (&meter);
    // With no inputs the two outputs alone decide the buffer size.
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    graph.processBlock (buffer, midi);
    EXPECT_EQ (meter.getLevel(), 0.0f);
    input->removeMeter (&meter);
    graph.suspendAndStopWorkers();
}
