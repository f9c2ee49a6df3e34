// The audio cue editors on a real audio server (a JACK dummy server started
// by the test): the play button fires a cue that has no player, its levels
// tab sets a pair of outputs that is heard at that level at once, and the
// play button pauses and resumes the sound.
#include "AudioCueEditorRig.h"
#include "engine/AudioCore.h"
#include "engine/routing/Router.h"
#include "engine/support/JackDummyServer.h"
#include "engine/support/JackTestClient.h"
#include "ui/cues/AudioCueLevelsEditor.h"
#include "ui/cues/AudioCueSourceEditor.h"

namespace
{
constexpr int audioCueEditorJackSampleRate = 48000;
constexpr int audioCueEditorJackBlockSize = 256;

class AudioCueEditorJack : public AudioCueEditorRig
{
protected:
    void SetUp() override
    {
        AudioCueEditorRig::SetUp();
        ASSERT_TRUE (server.start (audioCueEditorJackSampleRate, audioCueEditorJackBlockSize)) << server.getError();
        core = std::make_unique<AudioCore> (dataModule.get());
        auto* cueEngine = new AudioCueEngine (*dataModule, &core->getRouter()); // the graph owns it
        dataModule->setAudioCueEngine (cueEngine);
        ASSERT_NE (server.openDevice (*core, 2, 2), nullptr) << server.getError();

        // The engine's third and fourth outputs (the 3/4 pair) to the device.
        for (int c = 0; c < 2; ++c)
            ASSERT_TRUE (core->getRouter().addConnection (AudioCueEngine::processorIdOfEngine,
                                                          Router::hardwareOutputNodeId, c + 2, c, 0));
        ASSERT_TRUE (client.open()) << client.getError();
        ASSERT_TRUE (client.connectTo()) << client.getError();
        manager.startTick();
    }

    void TearDown() override
    {
        client.close();
        manager.stopTick();
        manager.clear();
        dataModule->setAudioCueEngine (nullptr);
        core.reset();
        server.stop();
        AudioCueEditorRig::TearDown();
    }

    /** Records a tenth of a second until both outputs carry the file's
        signal without a gap at the gain; a recording during an xrun, or one
        made while the level was changing, is made again. */
    std::string waitForSignalAt (float gain)
    {
        std::string fault = "no recording";
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) TestHelpers::generousMs (10000);
        while (juce::Time::getMillisecondCounter() < deadline)
        {
            const int xrunsBefore = core->getXRunCount();
            client.startRecording (audioCueEditorJackSampleRate / 10);
            if (! TestHelpers::runMessageLoopUntil ([this] { return client.isRecordingDone(); }, 5000))
                return "no recording";
            fault = client.checkContiguous (0, gain);
            if (fault.empty())
                fault = client.checkContiguous (1, gain);
            if (fault.empty() && core->getXRunCount() == xrunsBefore && ! client.hadXRun())
                return {};
        }
        return fault;
    }

    bool recordsSilence()
    {
        client.startRecording (audioCueEditorJackBlockSize * 8);
        if (! TestHelpers::runMessageLoopUntil ([this] { return client.isRecordingDone(); }, 5000))
            return false;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < client.getNumRecorded(); ++i)
                if (client.getRecording (c)[(size_t) i] != 0.0f)
                    return false;
        return true;
    }

    JackDummyServer server;
    JackTestClient client;
    std::unique_ptr<AudioCore> core;
};

TEST_F (AudioCueEditorJack, ThePlayButtonFiresTheCueAndItsPairLevelIsHeardAtOnce)
{
    const auto file = AudioCueTestFiles::write (folder.getChildFile ("signal.wav"), 2, audioCueEditorJackSampleRate * 8, audioCueEditorJackSampleRate,
                                                [] (int c, int n) { return JackTestClient::signalValue (n, c); });
    ASSERT_TRUE (file.existsAsFile());
    auto* cue = addAudioCue (file);

    AudioCueSourceEditor source (*cue, *dataModule);
    AudioCueLevelsEditor levels (*cue, *dataModule, false);
    auto& pair = levels.getChannelStrip (1).getFader(); // 3/4
    pair.setValue (0.5, juce::sendNotificationSync);
    levels.getChannelStrip (0).getFader().setValue (0.0, juce::sendNotificationSync); // 1/2: not heard anyway

    // No player yet: the button fires the cue in its list.
    source.getPlayStopButton().triggerClick();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return source.getPlayStopButton().getToggleState(); }, 10000));
    EXPECT_EQ (waitForSignalAt (0.5f), "");

    // Moved while it plays: the audio thread takes the new level at once.
    pair.setValue (0.25, juce::sendNotificationSync);
    EXPECT_EQ (waitForSignalAt (0.25f), "");

    // Paused: silence, the cue still running; resumed: the sound goes on.
    auto* player = cue->getPlayer();
    ASSERT_NE (player, nullptr);
    source.getPlayStopButton().triggerClick();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return player->isPaused(); }));
    const double pausedAt = player->getPositionSeconds();
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return recordsSilence(); }, 5000));
    EXPECT_TRUE (cue->isRunning());
    EXPECT_EQ (player->getPositionSeconds(), pausedAt);

    source.getPlayStopButton().triggerClick();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return player->isTransportPlaying(); }));
    EXPECT_EQ (waitForSignalAt (0.25f), "");
    EXPECT_GT (player->getPositionSeconds(), pausedAt);
    EXPECT_LT (player->getPositionSeconds(), pausedAt + 2.0);
}
} // namespace
