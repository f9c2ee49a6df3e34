// The graph played by a real audio device: JUCE's processor player on a JACK
// dummy server, as the engine's graph player will do.
#include "engine/support/GraphTestSupport.h"
#include "base/ProgramSettings.h"
#include "engine/ids/SettingsKeys.h"
#include "engine/support/JackDummyServer.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include <juce_audio_utils/juce_audio_utils.h>
#include <gtest/gtest.h>

using namespace GraphTesting;

namespace
{
/** The processor player, watched: what every device block delivered, and on
    which thread. */
class WatchedPlayer : public juce::AudioIODeviceCallback
{
public:
    WatchedPlayer (juce::AudioDeviceManager& d, juce::AudioProcessor& processor) : devices (d)
    {
        player.setProcessor (&processor);
        devices.addAudioCallback (this);
    }

    ~WatchedPlayer() override
    {
        devices.removeAudioCallback (this);
        player.setProcessor (nullptr);
    }

    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override
    {
        player.audioDeviceIOCallbackWithContext (inputs, numInputs, outputs, numOutputs, numSamples, context);

        bool allOne = numOutputs > 0;
        for (int ch = 0; ch < numOutputs; ++ch)
            for (int i = 0; i < numSamples; ++i)
                allOne = allOne && outputs[ch][i] == 1.0f;

        lastBlockSize = numSamples;
        callbackThread = juce::Thread::getCurrentThreadId();
        ++blocks;
        if (allOne)
            ++blocksOfOne;
    }

    void audioDeviceAboutToStart (juce::AudioIODevice* device) override { player.audioDeviceAboutToStart (device); }
    void audioDeviceStopped() override { player.audioDeviceStopped(); }

    std::atomic<int> blocks { 0 }, blocksOfOne { 0 }, lastBlockSize { 0 };
    std::atomic<void*> callbackThread { nullptr };

private:
    juce::AudioDeviceManager& devices;
    juce::AudioProcessorPlayer player;
};
} // namespace

TEST (GraphOnJack, DeviceBlocksAreRenderedInBothModes)
{
    TemporaryAppDataFolder appData;
    JackDummyServer jack;
    ASSERT_TRUE (jack.start (48000, 256)) << jack.getError();

    ProgramSettings::get().setValue (SettingsKeys::UseMoreThreads, true);
    ProgramSettings::get().setValue (SettingsKeys::NumberOfThreads, 2);

    TestGraph graph;
    graph.addNode (new TestGraph::AudioGraphIOProcessor (TestGraph::AudioGraphIOProcessor::audioInputNode), 1);
    graph.addNode (new TestGraph::AudioGraphIOProcessor (TestGraph::AudioGraphIOProcessor::audioOutputNode), 2);
    auto* node = new TestNode (2, 2, 1.0f, 1.0f); // the dummy inputs are silent: 1.0 comes out
    graph.addNode (node, 300);

    juce::AudioDeviceManager devices;
    auto* device = jack.openDevice (devices, 2, 2);
    ASSERT_NE (device, nullptr) << jack.getError();

    WatchedPlayer player (devices, graph);
    graph.startWorkers(); // as the audio core does once the device runs

    // The device gave the graph, and so the hardware nodes, its channels.
    ASSERT_EQ (graph.getTotalNumOutputChannels(), 2);
    for (int ch = 0; ch < 2; ++ch)
    {
        ASSERT_TRUE (graph.connect (1, ch, 300, ch));
        ASSERT_TRUE (graph.connect (300, ch, 2, ch));
    }
    graph.rebuildRenderingOrder();

    auto renderedOnes = [&player] (int count)
    {
        const int target = player.blocksOfOne.load() + count;
        return TestHelpers::runMessageLoopUntil ([&] { return player.blocksOfOne.load() >= target; }, 5000);
    };

    ASSERT_TRUE (renderedOnes (20)) << player.blocks.load() << " blocks, " << player.blocksOfOne.load() << " of them right";
    EXPECT_EQ (player.lastBlockSize.load(), 256);
    EXPECT_FALSE (graph.isSingleQueueMode());
    EXPECT_TRUE (graph.getWorker (0)->getJobs().contains (graph.getNodeForId (300))); // node index 2 -> worker 0
    // One node between the hardware nodes is no parallel work: the device's
    // thread renders it without waking the workers.
    EXPECT_EQ (node->lastThread.load(), player.callbackThread.load());

    // The same device, rendered by its own thread alone.
    ProgramSettings::get().setValue (SettingsKeys::UseMoreThreads, false);
    graph.rebuildRenderingOrder();
    ASSERT_TRUE (renderedOnes (20));
    EXPECT_TRUE (graph.isSingleQueueMode());
    EXPECT_EQ (node->lastThread.load(), player.callbackThread.load());
}
