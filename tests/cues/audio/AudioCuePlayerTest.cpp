// The audio-cue engine and its players, rendered block by block without a
// device: levels to outputs, file layouts and formats, loops, ends,
// crossfades, the pool's limit, stopping, and reading ahead off the audio
// thread.

#include "cues/AudioCueTestSupport.h"
#include "cues/CueTestSupport.h"
#include "support/TestHelpers.h"
#include <cmath>

namespace
{
using AudioCueTestFiles::write;

struct AudioCuePlayers : AudioCueEngineFixture
{
    /** The cue gets a player, which loads and starts it. */
    AudioCuePlayer* play (AudioCue& cue)
    {
        if (! engine->assignPlayer (&cue))
            return nullptr;
        auto* player = cue.getPlayer();
        player->start();
        return player;
    }

    juce::File dcFile (const juce::String& name, int channels, double fileRate = rate, int frames = 48000)
    {
        return write (folder.getChildFile (name), channels, frames, fileRate,
                      [] (int c, int) { return (float) (c + 1) / 32.0f; }, 24);
    }
};

TEST_F (AudioCuePlayers, AStereoFileFeedsEvenAndOddOutputsWithItsLevels)
{
    const auto file = write (folder.getChildFile ("stereo.wav"), 2, 48000, rate,
                             [] (int c, int) { return c == 0 ? 0.25f : -0.5f; });
    auto cue = makeCue (file);
    cue->getLevels().setMasterLevel (0.5);
    cue->getLevels().setChannelLevel (3, 0.0f);
    ASSERT_NE (play (*cue), nullptr);

    const auto& out = render();
    for (int i = 0; i < 16; ++i)
    {
        const float expected = i == 3 ? 0.0f : (i % 2 == 0 ? 0.125f : -0.25f);
        EXPECT_FLOAT_EQ (out.getSample (i, 0), expected) << "output " << i;
        EXPECT_FLOAT_EQ (out.getSample (i, blockSize - 1), expected) << "output " << i;
    }
}

// Every layout and format: output i carries file channel i mod n.  A
// rate other than the device's goes through the resampler, which must fill
// every channel (not only the first eight) and leave nothing stale.
TEST_F (AudioCuePlayers, EveryLayoutAndFormatReachesEveryOutput)
{
    struct Case { const char* name; int channels; double fileRate; float tolerance; };
    const Case cases[] = {
        { "mono.wav", 1, 48000.0, 1.0e-6f },        { "stereo.aiff", 2, 48000.0, 1.0e-6f },
        { "ten.wav", 10, 48000.0, 1.0e-6f },        { "ten44.wav", 10, 44100.0, 2.0e-3f },
        { "stereo96.flac", 2, 96000.0, 2.0e-3f },   { "stereo.flac", 2, 48000.0, 1.0e-6f },
        { "stereo.ogg", 2, 48000.0, 2.0e-2f },      { "twelve22.wav", 12, 22050.0, 2.0e-3f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = dcFile (c.name, c.channels, c.fileRate);
        ASSERT_TRUE (file.existsAsFile());
        auto cue = makeCue (file);
        auto* player = play (*cue);
        ASSERT_NE (player, nullptr);
        EXPECT_EQ (player->getFileChannels(), c.channels);

        for (int block = 0; block < 8; ++block)
            render(); // past the resampler's and the codec's start

        const auto& out = render();
        for (int i = 0; i < 16; ++i)
        {
            const float expected = (float) (i % c.channels + 1) / 32.0f;
            for (int s = 0; s < blockSize; s += 37)
                ASSERT_NEAR (out.getSample (i, s), expected, c.tolerance) << "output " << i << " sample " << s;
        }
        player->stop (true);
    }
}

TEST_F (AudioCuePlayers, ALoopPlaysFromInToOutPointAgainAndAgainWithoutAGap)
{
    const auto file = write (folder.getChildFile ("ramp.wav"), 1, 48000, rate,
                             [] (int, int i) { return (float) i / 65536.0f; });
    auto cue = makeCue (file);
    cue->setInPoint (0.1);
    cue->setOutPoint (0.2);
    cue->setLooping (true);
    auto* player = play (*cue);
    ASSERT_NE (player, nullptr);

    // 4800 .. 9599, then from 4800 again: 2.5 loops.
    int expected = 4800;
    for (int block = 0; block < 12000 / blockSize; ++block)
    {
        const auto& out = render();
        for (int s = 0; s < blockSize; ++s)
        {
            ASSERT_FLOAT_EQ (out.getSample (0, s), (float) expected / 65536.0f) << "block " << block << " sample " << s;
            if (++expected == 9600)
                expected = 4800;
        }
    }
    EXPECT_TRUE (player->isTransportPlaying());
}

// A file whose samples count up shows what is heard: an out point inside a
// block ends the cue there, at the file's rate and through the resampler,
// and nothing after it is ever heard.
TEST_F (AudioCuePlayers, AnOutPointInsideABlockEndsTheCueThere)
{
    struct Case { const char* name; double fileRate; };
    for (const auto c : { Case { "ramp.wav", rate }, Case { "ramp96.wav", 96000.0 } })
    {
        SCOPED_TRACE (c.name);
        const auto file = write (folder.getChildFile (c.name), 1, (int) c.fileRate, c.fileRate,
                                 [] (int, int i) { return (float) (i + 1) / 131072.0f; });
        auto cue = makeCue (file);
        cue->setInPoint (0.1);
        cue->setOutPoint (0.2); // 4800 samples at 48 kHz: 18.75 blocks
        auto* player = play (*cue);
        ASSERT_NE (player, nullptr);

        const float atOutPoint = (float) (0.2 * c.fileRate) / 131072.0f; // the last sample before it
        float loudest = 0.0f;
        int heard = 0, blocks = 0;
        while (player->isBusy() && blocks++ < 1000)
        {
            const auto& out = render();
            for (int s = 0; s < blockSize; ++s)
            {
                loudest = juce::jmax (loudest, out.getSample (0, s));
                heard += out.getSample (0, s) != 0.0f ? 1 : 0;
            }
        }

        EXPECT_LE (loudest, atOutPoint * 1.0001f);
        EXPECT_GT (loudest, atOutPoint * 0.99f);
        // The resampler's interpolation rings on for a few samples, all of
        // them below the last one before the out point.
        EXPECT_NEAR (heard, 4800, c.fileRate == rate ? 0 : 16);
        EXPECT_LT (blocks, 25);
        player->stop (true);
    }
}

TEST_F (AudioCuePlayers, TheEndStopsThePlayerAndFreesIt)
{
    const auto file = write (folder.getChildFile ("ramp.wav"), 1, 48000, rate,
                             [] (int, int i) { return (float) (i + 1) / 65536.0f; });
    auto cue = makeCue (file);
    cue->setInPoint (0.5);
    auto* player = play (*cue);
    ASSERT_NE (player, nullptr);

    int heard = 0, blocks = 0;
    while (player->isBusy() && blocks++ < 1000)
    {
        const auto& out = render();
        for (int s = 0; s < blockSize; ++s)
            heard += out.getSample (0, s) != 0.0f ? 1 : 0;
    }
    EXPECT_EQ (heard, 24000); // exactly from 0.5 s to the end

    engine->handleAudioThreadEvents();
    EXPECT_EQ (cue->getPlayer(), nullptr);
    EXPECT_EQ (player->getCue(), nullptr);
    EXPECT_FALSE (player->isLoaded());
}

TEST_F (AudioCuePlayers, ACrossfadeMixesBothLevelSetsAndNeverOvershoots)
{
    auto cue = makeCue (dcFile ("dc.wav", 1));
    for (int i = 0; i < 16; ++i)
        cue->getLevels().setChannelLevel (i, 0.2f);
    auto* player = play (*cue);
    ASSERT_NE (player, nullptr);

    AudioCueLevelMatrix target; // 1.0 everywhere
    player->setFadeLevels (&target);
    const float dc = 1.0f / 32.0f;

    struct Step { float position, gain; };
    for (const auto step : { Step { 0.0f, 0.2f }, Step { 0.25f, 0.4f }, Step { 0.5f, 0.6f },
                             Step { 1.3f, 1.0f }, Step { -0.5f, 0.2f } })
    {
        player->setCrossfadePosition (step.position);
        EXPECT_NEAR (render().getSample (5, 10), dc * step.gain, 1.0e-6f) << "position " << step.position;
    }

    player->setCrossfadePosition (1.02f); // a fade time that is not a multiple of 5 ms
    EXPECT_NEAR (render().getSample (0, 0), dc, 1.0e-6f);
    engine->handleAudioThreadEvents();
    EXPECT_EQ (player->getCurrentLevels(), &target);
    EXPECT_EQ (player->getFadeLevels(), nullptr);

    // Levels that go away while playing are not used any more.
    player->forgetLevels (&target);
    EXPECT_EQ (render().getSample (0, 0), 0.0f);
}

TEST_F (AudioCuePlayers, ThePoolGrowsTo64PlayersAndNoFurther)
{
    const auto file = dcFile ("dc.wav", 1);
    std::vector<std::unique_ptr<AudioCue>> cues;
    EXPECT_EQ (engine->getNumPlayers(), 16);

    for (int i = 0; i < 64; ++i)
    {
        cues.push_back (makeCue (file));
        ASSERT_NE (play (*cues.back()), nullptr) << "cue " << i;
    }
    EXPECT_EQ (engine->getNumPlayers(), 64);

    auto extra = makeCue (file);
    EXPECT_FALSE (engine->assignPlayer (extra.get()));
    EXPECT_EQ (extra->getPlayer(), nullptr);

    // All 64 add up in the output.
    EXPECT_NEAR (render().getSample (0, 0), 64.0f / 32.0f, 1.0e-4f);

    // A cue that gets no player ends at its first step.
    TestCueHost host;
    extra->start (*dataModule);
    EXPECT_TRUE (extra->perform (host, *dataModule));
}

TEST_F (AudioCuePlayers, StopAllStopsPlayingAndPausedPlayersAtOnceWithoutADevice)
{
    const auto file = dcFile ("dc.wav", 1);
    auto playing = makeCue (file), paused = makeCue (file);
    auto* p1 = play (*playing);
    auto* p2 = play (*paused);
    ASSERT_TRUE (p1 != nullptr && p2 != nullptr);
    p2->pause();
    EXPECT_TRUE (p2->isBusy());

    // No block is rendered: a stop must not wait for one (the framework's
    // transport would wait a whole second for it).
    const auto before = juce::Time::getMillisecondCounterHiRes();
    engine->stopAllPlayers();
    p1->stop (true);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - before, 800.0);

    EXPECT_FALSE (p1->isTransportPlaying());
    EXPECT_FALSE (p2->isTransportPlaying());
    EXPECT_FALSE (p2->isPaused());
    EXPECT_EQ (render().getSample (0, 0), 0.0f); // the block that clears stopping adds nothing
    EXPECT_FALSE (p2->isBusy());
}

// The file is read on the streaming thread only: with that thread held,
// the audio thread plays what was read before and then silence, counted as
// underruns, and never reads the file itself; once the thread runs again,
// the sound comes back.
TEST_F (AudioCuePlayers, TheAudioThreadNeverReadsTheFile)
{
    const auto file = dcFile ("long.wav", 2, rate, 48000 * 4);
    auto cue = makeCue (file);
    engine->getStreamingThread().stopThread (2000);
    auto* player = play (*cue);
    ASSERT_NE (player, nullptr);

    int silentBlocks = 0;
    for (int block = 0; block < 2 * 48000 / blockSize; ++block)
        silentBlocks += render().getMagnitude (0, 0, blockSize) == 0.0f ? 1 : 0;
    EXPECT_GT (silentBlocks, 0);
    EXPECT_GT (player->getUnderruns(), 0);
    EXPECT_TRUE (player->isTransportPlaying());

    engine->getStreamingThread().startThread();
    const auto soundIsBack = [&] { return render().getSample (0, blockSize - 1) != 0.0f; };
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil (soundIsBack, 5000));
}
} // namespace
