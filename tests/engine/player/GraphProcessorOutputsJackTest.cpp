// What a reader of the program's outputs hears on an asynchronous JACK
// server (one that runs its cycles on time, as on a stage), while the graph
// is made late: a node that stalls now and then, and rebuilds that hold the
// render lock.  Such a server lets the next client read an output port while
// the program is still inside its late block, so every moment of the
// callback counts, not only its end: an output carries what the graph
// rendered, or silence, never the input that came in.
#include "engine/support/JackDummyServer.h"
#include "engine/support/JackTestClient.h"
#include "engine/support/PlayerTestSupport.h"
#include "base/ProgramSettings.h"
#include "engine/ids/SettingsKeys.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>
#include <chrono>
#include <thread>

using namespace GraphTesting;

namespace
{
constexpr int sampleRate = 48000;
constexpr int blockSize = 128;
constexpr float chainGain = 4.0f;

/** Passes its audio through; every stallEvery-th block it sleeps past the
    device's period, so that the block is late. */
class StallingNode : public PlainAudioProcessor<>
{
public:
    static constexpr int stallEvery = 12;
    static constexpr int stallMs = 6; // more than two periods

    StallingNode()
        : PlainAudioProcessor (BusesProperties()
                                    .withInput ("In", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Out", juce::AudioChannelSet::stereo(), true))
    {
    }

    std::atomic<int> stalls { 0 };

    const juce::String getName() const override { return "Stalling"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override
    {
        if (++blocks % stallEvery == 0)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (stallMs));
            ++stalls;
        }
    }
    using juce::AudioProcessor::processBlock;

private:
    int blocks = 0;
};

/** What is wrong with one recorded block of an output: empty when every
    sample is exact silence or (with a gain) a value of the signal at that
    gain.  (Samples are not checked for following one another: the server
    does not wait for late clients, so a late block may read its input while
    the test client writes the next one, and a reader may come while the
    rendered block is being copied out.  The input itself, at a gain of 1,
    is a value of the signal at a gain of 4 only at every fourth sample.) */
std::string checkBlock (const float* samples, int length, float gain)
{
    for (int i = 0; i < length; ++i)
        if (samples[i] != 0.0f && (gain == 0.0f || JackTestClient::counterOf (samples[i], gain) < 0))
            return "sample " + std::to_string (i) + " is " + std::to_string (samples[i])
                   + (gain != 0.0f ? ", not the chain's output" : ", not silence");
    return {};
}

struct OutputCase
{
    const char* name;
    bool patched;
    bool withWorkers;
};

// (By its name: the test framework would otherwise print the case's raw
// bytes, padding included, which valgrind reports as uninitialised.)
void PrintTo (const OutputCase& c, std::ostream* os)
{
    *os << c.name;
}

class GraphProcessorOutputsJack : public ::testing::TestWithParam<OutputCase>
{
};
} // namespace

TEST_P (GraphProcessorOutputsJack, LateBlocksNeverPutTheInputOnAnOutput)
{
    const auto& param = GetParam();
    TemporaryAppDataFolder appData;
    JackDummyServer jack;
    jack.setSynchronous (false);
    ASSERT_TRUE (jack.start (sampleRate, blockSize)) << jack.getError();

    ProgramSettings::get().setValue (SettingsKeys::UseMoreThreads, param.withWorkers);
    ProgramSettings::get().setValue (SettingsKeys::NumberOfThreads, 2);

    TestGraph graph;
    graph.addNode (new TestGraph::AudioGraphIOProcessor (TestGraph::AudioGraphIOProcessor::audioInputNode), 1);
    graph.addNode (new TestGraph::AudioGraphIOProcessor (TestGraph::AudioGraphIOProcessor::audioOutputNode), 2);
    auto* stalling = new StallingNode();
    graph.addNode (stalling, 300);
    graph.addNode (new TestNode (2, 2, chainGain), 301);

    GraphProcessor player;
    graph.setPlayHead (&player);
    player.setProcessor (&graph);

    juce::AudioDeviceManager devices;
    ASSERT_NE (jack.openDevice (devices, 2, 2), nullptr) << jack.getError();
    devices.addAudioCallback (&player);

    // The input always reaches the stalling node, so every block is
    // rendered with the input in the graph; the outputs are fed only when
    // the chain is patched.
    for (int ch = 0; ch < 2; ++ch)
    {
        ASSERT_TRUE (graph.connect (1, ch, 300, ch));
        if (param.patched)
        {
            ASSERT_TRUE (graph.connect (300, ch, 301, ch));
            ASSERT_TRUE (graph.connect (301, ch, 2, ch));
        }
    }
    graph.startWorkers();
    graph.rebuildRenderingOrder();

    JackTestClient client;
    ASSERT_TRUE (client.open()) << client.getError();
    ASSERT_TRUE (client.connectTo()) << client.getError();

    // The patched chain is heard before the recording counts.
    if (param.patched)
    {
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return client.recordsSound (4 * blockSize); },
                                                       10000));
    }

    const int stallsBefore = stalling->stalls.load();
    client.startRecording (JackTestClient::maxRecording);
    const auto giveUpAt = juce::Time::getMillisecondCounter() + (juce::uint32) TestHelpers::generousMs (30000);
    while (! client.isRecordingDone() && juce::Time::getMillisecondCounter() < giveUpAt)
    {
        // A rebuild in progress: the render lock held for longer than a
        // period, and a real rebuild after it.
        {
            const juce::ScopedLock rl (graph.getRenderLock());
            std::this_thread::sleep_for (std::chrono::milliseconds (7));
        }
        graph.rebuildRenderingOrder();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (40);
    }
    ASSERT_TRUE (client.isRecordingDone()) << client.getNumRecorded() << " samples recorded";

    // Late blocks came (so the recording tells something).
    ASSERT_GE (stalling->stalls.load() - stallsBefore, 20);

    const int numBlocks = client.getNumRecorded() / blockSize;
    for (int ch = 0; ch < 2; ++ch)
    {
        int wrong = 0, sound = 0;
        std::string first;
        const float* recording = client.getRecording (ch).data();
        for (int b = 0; b < numBlocks; ++b)
        {
            const float* block = recording + b * blockSize;
            const auto fault = checkBlock (block, blockSize, param.patched ? chainGain : 0.0f);
            if (! fault.empty())
            {
                if (wrong++ == 0)
                    first = "block " + std::to_string (b) + ": " + fault;
            }
            else if (block[0] != 0.0f)
            {
                ++sound;
            }
        }
        EXPECT_EQ (wrong, 0) << "channel " << ch << ", " << wrong << " of " << numBlocks << " blocks wrong; first "
                             << first;
        // (Most blocks are sound, but a loaded machine makes many late.)
        if (param.patched)
        {
            EXPECT_GT (sound, numBlocks / 10) << "channel " << ch;
        }
    }

    client.close();
    devices.removeAudioCallback (&player);
    devices.closeAudioDevice();
    player.setProcessor (nullptr);
}

INSTANTIATE_TEST_SUITE_P (Cases, GraphProcessorOutputsJack,
                          ::testing::Values (OutputCase { "Unpatched", false, false },
                                             OutputCase { "UnpatchedWithWorkers", false, true },
                                             OutputCase { "PatchedChain", true, false },
                                             OutputCase { "PatchedChainWithWorkers", true, true }),
                          [] (const auto& info) { return std::string (info.param.name); });
