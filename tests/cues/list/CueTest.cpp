/*
 * Runs single cues by hand, without a list's timer, and checks their timing, names, saved form,
 * copies and target lookup. A cue is started once and then ticked: each tick counts 5 ms of
 * pre-wait, performs the action, counts post-wait or clears the running flag, in that order of
 * phases. Saving writes the cue to a ValueTree, and the flag given on loading decides whether it
 * keeps the stored id or draws a new one. A plug-in cue stores only an id and looks up the
 * processor when it starts, through the host of the list that holds it.
 */
#include "cues/CueTestSupport.h"
#include "cues/list/CueIds.h"
#include "engine/ids/ProjectIds.h"
#include "cues/actions/PluginCueAction.h"
#include "engine/support/ProcessorTestSupport.h"

namespace
{
struct CueModel : ::testing::Test
{
    DataModule::Ptr dataModule = DataModule::createWithoutAudioCore();
    TestCueHost host;

    // Fires the cue and ticks it until it stops running; returns the tick
    // (1-based) in which perform was first called and the tick that ended it.
    std::pair<int, int> runToEnd (StepCue& cue)
    {
        // Without start the running flag is not set and the first tick would already count as the
        // end.
        cue.start (*dataModule);
        int firstPerform = 0;
        // The limit keeps a cue that never ends from hanging the test. It then comes back with -1
        // as the end tick.
        for (int tick = 1; tick < 10000; ++tick)
        {
            cue.tick (host, *dataModule);
            if (firstPerform == 0 && cue.performs > 0)
                firstPerform = tick;
            // Tested after the tick, so the tick that clears the flag is counted as well.
            if (! cue.isRunningFlagSet())
                return { firstPerform, tick };
        }
        return { firstPerform, -1 };
    }
};
} // namespace

TEST_F (CueModel, TicksCountPreWaitActionAndPostWaitIn5msSteps)
{
    struct Case
    {
        juce::int64 preWait, postWait;
        // calls is k in the formula below, the number of ticks the action needs.
        int calls, firstPerform, endTick;
    };
    // First perform in tick ceil(P/5) + 1; running cleared in tick
    // ceil(P/5) + k + ceil(Q/5) + 1.
    const Case cases[] = {
        { 0, 0, 1, 1, 2 },   { 12, 0, 1, 4, 5 },   { 15, 0, 1, 4, 5 },   { 0, 10, 1, 1, 4 },
        { 0, 7, 3, 1, 6 },   { 5, 5, 2, 2, 5 },    { 1000, 0, 1, 201, 202 },
    };

    for (const auto& c : cases)
    {
        // A new cue for each case, so that its counters begin at zero.
        StepCue cue (c.calls);
        cue.setPreWait (c.preWait);
        cue.setPostWait (c.postWait);
        const auto [first, end] = runToEnd (cue);
        EXPECT_EQ (first, c.firstPerform) << "pre " << c.preWait << " post " << c.postWait;
        EXPECT_EQ (end, c.endTick) << "pre " << c.preWait << " post " << c.postWait;
        // Preparation happens once per start, however many ticks the waits and the action take.
        EXPECT_EQ (cue.prepares, 1);
        EXPECT_EQ (cue.performs, c.calls);
        EXPECT_TRUE (cue.isActionFinished());
    }

    // A pre-wait of 12 ms is counted as 5, 10, 15.
    StepCue cue;
    cue.setPreWait (12);
    cue.start (*dataModule);
    std::vector<juce::int64> seen;
    for (int i = 0; i < 3; ++i)
    {
        cue.tick (host, *dataModule);
        seen.push_back (cue.getPreWaitElapsed());
    }
    EXPECT_EQ (seen, (std::vector<juce::int64> { 5, 10, 15 }));
    // The wait is over after the third tick, but the action only begins in the fourth.
    EXPECT_EQ (cue.performs, 0);
}

TEST_F (CueModel, AStoppedCueStillCountsItsWaitsButNeverPerformsAgain)
{
    // Replaced during its pre-wait: pre-wait, no perform, post-wait, end.
    StepCue early (5);
    early.setPreWait (10);
    early.setPostWait (10);
    early.start (*dataModule);
    early.tick (host, *dataModule);
    // Both flags are set, the way a replaced cue is stopped: the action counts as done, so the
    // phases around it go on without a perform.
    early.setActionFinished (true);
    early.setStopRequested (true);
    int ticks = 1;
    while (early.isRunningFlagSet() && ticks < 100)
    {
        early.tick (host, *dataModule);
        ++ticks;
    }
    EXPECT_EQ (early.performs, 0);
    EXPECT_EQ (early.getPreWaitElapsed(), 10);
    EXPECT_EQ (early.getPostWaitElapsed(), 10);
    EXPECT_EQ (ticks, 5); // two pre-wait, two post-wait, one that ends it

    // Replaced during its action: ends at the next tick.
    StepCue late (100);
    late.start (*dataModule);
    late.tick (host, *dataModule);
    late.setActionFinished (true);
    late.setStopRequested (true);
    // There is no post-wait to count, so this tick only clears the flag, after one perform out of
    // a possible 100.
    late.tick (host, *dataModule);
    EXPECT_FALSE (late.isRunningFlagSet());
    EXPECT_EQ (late.performs, 1);
}

TEST_F (CueModel, ProgressRunsStrictlyInsideTheFadeTime)
{
    CueAction cue (22);
    // Without a fade time there is nothing to divide by, and progress is 0.
    EXPECT_EQ (cue.getProgress(), 0.0f); // no fade time

    cue.setDuration (20);
    cue.start (*dataModule);
    std::vector<float> seen;
    for (int i = 0; i < 4; ++i)
    {
        // Each call adds 5 ms, so 20 ms give quarters. The fourth would be 1.0 but reads 0, so
        // nobody can wait for progress to reach 1.
        cue.advanceFade();
        seen.push_back (cue.getProgress());
    }
    EXPECT_EQ (seen, (std::vector<float> { 0.25f, 0.5f, 0.75f, 0.0f })); // at the fade time: 0 again
}

TEST_F (CueModel, NamesAndRepaintFlags)
{
    Cue plain;
    EXPECT_EQ (plain.getDisplayName(), "");
    // The default name is empty until this call, and it is shown only while the cue has no name of
    // its own.
    plain.updateDefaultName();
    EXPECT_EQ (plain.getDisplayName(), "Generic Cue");
    plain.setCueName ("Intro");
    EXPECT_EQ (plain.getDisplayName(), "Intro");

    CueAction action (23);
    action.updateDefaultName();
    EXPECT_EQ (action.getDefaultName(), "Empty Cue Action");

    // Starting the cue asks for a repaint. Taking the flag clears it, so the second call gives
    // false.
    plain.start (*dataModule);
    EXPECT_TRUE (plain.takeNeedsRepaint());
    EXPECT_FALSE (plain.takeNeedsRepaint());
    plain.setNextCueMark (true); // the next cue is always repainted
    EXPECT_TRUE (plain.takeNeedsRepaint());
    EXPECT_TRUE (plain.takeNeedsRepaint());
}

TEST_F (CueModel, TreeRoundTripKeepsEverythingAndANewCueGetsANewUid)
{
    PluginCueAction cue (20);
    cue.setCueName ("Fade in");
    cue.setCueNumber ("2.3");
    cue.setPreWait (15);
    // More than a signed 32-bit number can hold, so a wait that passes through int on its way to
    // the tree and back would be damaged.
    cue.setPostWait (4000000000LL);
    cue.setDuration (1234);
    TestProcessor processor (nullptr, 77);
    cue.setTargetProcessor (&processor, false);
    cue.getTrigger().setMessage (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100));
    cue.getTrigger().setActive (true);

    juce::ValueTree tree (CueIds::VRCue);
    cue.saveToTree (tree);
    // The order of the properties is fixed as well: the cue's name comes first and the plug-in's
    // id ninth.
    EXPECT_EQ (tree.getPropertyName (0), CueIds::CueName);
    EXPECT_EQ (tree.getPropertyName (8), ProjectIds::PluginId);
    EXPECT_EQ ((juce::int64) tree[CueIds::CueUid], (juce::int64) cue.getCueUid());

    PluginCueAction same (20), fresh (20);
    same.loadFromTree (tree, false);
    // With true everything is read except the id, which is drawn anew.
    fresh.loadFromTree (tree, true);

    for (auto* read : { &same, &fresh })
    {
        EXPECT_EQ (read->getCueName(), "Fade in");
        EXPECT_EQ (read->getCueNumber(), "2.3");
        EXPECT_EQ (read->getPreWait(), 15);
        EXPECT_EQ (read->getPostWait(), 4000000000LL);
        EXPECT_EQ (read->getFadeTime(), 1234);
        EXPECT_EQ (read->getPluginId(), 77);
        EXPECT_TRUE (read->getTrigger().isActive());
        EXPECT_TRUE (read->getTrigger().getMessage().isNoteOn());
        // The trigger carries the id of the cue that was read, so for fresh it must be the new one
        // and not the stored one.
        EXPECT_EQ (read->getTrigger().cueId, (int) read->getCueUid());
        EXPECT_EQ (read->getTrigger().getCue(), read);
    }
    EXPECT_EQ (same.getCueUid(), cue.getCueUid());
    EXPECT_NE (fresh.getCueUid(), cue.getCueUid());

    juce::ValueTree again (CueIds::VRCue);
    // Only same can be compared, because fresh would differ in its id.
    same.saveToTree (again);
    EXPECT_TRUE (again.isEquivalentTo (tree));
}

TEST_F (CueModel, UidsAboveTwoToThe31SurviveATree)
{
    Cue cue;
    juce::ValueTree tree (CueIds::VRCue);
    cue.saveToTree (tree);
    // 0xfedcba98 is above 2147483647 and would turn negative in a signed 32-bit int. In 64 bits it
    // stays positive in the tree.
    tree.setProperty (CueIds::CueUid, (juce::int64) 0xfedcba98, nullptr);

    Cue read;
    read.loadFromTree (tree, false);
    EXPECT_EQ (read.getCueUid(), 0xfedcba98u);
    juce::ValueTree again (CueIds::VRCue);
    read.saveToTree (again);
    EXPECT_EQ ((juce::int64) again[CueIds::CueUid], (juce::int64) 0xfedcba98);
}

TEST_F (CueModel, ReadingKeepsValuesForMissingKeysAndMendsShortTriggers)
{
    Cue cue;
    cue.setCueName ("kept");
    cue.setPreWait (20);
    cue.loadFromTree (juce::ValueTree (CueIds::VRCue), false);
    EXPECT_EQ (cue.getCueName(), "kept");
    EXPECT_EQ (cue.getPreWait(), 20);
    // The id is the exception to keeping old values: if it is missing, it is read as 0.
    EXPECT_EQ (cue.getCueUid(), 0u);
    EXPECT_EQ (cue.getDefaultName(), "");

    juce::ValueTree tree (CueIds::VRCue);
    juce::ValueTree midi (CueIds::MidiTrigger);
    // 0x90 begins a note-on, which needs two more bytes. Such a cut message is replaced by an
    // empty system exclusive one, f0 f7.
    const juce::uint8 oneByte[] = { 0x90 };
    midi.setProperty (CueIds::triggerMessage, juce::MemoryBlock (oneByte, 1), nullptr);
    midi.setProperty (CueIds::active, true, nullptr);
    tree.appendChild (midi, nullptr);

    Cue read;
    read.loadFromTree (tree, false);
    const auto& message = read.getTrigger().getMessage();
    ASSERT_EQ (message.getRawDataSize(), 2);
    EXPECT_EQ (message.getRawData()[0], 0xf0);
    EXPECT_EQ (message.getRawData()[1], 0xf7);
    EXPECT_TRUE (read.getTrigger().isActive()); // in no list: kept, not registered

    // Without raw bytes the rest of the trigger is not read.
    juce::ValueTree noBytes (CueIds::VRCue);
    juce::ValueTree midi2 (CueIds::MidiTrigger);
    // Active alone is not enough: a trigger with no message would have nothing to match.
    midi2.setProperty (CueIds::active, true, nullptr);
    noBytes.appendChild (midi2, nullptr);
    Cue other;
    other.loadFromTree (noBytes, false);
    EXPECT_FALSE (other.getTrigger().isActive());
}

TEST_F (CueModel, CopiesAreLooseNewCuesOfTheSameKind)
{
    CueList list (*dataModule, &host);
    auto* group = new CueGroup();
    list.insertCue (group, -1, false);
    auto* cue = new Cue();
    cue->setCueName ("original");
    group->insertCue (cue, -1, false);

    // The caller owns the copy, which has no parent until it is inserted somewhere.
    std::unique_ptr<Cue> copy (cue->createCopy());
    EXPECT_EQ (copy->getCueName(), "original");
    EXPECT_NE (copy->getCueUid(), cue->getCueUid());
    EXPECT_EQ (copy->getParent(), nullptr);
    EXPECT_EQ (copy->getCueList(), nullptr);
    EXPECT_EQ (cue->getCueList(), &list);
    // A list answers with itself, so a cue's search up through its parents has an end.
    EXPECT_EQ (list.getCueList(), &list);

    // The temporary is gone after this line, so the copy must not depend on it.
    std::unique_ptr<Cue> action (CueAction (25).createCopy());
    EXPECT_NE (dynamic_cast<CueAction*> (action.get()), nullptr);
    EXPECT_EQ (action->getCueTypeId(), 25);
}

TEST_F (CueModel, UidsAreTheClockOffsetBy100000To199999)
{
    const auto before = (juce::uint32) juce::Time::currentTimeMillis();
    const auto uid = Cue::drawCueUid();
    const auto after = (juce::uint32) juce::Time::currentTimeMillis();
    // The clock is cut to 32 bits, and unsigned subtraction stays right even if it wraps. The id
    // was drawn between the two readings, so the earlier one bounds it from below and the later
    // one from above.
    EXPECT_GE (uid - before, 100000u);
    EXPECT_LE (uid - after, 199999u);
}

TEST (CueTime, FormatsHoursMinutesSecondsAndCutHundredthsExactly)
{
    // Hundredths are cut, not rounded: 1999 ms gives 99. 290 ms shows why integers are needed, as
    // 0.29 * 100 in double falls just short of 29. Negative times show as zero, and hours may grow
    // past two digits.
    const std::pair<juce::int64, const char*> cases[] = {
        { 0, "00:00:00:00" },          { 1000, "00:00:01:00" },       { 83500, "00:01:23:50" },
        { 290, "00:00:00:29" },        { 1290, "00:00:01:29" },       { 83450, "00:01:23:45" },
        { 3600000, "01:00:00:00" },    { 3725500, "01:02:05:50" },    { 7500000, "02:05:00:00" },
        { 1999, "00:00:01:99" },       { 360000000, "100:00:00:00" }, { -5000, "00:00:00:00" },
    };
    for (const auto& [ms, text] : cases)
        EXPECT_EQ (formatCueTime (ms), text) << ms;
}

TEST_F (CueModel, APluginCueFindsAPlugInBeforeAChainAndNothingWithoutAList)
{
    // plugin and chain share id 5, so the test can tell which of them is preferred. Id 6 exists
    // only as a chain.
    TestProcessor plugin (nullptr, 5), chain (nullptr, 5), otherChain (nullptr, 6);
    host.plugins[5] = &plugin;
    host.chains[5] = &chain;
    host.chains[6] = &otherChain;

    CueList list (*dataModule, &host);
    auto* group = new CueGroup();
    list.insertCue (group, -1, false);
    auto* cue = new PluginCueAction (21);
    group->insertCue (cue, -1, false);

    cue->setTargetProcessor (&plugin, false);
    // Setting no target also clears the stored id to 0.
    cue->setTargetProcessor (nullptr, false);
    EXPECT_EQ (cue->getPluginId(), 0);

    juce::ValueTree tree (CueIds::VRCue);
    tree.setProperty (ProjectIds::PluginId, 5, nullptr);
    cue->loadFromTree (tree, false);
    // Loading brings in only the id. The processor is looked up here, at the start.
    cue->start (*dataModule);
    EXPECT_EQ (cue->getTargetProcessor(), &plugin);

    tree.setProperty (ProjectIds::PluginId, 6, nullptr);
    cue->loadFromTree (tree, false);
    cue->start (*dataModule);
    EXPECT_EQ (cue->getTargetProcessor(), &otherChain);

    tree.setProperty (ProjectIds::PluginId, 9, nullptr);
    cue->loadFromTree (tree, false);
    cue->start (*dataModule);
    // An unknown id replaces the processor found before with null, so the cue does not keep acting
    // on otherChain.
    EXPECT_EQ (cue->getTargetProcessor(), nullptr);

    PluginCueAction loose (21);
    loose.setTargetProcessor (&plugin, false);
    // Outside a list there is no host to ask, so starting drops even a target that was set
    // directly.
    loose.start (*dataModule);
    EXPECT_EQ (loose.getTargetProcessor(), nullptr);
}
