// The graph player as the callback of a real JACK device (a dummy server
// started by the test): the graph's nodes, on the audio thread and on the
// workers, follow the transport block by block; when the server goes away,
// the graph is released on the message thread.
#include "engine/support/JackDummyServer.h"
#include "engine/support/PlayerTestSupport.h"
#include "base/ProgramSettings.h"
#include "engine/ids/SettingsKeys.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>

using namespace PlayerTesting;

TEST (GraphProcessorJack, NodesFollowTheTransportAndAServerShutdownReleasesTheGraphOnTheMessageThread)
{
    TemporaryAppDataFolder appData;
    JackDummyServer jack;
    ASSERT_TRUE (jack.start (48000, 256)) << jack.getError();

    ProgramSettings::get().setValue (SettingsKeys::UseMoreThreads, true);
    ProgramSettings::get().setValue (SettingsKeys::NumberOfThreads, 2);

    using Graph = GraphTesting::TestGraph;
    Graph graph;
    graph.addNode (new Graph::AudioGraphIOProcessor (Graph::AudioGraphIOProcessor::audioInputNode), 1);
    graph.addNode (new Graph::AudioGraphIOProcessor (Graph::AudioGraphIOProcessor::audioOutputNode), 2);
    auto* first = new PlayHeadProbe (2);
    auto* second = new PlayHeadProbe (2);
    graph.addNode (first, 300);
    graph.addNode (second, 301);

    GraphProcessor player;
    graph.setPlayHead (&player);
    player.setProcessor (&graph);
    player.setTempo (90.0);
    player.play();

    juce::AudioDeviceManager devices;
    auto* device = jack.openDevice (devices, 2, 2);
    ASSERT_NE (device, nullptr) << jack.getError();

    devices.addAudioCallback (&player);
    EXPECT_EQ (player.getSampleRate(), 48000.0);

    for (int ch = 0; ch < 2; ++ch)
        for (auto id : { 300u, 301u })
        {
            ASSERT_TRUE (graph.connect (1, ch, id, ch));
            ASSERT_TRUE (graph.connect (id, ch, 2, ch));
        }
    graph.startWorkers();
    ASSERT_FALSE (graph.isSingleQueueMode());

    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return juce::jmin (first->getNumSeen(), second->getNumSeen()) >= 40; },
                                                   5000));

    // Block by block, both nodes saw the same transport, 256 samples on.
    const int blocks = juce::jmin (first->getNumSeen(), second->getNumSeen());
    for (int i = 0; i < blocks; ++i)
    {
        SCOPED_TRACE (i);
        const auto& a = first->getSeen (i);
        const auto& b = second->getSeen (i);
        EXPECT_EQ (a.samples, b.samples);
        EXPECT_EQ (a.bpm, 90.0);
        EXPECT_TRUE (a.playing);
        if (i > 0)
        {
            EXPECT_EQ (a.samples, first->getSeen (i - 1).samples + 256);
        }
    }

    // The server goes away: JACK stops the device on its own thread.
    const int releasesBefore = first->releaseCalls.load();
    jack.stop();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return first->releaseCalls.load() > releasesBefore; }, 10000));
    EXPECT_EQ (first->releaseThread.load(), juce::Thread::getCurrentThreadId());
    EXPECT_FALSE (graph.areWorkersStarted());

    devices.removeAudioCallback (&player);
    devices.closeAudioDevice();
    player.setProcessor (nullptr);
}
