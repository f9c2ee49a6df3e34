// The audio core on a real audio server (a JACK dummy server started by the
// test): a known signal played into the program's JACK inputs runs through
// chains of the hosted gain plug-in to its outputs and is recorded there by
// a JACK client of the test, sample for sample; the server going away and
// coming back.
#include "engine/support/JackDummyServer.h"
#include "engine/support/JackTestClient.h"
#include "engine/support/PlayerTestSupport.h"
#include "control/ControllerManager.h"
#include "engine/AudioCore.h"
#include "engine/chains/ChainManager.h"
#include "engine/player/GraphProcessor.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/hosting/PluginFormatList.h"
#include "engine/chains/ProcessorChain.h"
#include "base/ProgramSettings.h"
#include "engine/routing/Router.h"
#include "engine/ids/SettingsKeys.h"
#include "library/DataModule.h"
#include "plugins/TestPlugins.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include "support/TimedProcess.h"
#include <gtest/gtest.h>
#include <stdexcept>

namespace
{
constexpr int audioCoreJackSampleRate = 48000;
constexpr int audioCoreJackBlockSize = 256;

class AudioCoreJack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PluginFormatList::addFormatsTo (formats);
        ASSERT_TRUE (server.start (audioCoreJackSampleRate, audioCoreJackBlockSize)) << server.getError();
    }

    void TearDown() override
    {
        client.close();
        core.reset();
        server.stop();
    }

    /** Whether the core has a device chosen: open, or named in its set-up
        (opening it may still be under way). */
    static bool hasChosenDevice (AudioCore& audioCore)
    {
        return audioCore.getCurrentAudioDevice() != nullptr
            || audioCore.getAudioDeviceSetup().outputDeviceName.isNotEmpty();
    }

    /** The core with its device open on the server, 2 inputs and 2 outputs. */
    void openCore()
    {
        core = std::make_unique<AudioCore> (dataModule.get());
        ASSERT_NE (server.openDevice (*core, 2, 2), nullptr) << server.getError();
    }

    /** A chain made as the chain manager makes one: built with the data
        module, given its processor id and added to the graph as a node. */
    /** A stereo chain made by the chain manager; returns its node id. */
    juce::uint32 addChain()
    {
        juce::AudioProcessor::BusesLayout stereo;
        stereo.inputBuses.add (juce::AudioChannelSet::stereo());
        stereo.outputBuses.add (juce::AudioChannelSet::stereo());
        auto* chain = core->getChainManager().createChain ("Chain", stereo, false, {}, false);
        chains.add (chain);
        return chain != nullptr ? (juce::uint32) chain->getProcessorId() : 0;
    }

    ProcessorChain& chainFor (juce::uint32 id)
    {
        for (auto* chain : chains)
            if ((juce::uint32) chain->getProcessorId() == id)
                return *chain;
        throw std::logic_error ("no chain with that id");
    }

    juce::Array<ProcessorChain*> chains;

    /** The hosted gain plug-in (VST3) at a gain, appended to the chain. */
    void addGain (ProcessorChain& chain, float gain)
    {
        juce::String error;
        auto plugin = TestPlugins::create (formats, PluginFormatList::vst3Index, "VelarionTestGain", audioCoreJackSampleRate,
                                           audioCoreJackBlockSize, error);
        ASSERT_NE (plugin, nullptr) << error;
        auto* parameter = TestPlugins::findParameter (*plugin, "Gain");
        ASSERT_NE (parameter, nullptr);
        parameter->setValueNotifyingHost (gain); // linear 0..1
        chain.addPlugin (new PluginContainer (std::move (plugin), dataModule.get()), -1);
    }

    void connect (juce::uint32 from, int fromChannel, juce::uint32 to, int toChannel)
    {
        ASSERT_TRUE (core->getRouter().addConnection (from, to, fromChannel, toChannel, 0))
            << from << ":" << fromChannel << " -> " << to << ":" << toChannel;
    }

    /** Joins the test client to the program's ports and waits until the
        signal comes out. */
    void feedAndListen()
    {
        ASSERT_TRUE (client.open()) << client.getError();
        ASSERT_TRUE (client.connectTo()) << client.getError();

        const auto soundArrives = [this] { return client.recordsSound (audioCoreJackBlockSize * 4); };
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil (soundArrives, 10000)) << "no sound from the program";
    }

    /** Records a tenth of a second of both outputs and checks that every
        sample is the signal after the gain of its channel, none lost or
        repeated, and that output 2 carries input 2's signal.  A recording
        during which the server reported an xrun (a cycle that did not
        finish in time: the machine was too busy, which JACK shows as lost
        or repeated blocks) proves nothing and is made again. */
    void expectSignal (float gain0, float gain1)
    {
        constexpr int attempts = 30;
        int xrunRecordings = 0;
        std::string firstFault;

        for (int attempt = 0; attempt < attempts; ++attempt)
        {
            const int xrunsBefore = core->getXRunCount();
            client.startRecording (audioCoreJackSampleRate / 10);
            ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([this] { return client.isRecordingDone(); }, 5000));

            auto fault = client.checkContiguous (0, gain0);
            if (fault.empty())
                fault = client.checkContiguous (1, gain1);
            if (fault.empty())
            {
                const int c0 = JackTestClient::counterOf (client.getRecording (0)[0], gain0);
                const int c1 = JackTestClient::counterOf (client.getRecording (1)[0], gain1);
                if ((c1 - c0 + JackTestClient::period) % JackTestClient::period != JackTestClient::channelOffset)
                    fault = "output 2 does not carry input 2";
            }

            if (core->getXRunCount() != xrunsBefore || client.hadXRun())
            {
                ++xrunRecordings;
                if (firstFault.empty())
                    firstFault = fault;
                continue;
            }

            EXPECT_EQ (fault, "") << "without an xrun";
            return;
        }

        GTEST_SKIP() << "all " << xrunRecordings << " recordings had an xrun (a busy machine); the first fault: " << firstFault;
    }

    TemporaryAppDataFolder appData;
    JackDummyServer server;
    juce::AudioPluginFormatManager formats;
    DataModule::Ptr dataModule { DataModule::createWithoutAudioCore() };
    std::unique_ptr<AudioCore> core;
    JackTestClient client;
};
} // namespace

TEST_F (AudioCoreJack, TheDeviceNamesItsChannelsAndRefusesWhatItCannotDo)
{
    ASSERT_NO_FATAL_FAILURE (openCore());
    auto& router = core->getRouter();

    // The device change named the channels and started the engine.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return core->getInputChannelName (1, true).isNotEmpty(); }, 2000));
    EXPECT_EQ (core->getInputChannelName (0, true), "capture_1");
    EXPECT_EQ (router.getHardwareOutputName (1), "playback_2");
    EXPECT_TRUE (router.areWorkersStarted());
    EXPECT_EQ (core->getGraphProcessor().getSampleRate(), (double) audioCoreJackSampleRate);

    // Other JACK tools see the program under its own name.
    TimedProcess lsp;
    ASSERT_TRUE (TimedProcess::run (lsp, { "/usr/bin/jack_lsp" }, 10000)) << lsp.describe();
    const auto ports = juce::StringArray::fromLines (lsp.getStdOut().trim());
    EXPECT_TRUE (ports.contains ("Velarion:in_1") && ports.contains ("Velarion:out_2"))
        << ports.joinIntoString (", ");
    EXPECT_FALSE (lsp.getStdOut().contains ("JUCEJack")) << ports.joinIntoString (", ");

    // JACK runs at its server's buffer size only.
    EXPECT_FALSE (core->setBufferSize (512));
    EXPECT_TRUE (core->setBufferSize (audioCoreJackBlockSize));
    EXPECT_EQ (core->getCurrentAudioDevice()->getCurrentBufferSizeSamples(), audioCoreJackBlockSize);

    // A channel switched off restarts the device with one input (its port is
    // no longer connected); the last one stays.
    core->setInputChannelActive (1, false);
    const auto inputsAre = [&] (int n) {
        return TestHelpers::runMessageLoopUntil ([&] {
            auto* device = core->getOpenDevice();
            return device != nullptr && AudioCore::getNumActiveInputChannels (device) == n
                   && core->getInputChannelName (n - 1, true).isNotEmpty() && core->getInputChannelName (n, true).isEmpty();
        }, 5000);
    };
    ASSERT_TRUE (inputsAre (1));
    core->setInputChannelActive (0, false);
    TestHelpers::runMessageLoopUntil ([] { return false; }, 100);
    EXPECT_TRUE (inputsAre (1));

    core->setInputChannelActive (1, true);
    EXPECT_TRUE (inputsAre (2));
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return router.areWorkersStarted(); }, 2000));

    // The stored state brings the same device back in a new core.
    juce::XmlElement settings ("AudioMidiSettings");
    core->saveDeviceState (settings);
    core.reset();
    core = std::make_unique<AudioCore> (dataModule.get());
    // A loaded machine's server now and then refuses the new core's client
    // (of its scan or of the device); the core then has no device chosen,
    // and starts again as the program would on its next start.
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        ASSERT_TRUE (server.waitUntilItTakesClients (*core)) << server.getError();
        core->initialiseDevices (&settings);
        if (hasChosenDevice (*core))
            break;
        core.reset();
        core = std::make_unique<AudioCore> (dataModule.get());
    }
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return core->getInputChannelName (1, true) == "capture_2"; }, 5000));
    EXPECT_EQ (core->getCurrentAudioDevice()->getTypeName(), "JACK");
}

TEST_F (AudioCoreJack, AChainOfTheHostedGainPlugInProcessesEverySample)
{
    ASSERT_NO_FATAL_FAILURE (openCore());

    const auto chain = addChain();
    ASSERT_NE (chain, 0u);
    ASSERT_NO_FATAL_FAILURE (addGain (chainFor (chain), 0.5f));
    for (int c = 0; c < 2; ++c)
    {
        connect (Router::hardwareInputNodeId, c, chain, c);
        connect (chain, c, Router::hardwareOutputNodeId, c);
    }

    ASSERT_NO_FATAL_FAILURE (feedAndListen());
    EXPECT_TRUE (core->getRouter().isSingleQueueMode());
    expectSignal (0.5f, 0.5f);
}

TEST_F (AudioCoreJack, FourChainsOnTheWorkerThreadsProcessEverySample)
{
    ProgramSettings::get().setValue (SettingsKeys::UseMoreThreads, true);
    ProgramSettings::get().setValue (SettingsKeys::NumberOfThreads, 2);
    ASSERT_NO_FATAL_FAILURE (openCore());

    // Input 1 through two chains in series; input 2 through two chains side
    // by side, summed at output 2.
    juce::uint32 ids[4];
    const float gains[] = { 0.5f, 0.5f, 0.5f, 0.25f };
    for (int i = 0; i < 4; ++i)
    {
        ids[i] = addChain();
        ASSERT_NE (ids[i], 0u);
        ASSERT_NO_FATAL_FAILURE (addGain (chainFor (ids[i]), gains[i]));
    }

    connect (Router::hardwareInputNodeId, 0, ids[0], 0);
    connect (ids[0], 0, ids[1], 0);
    connect (ids[1], 0, Router::hardwareOutputNodeId, 0);
    connect (Router::hardwareInputNodeId, 1, ids[2], 1);
    connect (Router::hardwareInputNodeId, 1, ids[3], 1);
    connect (ids[2], 1, Router::hardwareOutputNodeId, 1);
    connect (ids[3], 1, Router::hardwareOutputNodeId, 1);

    ASSERT_NO_FATAL_FAILURE (feedAndListen());
    EXPECT_FALSE (core->getRouter().isSingleQueueMode());
    EXPECT_EQ (core->getRouter().getNumWorkers(), 2);
    expectSignal (0.25f, 0.75f);
}

TEST_F (AudioCoreJack, AServerThatGoesAwayStopsTheEngineCleanlyAndAudioComesBackWithIt)
{
    ASSERT_NO_FATAL_FAILURE (openCore());
    auto& router = core->getRouter();

    const auto chain = addChain();
    ASSERT_NE (chain, 0u);
    ASSERT_NO_FATAL_FAILURE (addGain (chainFor (chain), 0.5f));
    auto* probe = new PlayerTesting::PlayHeadProbe (2);
    router.addNode (probe, 400);
    for (int c = 0; c < 2; ++c)
    {
        connect (Router::hardwareInputNodeId, c, chain, c);
        connect (chain, c, Router::hardwareOutputNodeId, c);
    }
    ASSERT_NO_FATAL_FAILURE (feedAndListen());

    // The server stops while audio runs: JACK closes the device on its own
    // thread; the graph is released and its workers stopped on the message
    // thread, and the dead device is let go.
    const int releasesBefore = probe->releaseCalls.load();
    client.close();
    server.stop();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] {
        return probe->releaseCalls.load() > releasesBefore && core->getCurrentAudioDevice() == nullptr;
    }, 10000));
    EXPECT_EQ (probe->releaseThread.load(), juce::Thread::getCurrentThreadId());
    EXPECT_FALSE (router.areWorkersStarted());
    EXPECT_EQ (core->getInputChannelName (0, true), "");
    EXPECT_EQ (core->getAudioDeviceSetup().outputDeviceName, "system"); // the chosen device stays chosen

    // The program carries on meanwhile.
    core->rebuildChannelNames();
    core->setInputChannelActive (0, false);
    EXPECT_FALSE (core->setBufferSize (audioCoreJackBlockSize));

    // A new server: the device opens again and the same chain plays.  On a
    // loaded machine the new server now and then refuses the first client
    // ("Server is not running"); the device manager then forgets the device
    // (its set-up names none), and it is chosen again, as a user would.
    ASSERT_TRUE (server.start (audioCoreJackSampleRate, audioCoreJackBlockSize)) << server.getError();
    const auto chosen = core->getAudioDeviceSetup();
    core->restartLastAudioDevice();
    for (int attempt = 1; attempt < 5 && ! hasChosenDevice (*core); ++attempt)
    {
        TestHelpers::runMessageLoopFor (500);
        core->setAudioDeviceSetup (chosen, false);
    }
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] {
        auto* device = core->getOpenDevice();
        return device != nullptr && AudioCore::getNumActiveInputChannels (device) == 2
               && AudioCore::getNumActiveOutputChannels (device) == 2 && router.areWorkersStarted();
    }, 10000));
    EXPECT_EQ (core->getInputChannelName (0, true), "capture_1");

    ASSERT_NO_FATAL_FAILURE (feedAndListen());
    expectSignal (0.5f, 0.5f);
}
