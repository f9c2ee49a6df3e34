// Audio cues on a real audio server (a JACK dummy server started by the
// test): a file holding the test client's counting signal, played by an
// audio cue through the engine's node, patched to the hardware outputs,
// comes out there sample for sample at the cue's level, read ahead on the
// streaming thread; "Stop All Audio Cues" silences it.
#include "engine/support/JackDummyServer.h"
#include "engine/support/JackTestClient.h"
#include "cues/AudioCueTestSupport.h"
#include "cues/CueTestSupport.h"
#include "engine/AudioCore.h"
#include "engine/routing/Router.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"

namespace
{
constexpr int audioCueJackSampleRate = 48000;
constexpr int audioCueJackBlockSize = 256;

class AudioCueJack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (server.start (audioCueJackSampleRate, audioCueJackBlockSize)) << server.getError();
        core = std::make_unique<AudioCore> (dataModule.get());
        engine = new AudioCueEngine (*dataModule, &core->getRouter()); // the graph owns it
        dataModule->setAudioCueEngine (engine);
        ASSERT_NE (server.openDevice (*core, 2, 2), nullptr) << server.getError();
    }

    void TearDown() override
    {
        client.close();
        dataModule->setAudioCueEngine (nullptr);
        cue.reset();
        core.reset();
        server.stop();
        folder.deleteRecursively();
    }

    /** Records a tenth of a second of both outputs; a recording during
        which the server reported an xrun is made again. */
    std::string recordAndCheck (float gain)
    {
        return client.recordWithoutXRun (audioCueJackSampleRate / 10, { gain, gain },
                                         [this] { return core->getXRunCount(); });
    }

    TemporaryAppDataFolder appData;
    juce::File folder { juce::File::createTempFile ("audiocuejack") };
    JackDummyServer server;
    JackTestClient client;
    DataModule::Ptr dataModule { DataModule::createWithoutAudioCore() };
    std::unique_ptr<AudioCore> core;
    AudioCueEngine* engine = nullptr;
    std::unique_ptr<AudioCue> cue;
    TestCueHost host;
};

TEST_F (AudioCueJack, ACuePlaysItsFileSampleForSampleAndStopAllSilencesIt)
{
    // Eight seconds of the client's signal, stereo.
    const auto file = AudioCueTestFiles::write (folder.getChildFile ("signal.wav"), 2, audioCueJackSampleRate * 8, audioCueJackSampleRate,
                                                [] (int c, int n) { return JackTestClient::signalValue (n, c); });
    ASSERT_TRUE (file.existsAsFile());

    for (int c = 0; c < 2; ++c)
        ASSERT_TRUE (core->getRouter().addConnection (AudioCueEngine::processorIdOfEngine, Router::hardwareOutputNodeId,
                                                      c, c, 0));
    ASSERT_TRUE (client.open()) << client.getError();
    ASSERT_TRUE (client.connectTo()) << client.getError();

    cue = std::make_unique<AudioCue>();
    cue->setAudioFileName (file.getFullPathName());
    cue->getLevels().setMasterLevel (0.5);
    cue->start (*dataModule);
    ASSERT_FALSE (cue->perform (host, *dataModule));

    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([this] { return client.recordsSound (audioCueJackBlockSize * 4); }, 10000))
        << "no sound from the cue";

    const auto fault = recordAndCheck (0.5f);
    if (fault == "skip")
        GTEST_SKIP() << "every recording had an xrun (a busy machine)";
    EXPECT_EQ (fault, "");
    EXPECT_EQ (cue->getPlayer()->getUnderruns(), 0);

    engine->stopAllPlayers();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([this] { return cue->perform (host, *dataModule); }, 2000));
    client.startRecording (audioCueJackBlockSize * 8);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([this] { return client.isRecordingDone(); }, 5000));
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < client.getNumRecorded(); ++i)
            ASSERT_EQ (client.getRecording (c)[(size_t) i], 0.0f) << "channel " << c << " sample " << i;
}
} // namespace
