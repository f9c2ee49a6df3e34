// Moving a player to another point of its file (the audio cue editor's
// waveform click and play marker): the next sample heard is the one at that
// time, held inside the cue's play range, a loop still returns to the in
// point, and a cue without a loop still ends at its end.

#include "cues/AudioCueTestSupport.h"
#include "support/TestHelpers.h"

namespace
{
using AudioCueTestFiles::write;

struct AudioCuePlayerSeek : AudioCueEngineFixture
{
    /** A mono file whose sample i is i / 65536 (one second). */
    std::unique_ptr<AudioCue> rampCue (double in, double out, bool looping)
    {
        const auto file = write (folder.getChildFile ("ramp.wav"), 1, 48000, rate,
                                 [] (int, int i) { return (float) i / 65536.0f; });
        auto cue = makeCue (file);
        cue->setInPoint (in);
        cue->setOutPoint (out);
        cue->setLooping (looping);
        return cue;
    }

    /** The file samples heard in the next blocks (-1 for silence). */
    std::vector<int> heard (int blocks)
    {
        std::vector<int> samples;
        for (int b = 0; b < blocks; ++b)
        {
            const auto& out = render();
            for (int s = 0; s < blockSize; ++s)
            {
                const float v = out.getSample (0, s);
                samples.push_back (v == 0.0f ? -1 : juce::roundToInt (v * 65536.0f));
            }
        }
        return samples;
    }
};

TEST_F (AudioCuePlayerSeek, PlayingGoesOnFromTheSampleMovedToAndALoopReturnsToTheInPoint)
{
    auto cue = rampCue (0.1, 0.2, true); // samples 4800 .. 9599
    ASSERT_TRUE (engine->assignPlayer (cue.get()));
    auto* player = cue->getPlayer();
    player->start();
    heard (2);

    player->seek (0.19); // sample 9120: 480 samples to the loop's end
    EXPECT_NEAR (player->getPositionSeconds(), 0.19, 1.0 / rate);
    const auto samples = heard (4);
    for (int i = 0; i < (int) samples.size(); ++i)
        ASSERT_EQ (samples[(size_t) i], i < 480 ? 9120 + i : 4800 + i - 480) << i;

    // Outside the range: held to its first and last sample.
    player->seek (0.05);
    EXPECT_EQ (heard (1).front(), 4800);
    player->seek (5.0);
    EXPECT_EQ (heard (1).front(), 9599);
}

TEST_F (AudioCuePlayerSeek, APausedPlayerResumesFromTheSampleMovedToAndStillEndsAtItsEnd)
{
    auto cue = rampCue (0.0, 0.5, false); // ends at sample 24000
    ASSERT_TRUE (engine->assignPlayer (cue.get()));
    auto* player = cue->getPlayer();
    player->start();
    heard (1);
    player->pause();

    player->seek (0.49); // sample 23520: 480 samples to the end
    EXPECT_EQ (heard (1).front(), -1); // paused
    player->start();
    const auto samples = heard (3);
    for (int i = 0; i < (int) samples.size(); ++i)
        ASSERT_EQ (samples[(size_t) i], i < 480 ? 23520 + i : -1) << i;
    EXPECT_FALSE (player->isTransportPlaying());

    // Nothing to move without a file, and times that are no number are ignored.
    player->seek (std::nan (""));
    AudioCue empty;
    ASSERT_TRUE (engine->assignPlayer (&empty));
    empty.getPlayer()->seek (0.2);
    EXPECT_EQ (empty.getPlayer()->getPositionSeconds(), 0.0);
}
} // namespace
