// The audio cue: its length and progress from the in and out points, its
// run through the cue list tick, StopOthers, files that cannot be played,
// choosing a file, copies and stored trees.

#include "AudioCueTestSupport.h"
#include "CueTestSupport.h"
#include "cues/CueFactory.h"

namespace
{
using AudioCueTestFiles::write;

/** Collects the log's lines while it lives. */
struct LogCatcher : juce::Logger
{
    // JUCE has a single current logger, so two catchers must not overlap. The destructor sets none
    // rather than restoring an earlier one.
    LogCatcher() { juce::Logger::setCurrentLogger (this); }
    ~LogCatcher() override { juce::Logger::setCurrentLogger (nullptr); }
    void logMessage (const juce::String& message) override { lines.add (message); }
    juce::StringArray lines;
};

struct AudioCues : AudioCueEngineFixture
{
    /** Ten seconds of mono at 8 kHz: sample i is (i + 1) / 2^17. */
    juce::File tenSeconds()
    {
        // 80000 samples at 8000 Hz make the ten seconds. No sample is zero and the largest is
        // about 0.61, so silence in the output can only mean that nothing plays.
        return write (folder.getChildFile ("ten seconds.wav"), 1, 80000, 8000.0,
                      [] (int, int i) { return (float) (i + 1) / 131072.0f; });
    }

    /** Ticks the cue (perform, as the manager's 5 ms pass does) with one
        audio block per tick, until it finishes; returns the ticks taken. */
    int runUntilFinished (AudioCue& cue, int maxTicks, const std::function<void()>& eachTick = {})
    {
        // Counting starts at 1, so a cue that ends on its first perform returns 1.
        for (int tick = 1; tick <= maxTicks; ++tick)
        {
            if (cue.perform (host, *dataModule))
                return tick;
            // Rendering moves the player on by one block; the engine then handles what the audio
            // side has left for it. Without both, the cue would never reach its end.
            render();
            engine->handleAudioThreadEvents();
            // Not called on the tick that finishes the cue, because perform has returned by then.
            if (eachTick)
                eachTick();
        }
        // -1 can't be mistaken for a tick count and fails the callers' comparisons.
        return -1;
    }

    TestCueHost host;
};

TEST_F (AudioCues, InAndOutPointsGiveTheDurationAndTheProgress)
{
    auto cue = makeCue (tenSeconds());
    cue->setInPoint (1.5);
    cue->setOutPoint (4.0);
    cue->start (*dataModule);
    ASSERT_NE (cue->getPlayer(), nullptr);
    // In milliseconds: (4.0 - 1.5) * 1000.
    EXPECT_EQ (cue->getDuration(), 2500);
    EXPECT_DOUBLE_EQ (cue->getEndPosition(), 4.0);

    EXPECT_FALSE (cue->perform (host, *dataModule));
    // Nothing has been rendered yet, so the progress is still at the in point.
    EXPECT_NEAR (cue->getProgress(), 0.0f, 0.01f);

    float lastProgress = 0.0f;
    // The progress is read only while a player exists, so lastProgress keeps the final value from
    // before the player is freed.
    const int ticks = runUntilFinished (*cue, 1000, [&] { if (cue->getPlayer() != nullptr) lastProgress = cue->getProgress(); });
    // One tick renders one block, so 2.5 seconds take 2.5 * rate / blockSize ticks. The margin of
    // 3 allows for partial blocks and for the ticks needed to start and to notice the end.
    EXPECT_NEAR (ticks, 2.5 * rate / blockSize, 3.0);
    EXPECT_NEAR (lastProgress, 1.0f, 0.01f);
    EXPECT_EQ (cue->getPlayer(), nullptr); // freed at the end
}

TEST_F (AudioCues, AnOutPointOfZeroOrBeyondTheFilePlaysToTheFilesEnd)
{
    // 0 stands for no out point, and 20 lies beyond the ten seconds of the file.
    for (const double outPoint : { 0.0, 20.0 })
    {
        SCOPED_TRACE (outPoint);
        auto cue = makeCue (tenSeconds());
        cue->setInPoint (1.5);
        cue->setOutPoint (outPoint);
        cue->start (*dataModule);
        ASSERT_NE (cue->getPlayer(), nullptr);
        EXPECT_DOUBLE_EQ (cue->getEndPosition(), 10.0);
        if (outPoint == 0.0)
        {
            // From the in point to the end of the file: (10 - 1.5) * 1000.
            EXPECT_EQ (cue->getDuration(), 8500);
        }

        const int ticks = runUntilFinished (*cue, 3000);
        EXPECT_NEAR (ticks, 8.5 * rate / blockSize, 3.0);
    }
}

TEST_F (AudioCues, StopOthersStopsEveryOtherPlayerButItsOwn)
{
    const auto file = tenSeconds();
    auto first = makeCue (file), second = makeCue (file);
    first->start (*dataModule);
    EXPECT_FALSE (first->perform (host, *dataModule));
    auto* firstPlayer = first->getPlayer();
    ASSERT_NE (firstPlayer, nullptr);
    EXPECT_TRUE (firstPlayer->isTransportPlaying());

    second->setStopOthers (true);
    second->start (*dataModule);
    // The others are stopped in the cue's first perform, not in start. The cue's own player must
    // be left out, or it would silence itself.
    EXPECT_FALSE (second->perform (host, *dataModule));
    EXPECT_TRUE (second->getPlayer()->isTransportPlaying());
    EXPECT_FALSE (firstPlayer->isTransportPlaying());

    render(); // clears the first player's stopping flag
    // The first cue is not told directly: it finds its player stopped and finishes at its next
    // step.
    EXPECT_TRUE (first->perform (host, *dataModule));
    EXPECT_FALSE (second->perform (host, *dataModule));
}

// A file that cannot be played ends the cue at its first step, with a
// line in the log, and the player is free again.
TEST_F (AudioCues, AFileThatCannotBePlayedEndsTheCueAtOnce)
{
    const auto good = tenSeconds();
    const auto cutShort = folder.getChildFile ("cut.wav");
    ASSERT_TRUE (good.copyFileTo (cutShort));
    {
        juce::MemoryBlock head;
        cutShort.loadFileAsData (head);
        // 30 bytes keep the start of the WAV header but no sample data, as even a plain header
        // takes 44.
        head.setSize (30);
        ASSERT_TRUE (cutShort.replaceWithData (head.getData(), head.getSize()));
    }
    const auto notAudio = folder.getChildFile ("text.wav");
    ASSERT_TRUE (notAudio.replaceWithText ("this is not a sound file"));
    // The content is valid here; only the extension is one that no format claims.
    const auto unknownFormat = folder.getChildFile ("sound.xyz");
    ASSERT_TRUE (good.copyFileTo (unknownFormat));

    for (const auto& file : { folder.getChildFile ("missing.wav"), cutShort, notAudio, unknownFormat })
    {
        SCOPED_TRACE (file.getFileName());
        LogCatcher log;
        auto cue = makeCue (file);
        cue->start (*dataModule);
        EXPECT_TRUE (cue->perform (host, *dataModule));
        EXPECT_EQ (cue->getPlayer(), nullptr);
        // Exactly one line per file: the failure must neither pass in silence nor be logged twice.
        // The line carries the full path, so the user can find the file.
        ASSERT_EQ (log.lines.size(), 1);
        EXPECT_TRUE (log.lines[0].contains (file.getFullPathName()));
    }
}

TEST_F (AudioCues, ChoosingAFileNamesTheCueAndLearnsItsLengthAndChannels)
{
    const auto file = write (folder.getChildFile ("Intro.take 2.wav"), 2, 24000, rate,
                             [] (int, int) { return 0.1f; });
    AudioCue cue;
    cue.setAudioFile (*dataModule, file.getFullPathName());
    // Only the last extension is removed, so the dot inside the name stays.
    EXPECT_EQ (cue.getCueName(), "Intro.take 2");
    EXPECT_EQ (cue.getChannelCount(), 2);
    // 24000 samples at the engine's rate last half a second.
    EXPECT_EQ (cue.getDuration(), 500);
    EXPECT_EQ (cue.getPlayer(), nullptr); // freed again

    cue.setAudioFile (*dataModule, folder.getChildFile ("missing").getFullPathName());
    // A file that can't be opened still names the cue, while the channel count falls back to 1
    // from the 2 of the file before.
    EXPECT_EQ (cue.getCueName(), "missing");
    EXPECT_EQ (cue.getChannelCount(), 1);
}

TEST_F (AudioCues, ACopyAndAStoredTreeKeepEverySetting)
{
    AudioCue cue;
    // No such file is written: copying and storing work on the settings alone and never open the
    // audio.
    cue.setAudioFileName (folder.getChildFile ("a.wav").getFullPathName());
    cue.setInPoint (1.25);
    cue.setOutPoint (3.5);
    cue.setLooping (true);
    cue.setStopOthers (true);
    cue.getLevels().setMasterLevel (0.7);
    cue.getLevels().setChannelLevel (15, 0.3f);

    // createCopy hands over ownership through a plain pointer, so it is wrapped at once.
    std::unique_ptr<Cue> copyAsCue (cue.createCopy());
    auto* copy = dynamic_cast<AudioCue*> (copyAsCue.get());
    ASSERT_NE (copy, nullptr);
    // A copy is a cue of its own and needs its own uid; sharing one would make the two
    // indistinguishable.
    EXPECT_NE (copy->getCueUid(), cue.getCueUid());
    EXPECT_EQ (copy->getAudioFileName(), cue.getAudioFileName());
    EXPECT_DOUBLE_EQ (copy->getInPoint(), 1.25);
    EXPECT_DOUBLE_EQ (copy->getOutPoint(), 3.5);
    EXPECT_TRUE (copy->isLooping());
    EXPECT_TRUE (copy->getStopOthers());
    EXPECT_DOUBLE_EQ (copy->getLevels().getMasterLevel(), 0.7);
    EXPECT_FLOAT_EQ (copy->getLevels().getChannelLevel (15), 0.3f);

    juce::ValueTree tree ("VRCue");
    cue.saveToTree (tree);
    EXPECT_EQ ((int) tree.getProperty ("CueTypeId"), CueFactory::audioCueTypeId);
    const auto levels = tree.getChildWithName ("AudioCueLevels");
    ASSERT_TRUE (levels.isValid());
    // The level is held as a float and stored as a double, so the expected value is 0.3f widened,
    // which differs slightly from 0.3.
    EXPECT_DOUBLE_EQ ((double) levels.getProperty ("ChMaster15"), (double) 0.3f);

    std::unique_ptr<Cue> loaded (CueFactory::createCueOfType (CueFactory::audioCueTypeId));
    auto* reloaded = dynamic_cast<AudioCue*> (loaded.get());
    ASSERT_NE (reloaded, nullptr);
    reloaded->loadFromTree (tree, false);
    // Loading with false takes over the stored uid, so the reloaded cue is the same cue, unlike a
    // copy.
    EXPECT_EQ (reloaded->getCueUid(), cue.getCueUid());
    EXPECT_DOUBLE_EQ (reloaded->getOutPoint(), 3.5);
    EXPECT_DOUBLE_EQ (reloaded->getLevels().getMasterLevel(), 0.7);

    // Missing keys give the defaults; missing levels keep theirs.
    AudioCue bare;
    bare.loadFromTree (juce::ValueTree ("VRCue"), true);
    EXPECT_EQ (bare.getAudioFileName(), "");
    EXPECT_DOUBLE_EQ (bare.getOutPoint(), 0.0);
    EXPECT_FALSE (bare.isLooping());
    EXPECT_DOUBLE_EQ (bare.getLevels().getMasterLevel(), 1.0);
}

// Deleting a cue while it plays stops its player first.
TEST_F (AudioCues, ACueDeletedWhilePlayingStopsItsPlayer)
{
    auto cue = makeCue (tenSeconds());
    cue->start (*dataModule);
    EXPECT_FALSE (cue->perform (host, *dataModule));
    auto* player = cue->getPlayer();
    ASSERT_NE (player, nullptr);
    // The cue must be heard first, or the silence checked at the end would prove nothing.
    EXPECT_NE (render().getSample (0, 10), 0.0f);

    cue.reset();
    // The player outlives its cue, so it must drop its pointer to it and become free for another
    // cue.
    EXPECT_EQ (player->getCue(), nullptr);
    EXPECT_FALSE (player->isBusy());
    // The very next block is already silent at the same sample that sounded before.
    EXPECT_EQ (render().getSample (0, 10), 0.0f);
}
} // namespace
