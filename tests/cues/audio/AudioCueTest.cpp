// The audio cue: its length and progress from the in and out points, its
// run through the cue list tick, StopOthers, files that cannot be played,
// choosing a file, copies and stored trees.

#include "cues/AudioCueTestSupport.h"
#include "cues/CueTestSupport.h"
#include "cues/audio/AudioFadeCue.h"
#include "cues/audio/AudioStopCue.h"
#include "cues/list/CueFactory.h"
#include "support/FifoTrap.h"
#include "support/TestHelpers.h"

namespace
{
using AudioCueTestFiles::write;

/** Collects the log's lines while it lives. */
struct LogCatcher : juce::Logger
{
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
        return write (folder.getChildFile ("ten seconds.wav"), 1, 80000, 8000.0,
                      [] (int, int i) { return (float) (i + 1) / 131072.0f; });
    }

    /** Ticks the cue (perform, as the manager's 5 ms pass does) with one
        audio block per tick, until it finishes; returns the ticks taken. */
    int runUntilFinished (AudioCue& cue, int maxTicks, const std::function<void()>& eachTick = {})
    {
        for (int tick = 1; tick <= maxTicks; ++tick)
        {
            if (cue.perform (host, *dataModule))
                return tick;
            render();
            engine->handleAudioThreadEvents();
            if (eachTick)
                eachTick();
        }
        return -1;
    }

    /** An audio cue on a one-second mono file of 1/32, playing, in parent. */
    AudioCue* addPlaying (CueGroup& parent)
    {
        if (! dcFile.existsAsFile())
            dcFile = write (folder.getChildFile ("dc.wav"), 1, 48000, rate, [] (int, int) { return 1.0f / 32.0f; });
        auto* cue = new AudioCue();
        cue->setAudioFileName (dcFile.getFullPathName());
        parent.insertCue (cue, -1, false);
        cue->start (*dataModule);
        EXPECT_FALSE (cue->perform (host, *dataModule));
        return cue;
    }

    template <typename CueType>
    CueType* addAction (CueGroup& parent, juce::uint32 target)
    {
        auto* cue = new CueType();
        cue->setTargetCue (target);
        parent.insertCue (cue, -1, false);
        return cue;
    }

    TestCueHost host;
    CueList list { *dataModule, &host };
    juce::File dcFile;
};

TEST_F (AudioCues, InAndOutPointsGiveTheDurationAndTheProgress)
{
    auto cue = makeCue (tenSeconds());
    cue->setInPoint (1.5);
    cue->setOutPoint (4.0);
    cue->start (*dataModule);
    ASSERT_NE (cue->getPlayer(), nullptr);
    EXPECT_EQ (cue->getDuration(), 2500);
    EXPECT_DOUBLE_EQ (cue->getEndPosition(), 4.0);

    EXPECT_FALSE (cue->perform (host, *dataModule));
    EXPECT_NEAR (cue->getProgress(), 0.0f, 0.01f);

    float lastProgress = 0.0f;
    const int ticks = runUntilFinished (*cue, 1000, [&] { if (cue->getPlayer() != nullptr) lastProgress = cue->getProgress(); });
    EXPECT_NEAR (ticks, 2.5 * rate / blockSize, 3.0);
    EXPECT_NEAR (lastProgress, 1.0f, 0.01f);
    EXPECT_EQ (cue->getPlayer(), nullptr); // freed at the end
}

TEST_F (AudioCues, AnOutPointOfZeroOrBeyondTheFilePlaysToTheFilesEnd)
{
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
    EXPECT_FALSE (second->perform (host, *dataModule));
    EXPECT_TRUE (second->getPlayer()->isTransportPlaying());
    EXPECT_FALSE (firstPlayer->isTransportPlaying());

    render(); // clears the first player's stopping flag
    EXPECT_TRUE (first->perform (host, *dataModule));
    EXPECT_FALSE (second->perform (host, *dataModule));
}

// The engine's timer wakes the message thread only while a cue plays: not
// before the first, and no longer once the last has ended.
TEST_F (AudioCues, TheEngineTimerRunsOnlyWhileACuePlays)
{
    EXPECT_FALSE (engine->isHandingOverEvents());

    for (int round = 0; round < 2; ++round)
    {
        auto* cue = addPlaying (list);
        EXPECT_TRUE (engine->isHandingOverEvents()) << "round " << round;
        ASSERT_GT (runUntilFinished (*cue, 1000), 0) << "round " << round;
        EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! engine->isHandingOverEvents(); }, 5000))
            << "waited for the engine's timer to stop after the cue ended, round " << round;
    }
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
        head.setSize (30);
        ASSERT_TRUE (cutShort.replaceWithData (head.getData(), head.getSize()));
    }
    const auto notAudio = folder.getChildFile ("text.wav");
    ASSERT_TRUE (notAudio.replaceWithText ("this is not a sound file"));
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
    EXPECT_EQ (cue.getCueName(), "Intro.take 2");
    EXPECT_EQ (cue.getChannelCount(), 2);
    EXPECT_EQ (cue.getDuration(), 500);
    EXPECT_EQ (cue.getPlayer(), nullptr); // freed again

    cue.setAudioFile (*dataModule, folder.getChildFile ("missing").getFullPathName());
    EXPECT_EQ (cue.getCueName(), "missing");
    EXPECT_EQ (cue.getChannelCount(), 1);
}

// A FIFO chosen as the audio file is no audio file: the cue takes its name
// and plays nothing, without waiting for a writer (the player's open of it
// waited for good).
TEST_F (AudioCues, AFifoAsTheAudioFileIsOpenedWithoutWaiting)
{
    const FifoTrap fifo (folder.getChildFile ("Live Feed.wav"));
    ASSERT_TRUE (fifo.isMade());

    AudioCue cue;
    const auto chosen = fifo.read ([&] {
        cue.setAudioFile (*dataModule, fifo.getFile().getFullPathName());
        return juce::Result::ok();
    });
    ASSERT_TRUE (chosen.has_value()) << "choosing the file waited on the FIFO";
    EXPECT_EQ (cue.getCueName(), "Live Feed");
    EXPECT_EQ (cue.getChannelCount(), 1);
}

TEST_F (AudioCues, ACopyAndAStoredTreeKeepEverySetting)
{
    AudioCue cue;
    cue.setAudioFileName (folder.getChildFile ("a.wav").getFullPathName());
    cue.setInPoint (1.25);
    cue.setOutPoint (3.5);
    cue.setLooping (true);
    cue.setStopOthers (true);
    cue.getLevels().setMasterLevel (0.7);
    cue.getLevels().setChannelLevel (15, 0.3f);

    std::unique_ptr<Cue> copyAsCue (cue.createCopy());
    auto* copy = dynamic_cast<AudioCue*> (copyAsCue.get());
    ASSERT_NE (copy, nullptr);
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
    EXPECT_DOUBLE_EQ ((double) levels.getProperty ("ChMaster15"), (double) 0.3f);

    std::unique_ptr<Cue> loaded (CueFactory::createCueOfType (CueFactory::audioCueTypeId));
    auto* reloaded = dynamic_cast<AudioCue*> (loaded.get());
    ASSERT_NE (reloaded, nullptr);
    reloaded->loadFromTree (tree, false);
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
    EXPECT_NE (render().getSample (0, 10), 0.0f);

    cue.reset();
    EXPECT_EQ (player->getCue(), nullptr);
    EXPECT_FALSE (player->isBusy());
    EXPECT_EQ (render().getSample (0, 10), 0.0f);
}

TEST_F (AudioCues, AStopCueOnAGroupStopsTheAudioCuesOfItsSubGroupsToo)
{
    auto* group = new CueGroup();
    list.insertCue (group, -1, false);
    auto* subGroup = new CueGroup();
    group->insertCue (subGroup, -1, false);
    auto* inGroup = addPlaying (*group);
    auto* inSubGroup = addPlaying (*subGroup);
    auto* outside = addPlaying (list);

    auto* stop = addAction<AudioStopCue> (list, group->getCueUid());
    EXPECT_TRUE (stop->perform (host, *dataModule));
    EXPECT_FALSE (inGroup->getPlayer()->isTransportPlaying());
    EXPECT_FALSE (inSubGroup->getPlayer()->isTransportPlaying());
    EXPECT_TRUE (outside->getPlayer()->isTransportPlaying());

    render();
    EXPECT_TRUE (inGroup->perform (host, *dataModule));
    EXPECT_TRUE (inSubGroup->perform (host, *dataModule));
    EXPECT_FALSE (outside->perform (host, *dataModule));

    // A single audio cue by its id; an id that names nothing does nothing.
    addAction<AudioStopCue> (list, 12345)->perform (host, *dataModule);
    EXPECT_TRUE (outside->getPlayer()->isTransportPlaying());
    auto* stopOne = addAction<AudioStopCue> (list, outside->getCueUid());
    stopOne->updateDefaultName();
    EXPECT_EQ (stopOne->getDefaultName(), "Stop " + outside->getDisplayName());
    stopOne->perform (host, *dataModule);
    EXPECT_FALSE (outside->getPlayer()->isTransportPlaying());
}

// Fades down then up, each over its own time; a fade time that is not a
// multiple of 5 ms never takes the gain past its target.
TEST_F (AudioCues, FadeCuesFadeOverTheirOwnTimeAndNeverOvershoot)
{
    auto* cue = addPlaying (list);
    const float dc = 1.0f / 32.0f;

    auto* down = addAction<AudioFadeCue> (list, cue->getCueUid());
    down->setDuration (100);
    down->getLevels().setMasterLevel (0.5);
    auto* up = addAction<AudioFadeCue> (list, cue->getCueUid());
    up->setDuration (12);
    up->getLevels().setMasterLevel (1.0);

    down->start (*dataModule);
    for (int tick = 1; tick <= 10; ++tick)
        EXPECT_FALSE (down->perform (host, *dataModule));
    EXPECT_NEAR (render().getSample (0, 0), dc * 0.75f, 1.0e-6f); // half way
    int ticks = 10;
    while (! down->perform (host, *dataModule))
        ++ticks;
    EXPECT_EQ (ticks, 20);
    EXPECT_NEAR (render().getSample (0, 0), dc * 0.5f, 1.0e-6f);
    engine->handleAudioThreadEvents();
    EXPECT_EQ (cue->getPlayer()->getCurrentLevels(), &down->getLevels());

    up->start (*dataModule);
    ticks = 0;
    while (! up->perform (host, *dataModule))
    {
        ++ticks;
        EXPECT_LE (render().getSample (0, 0), dc + 1.0e-6f) << "tick " << ticks;
    }
    EXPECT_EQ (ticks, 3); // 5, 10 and 15 ms: 15 / 12 is held to the target
    EXPECT_NEAR (render().getSample (0, 0), dc, 1.0e-6f);
    EXPECT_FALSE (cue->perform (host, *dataModule)); // still playing
}

TEST_F (AudioCues, AFadeOfZeroTimeSwitchesAtOnceAndKeepsTheCuePlayingEvenWithFadeAndStop)
{
    auto* cue = addPlaying (list);
    auto* fade = addAction<AudioFadeCue> (list, cue->getCueUid());
    fade->setFadeAndStop (true);
    fade->getLevels().setMasterLevel (0.25);
    fade->start (*dataModule);
    EXPECT_TRUE (fade->perform (host, *dataModule));
    EXPECT_NEAR (render().getSample (3, 0), 0.25f / 32.0f, 1.0e-6f);
    EXPECT_TRUE (cue->getPlayer()->isTransportPlaying());

    // With a fade time, FadeAndStop stops it at the end.
    auto* fadeOut = addAction<AudioFadeCue> (list, cue->getCueUid());
    fadeOut->setDuration (10);
    fadeOut->setFadeAndStop (true);
    fadeOut->start (*dataModule);
    EXPECT_FALSE (fadeOut->perform (host, *dataModule));
    EXPECT_FALSE (fadeOut->perform (host, *dataModule));
    EXPECT_TRUE (fadeOut->perform (host, *dataModule));
    EXPECT_FALSE (cue->getPlayer()->isTransportPlaying());
}

// A fade cue deleted while its levels are the player's current ones takes
// them away: the player goes silent rather than reading freed levels.
TEST_F (AudioCues, DeletingAFadeCueTakesItsLevelsAwayFromThePlayer)
{
    auto* cue = addPlaying (list);
    auto* fade = addAction<AudioFadeCue> (list, cue->getCueUid());
    fade->start (*dataModule);
    EXPECT_TRUE (fade->perform (host, *dataModule));
    render();
    engine->handleAudioThreadEvents();
    ASSERT_EQ (cue->getPlayer()->getCurrentLevels(), &fade->getLevels());

    list.removeCue (fade, true);
    EXPECT_EQ (cue->getPlayer()->getCurrentLevels(), nullptr);
    EXPECT_EQ (render().getSample (0, 0), 0.0f);
}
} // namespace
