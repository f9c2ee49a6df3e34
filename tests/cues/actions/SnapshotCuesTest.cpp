// Plug-in snapshot cues on a hosted test plug-in (its "Gain" parameter and
// state chunk) and tempo cues on the engine's graph player, fired in a cue
// list and ticked step by step as the cue list manager would.
#include "cues/CueTestSupport.h"
#include "cues/actions/PluginSnapshotCue.h"
#include "cues/actions/TempoChangeCue.h"
#include "engine/AudioCore.h"
#include "cues/list/CueIds.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/player/GraphProcessor.h"
#include "library/plugins/PluginManager.h"
#include "engine/hosting/PluginSnapshot.h"
#include "engine/hosting/PluginSnapshotList.h"
#include "plugins/TestPlugins.h"

namespace
{
// Hosts the test plug-in in a container registered with the host under processor id 5, once for
// each plug-in format passed in as the parameter. Tests store snapshots through the container's
// parameters, point a cue at one of them and tick the list, then read the gain back from the
// plug-in itself.
class PluginSnapshotCues : public CueListFixture, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        PluginFormatList::addFormatsTo (formats);
        juce::String error;
        auto instance = TestPlugins::create (formats, GetParam(), "VelarionTestGain", 48000.0, 240, error);
        ASSERT_NE (instance, nullptr) << error;
        slot = std::make_unique<PluginContainer> (std::move (instance), nullptr);
        slot->prepareToPlay (48000.0, 240);
        slot->setProcessorId (5);
        host.plugins[5] = slot.get();

        // The index is looked up by name, so the tests do not depend on where a format places the
        // parameter. If no name matches, gainIndex stays -1 and the assertion below stops the test
        // before its body runs.
        for (int i = 0; i < slot->getNumParameters(); ++i)
            if (slot->getParameterName (i) == "Gain")
                gainIndex = i;
        ASSERT_GE (gainIndex, 0);
    }

    float gain() { return slot->getParameter (gainIndex); }
    void setGain (float value) { slot->setParameter (gainIndex, value); }

    // The snapshot captures the plug-in as it is now, so the gain is set first and stays at that
    // value afterwards. A test that needs a distance to fade over must move the gain away again.
    PluginSnapshot* snapshotAt (float value, const juce::String& name)
    {
        setGain (value);
        return slot->getSnapshotList().addNewSnapshot (name);
    }

    // The cue goes to the list, and no test deletes the returned pointer. The fade is in
    // milliseconds.
    PluginSnapshotCue* addCue (PluginSnapshot* snapshot, juce::int64 fade)
    {
        auto* cue = new PluginSnapshotCue();
        list.insertCue (cue, -1, false);
        cue->setTargetProcessor (slot.get(), false);
        cue->setSnapshot (snapshot, false);
        cue->setDuration (fade);
        return cue;
    }

    juce::AudioPluginFormatManager formats;
    std::unique_ptr<PluginContainer> slot;
    int gainIndex = -1;
};
} // namespace

TEST_P (PluginSnapshotCues, AFadeMovesInEqualStepsThenRecallsWithTheChunk)
{
    auto* half = snapshotAt (0.5f, "Half");
    setGain (1.0f);
    auto* cue = addCue (half, 100);
    EXPECT_EQ (cue->getDefaultName(), "Recall Half on " + slot->getName());

    list.fireCue (cue, false);
    // 100 ms at 5 ms a tick is 20 steps, and 0.5 / 20 = 0.025 each: 0.975 after the first, 0.5
    // after the twentieth. The cue must still be running then, because the recall takes an action
    // call of its own.
    for (int step = 1; step <= 20; ++step)
    {
        tickList();
        EXPECT_NEAR (gain(), 1.0f - 0.025f * (float) step, 1.0e-4f) << step;
        EXPECT_TRUE (cue->isRunningFlagSet()) << step;
        EXPECT_EQ (slot->getActiveFadeCue(), cue);
    }
    tickList(); // the 21st action call recalls with the chunk and finishes
    EXPECT_TRUE (cue->isActionFinished());
    EXPECT_FLOAT_EQ (gain(), 0.5f);
    EXPECT_EQ (slot->getActiveFadeCue(), nullptr);
    EXPECT_EQ (slot->getSnapshotList().getCurrentSnapshot(), half);
}

TEST_P (PluginSnapshotCues, ShortFadesAndNoFadeLandOnTheStoredValue)
{
    auto* quiet = snapshotAt (0.25f, "Quiet");
    // No fade, one shorter than a 5 ms tick, and one that is not a whole number of ticks.
    for (juce::int64 fade : { 0, 3, 7 })
    {
        setGain (1.0f);
        auto* cue = addCue (quiet, fade);
        // Without the chunk, only the stored parameter values can bring the gain to 0.25.
        cue->loadChunks = false;
        list.fireCue (cue, false);
        // The limit of ten ticks makes a cue that never finishes fail the check below instead of
        // looping for ever.
        for (int tick = 0; tick < 10 && cue->isRunningFlagSet(); ++tick)
        {
            tickList();
            // The gain falls from 1.0, so a value under 0.25 would be an overshoot.
            EXPECT_GE (gain(), 0.25f - 1.0e-5f) << fade;
        }
        EXPECT_FALSE (cue->isRunningFlagSet()) << fade;
        EXPECT_NEAR (gain(), 0.25f, 1.0e-5f) << fade;
    }
}

TEST_P (PluginSnapshotCues, AFilteredParameterIsNeitherFadedNorRecalled)
{
    auto* half = snapshotAt (0.5f, "Half");
    setGain (1.0f);
    for (juce::int64 fade : { 0, 50 })
    {
        auto* cue = addCue (half, fade);
        // An entry of 1 under a parameter's index excludes it. Both durations are tried because
        // the fade and the recall must each respect the filter.
        cue->parameterFilter.set (gainIndex, 1);
        EXPECT_GT (run (cue), 0);
        EXPECT_FLOAT_EQ (gain(), 1.0f) << fade;
    }
}

TEST_P (PluginSnapshotCues, RecallingAnotherSnapshotEndsTheFadeWithoutItsRecall)
{
    auto* half = snapshotAt (0.5f, "Half");
    snapshotAt (0.8f, "Loud");
    setGain (1.0f);
    auto* cue = addCue (half, 100);

    list.fireCue (cue, false);
    // Five of the twenty steps bring the gain to 0.875, so the other recall arrives in mid-fade.
    tickList (5);
    auto& snapshots = slot->getSnapshotList();
    for (int i = 0; i < snapshots.getNumSnapshots(); ++i)
        if (snapshots.getSnapshot (i)->name == "Loud")
            snapshots.recallSnapshot (i);
    tickList (2);
    EXPECT_FALSE (cue->isRunningFlagSet());
    // Had the cue gone on fading or made its own final recall, the gain would have left 0.8
    // towards 0.5.
    EXPECT_FLOAT_EQ (gain(), 0.8f);
}

TEST_P (PluginSnapshotCues, AMissingSnapshotAnIsolatedSlotOrAChainChangeNothing)
{
    auto* half = snapshotAt (0.5f, "Half");
    setGain (1.0f);

    auto* gone = addCue (half, 0);
    juce::ValueTree tree (CueIds::VRCue);
    gone->saveToTree (tree);
    // Only one snapshot exists, so its id plus one matches none.
    tree.setProperty ("SnapshotId", (juce::int64) half->uId + 1, nullptr);
    gone->loadFromTree (tree, false);
    EXPECT_EQ (run (gone), 1);

    auto* isolated = addCue (half, 0);
    slot->setIsolated (true, false);
    EXPECT_EQ (run (isolated), 1);
    // The next case uses the same slot, so isolation must be lifted or it would hide the result of
    // the chain lookup.
    slot->setIsolated (false, false);

    // The same id on a chain only: plug-in snapshots are never looked for there.
    host.plugins.clear();
    host.chains[5] = slot.get();
    auto* onChain = addCue (half, 0);
    EXPECT_EQ (run (onChain), 1);
    // One check covers all three cues: a recall by any of them would have left the gain at 0.5.
    EXPECT_FLOAT_EQ (gain(), 1.0f);
}

TEST_P (PluginSnapshotCues, TheFilterAndSettingsSurviveATree)
{
    auto* half = snapshotAt (0.5f, "Half");
    auto* cue = addCue (half, 40);
    cue->loadChunks = false;
    cue->parameterFilter.set (3, 1);
    // An explicit 0 has to survive as an entry too, hence the expected size of 2.
    cue->parameterFilter.set (4, 0);

    std::unique_ptr<PluginSnapshotCue> copy (dynamic_cast<PluginSnapshotCue*> (cue->createCopy()));
    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (copy->getSnapshotId(), half->uId);
    // The copy carries the snapshot's id but no pointer to it.
    EXPECT_EQ (copy->getSnapshot(), nullptr);
    EXPECT_FALSE (copy->loadChunks);
    EXPECT_EQ (copy->parameterFilter.size(), 2);
    EXPECT_EQ (copy->parameterFilter[3], 1);
    EXPECT_EQ (copy->parameterFilter[4], 0);
    EXPECT_EQ (copy->getCueName(), "Plugin Snapshot Action");
}

// The format's name becomes the suffix of each test's name, so a failure shows which format it
// belongs to.
INSTANTIATE_TEST_SUITE_P (Formats, PluginSnapshotCues,
                          ::testing::Values ((int) PluginFormatList::vstIndex, (int) PluginFormatList::vst3Index),
                          [] (const auto& info) { return PluginFormatList::getFormatName (info.param).toStdString(); });

//==============================================================================
namespace
{
// Members are built in the order declared: the list needs the data module and the host, and the
// player is a reference into the module's audio core.
struct TempoCues : ::testing::Test
{
    DataModule::Ptr dataModule { new DataModule (std::make_unique<PluginManager>()) };
    TestCueHost host;
    CueList list { *dataModule, &host };
    GraphProcessor& player = dataModule->getAudioCore()->getGraphProcessor();

    // 3/8 differs from the 4/4 the tests start with, so a change of time signature is visible.
    TempoChangeCue* addCue (float tempo, juce::int64 fade)
    {
        auto* cue = new TempoChangeCue();
        cue->tempo = tempo;
        cue->timeSigUpper = 3;
        cue->timeSigLower = 8;
        cue->setDuration (fade);
        list.insertCue (cue, -1, false);
        return cue;
    }
};
} // namespace

TEST_F (TempoCues, ARampMovesTheTempoInEqualStepsAndLandsOnIt)
{
    player.setTempoAndTimeSignature (4, 4, 100.0);
    auto* cue = addCue (120.0f, 1000);
    list.fireCue (cue, false);

    // 1000 ms is 200 ticks, and 20 / 200 = 0.1 a step: 100.1 after the first, 120 after the last.
    for (int step = 1; step <= 200; ++step)
    {
        list.timerTick();
        ASSERT_NEAR (player.getTempo(), 100.0 + 0.1 * step, 1.0e-3) << step;
    }
    EXPECT_EQ (player.getTimeSigNumerator(), 3);
    EXPECT_EQ (player.getTimeSigDenominator(), 8);
    // Compared exactly, unlike the steps, so no rounding error may remain at the end of the ramp.
    EXPECT_EQ (player.getTempo(), 120.0);
    list.timerTick(); // the 201st action call only finishes
    EXPECT_TRUE (cue->isActionFinished());
    EXPECT_EQ (player.getTempo(), 120.0);
}

TEST_F (TempoCues, ShortFadesNeitherDivideByZeroNorOvershoot)
{
    // 1 and 4 are shorter than one 5 ms tick, so a whole-number step count would be 0; 7 and 13
    // are not multiples of a tick.
    for (juce::int64 fade : { 0, 1, 4, 7, 13 })
    {
        // The previous round ended at 90, which would leave the next cue nothing to change.
        player.setTempoAndTimeSignature (4, 4, 100.0);
        auto* cue = addCue (90.0f, fade);
        list.fireCue (cue, false);
        for (int tick = 0; tick < 10 && cue->isRunningFlagSet(); ++tick)
        {
            list.timerTick();
            EXPECT_GE (player.getTempo(), 90.0) << fade;
            EXPECT_LE (player.getTempo(), 100.0) << fade;
        }
        EXPECT_FALSE (cue->isRunningFlagSet()) << fade;
        EXPECT_EQ (player.getTempo(), 90.0) << fade;
    }
}

TEST_F (TempoCues, ATempoOfZeroChangesNothingEvenOverAFade)
{
    for (juce::int64 fade : { 0, 50 })
    {
        player.setTempoAndTimeSignature (4, 4, 100.0);
        auto* cue = addCue (0.0f, fade);
        list.fireCue (cue, false);
        list.timerTick();
        list.timerTick();
        // A 50 ms fade towards 0 would take 10 off per tick and stand at 80 by now.
        EXPECT_EQ (player.getTempo(), 100.0) << fade;
    }
}

TEST_F (TempoCues, MissingKeysKeepTheCuesValues)
{
    TempoChangeCue cue;
    EXPECT_EQ (cue.getCueName(), "Tempo Change Action");
    cue.tempo = 99.0f;
    cue.timeSigUpper = 7;
    juce::ValueTree tree (CueIds::VRCue);
    // The only key present; the tempo and the upper figure must keep the values set above.
    tree.setProperty ("TimeSigLower", 16, nullptr);
    cue.loadFromTree (tree, false);
    EXPECT_EQ (cue.tempo, 99.0f);
    EXPECT_EQ (cue.timeSigUpper, 7);
    EXPECT_EQ (cue.timeSigLower, 16);
}
