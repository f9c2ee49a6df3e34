/*
 * Fires, steps, edits, triggers and saves a cue list, then checks which cue is current or next and
 * how often cues performed. Firing only starts a cue. The work happens in the 5 ms ticks that
 * tickList drives by hand, so elapsed time is a count of ticks and results are exact. MIDI takes
 * the same road: a message waits in the list's queue until a tick matches it against the table of
 * active triggers. That table and the running cues hold entries for cues in the tree, so edits to
 * the tree must keep both in step.
 */
#include "cues/list/CueFactory.h"
#include "cues/CueTestSupport.h"
#include "engine/ids/ControllableIds.h"
#include "cues/list/CueIds.h"
#include "engine/midi/MidiInputDevice.h"
#include "support/ScriptedPrompts.h"
#include "support/TestHelpers.h"

using CueLists = CueListFixture;

TEST_F (CueLists, FireNextCueWalksTheListAndStartsAgainAfterTheLastCue)
{
    auto* g1 = addGroup ("1");
    auto* a = addStep (*g1, "1.1");
    auto* b = addStep (*g1, "1.2");
    auto* g2 = addGroup ("2");

    list.fireNextCue(); // no next cue: the first cue
    EXPECT_EQ (list.getCurrentCue(), g1);
    // The next cue is g1's sibling, not its child 1.1: a group outside step-in mode runs its
    // children itself, so stepping passes over them.
    EXPECT_EQ (list.getNextCue(), g2);
    EXPECT_TRUE (g1->isCurrentCue());
    EXPECT_TRUE (g2->isNextCue());
    EXPECT_EQ (host.lastFired.get(), g1);
    EXPECT_TRUE (list.takeChangedFlag());
    // Taking the flag also clears it, so a second reader gets false until something changes again.
    EXPECT_FALSE (list.takeChangedFlag());

    // The group started its children; they run in the group's action.
    EXPECT_TRUE (a->isRunningFlagSet());
    EXPECT_TRUE (b->isRunningFlagSet());
    // One perform and no waits take two ticks, one to perform and one to end. The third leaves
    // room for the group's own entry to go.
    tickList (3);
    EXPECT_EQ (a->performs, 1);
    EXPECT_EQ (b->performs, 1);
    EXPECT_EQ (list.getNumRunningCues(), 0);

    list.fireNextCue();
    EXPECT_EQ (list.getCurrentCue(), g2);
    EXPECT_FALSE (g1->isCurrentCue());
    EXPECT_EQ (list.getNextCue(), nullptr); // fired the last top-level cue

    // With no next cue, firing starts again at the top, just as it did on the untouched list.
    list.fireNextCue();
    EXPECT_EQ (list.getCurrentCue(), g1);

    // Firing a cue that is not the next one leaves the next cue alone.
    list.setNextCue (g2);
    list.fireCue (b, true);
    EXPECT_EQ (list.getNextCue(), g2);
    // This time g2 is the next cue, yet firing it with false leaves it next. fireNextCue would
    // have moved on and left no next cue, as it did above.
    list.fireCue (g2, false);
    EXPECT_EQ (list.getNextCue(), g2);
    EXPECT_FALSE (list.fireCue (nullptr, true));

    // Firing the last child of the last group climbs out: no next cue.
    list.setNextCue (b);
    // b has no sibling after it, so the search goes up to g1 and takes the group that follows it.
    list.fireNextCue();
    EXPECT_EQ (list.getNextCue(), g2);
    auto* c = addStep (*g2, "2.1");
    list.setNextCue (c);
    list.fireNextCue();
    EXPECT_EQ (list.getNextCue(), nullptr);
    list.fireNextCue();
    EXPECT_EQ (list.getCurrentCue(), g1);
}

TEST_F (CueLists, AStepInGroupStartsItsActionsAndStepsIntoItsSubGroups)
{
    auto* g = addGroup ("1");
    g->setStepInMode (true);
    auto* a = addStep (*g, "1.1");
    auto* b = addGroup ("1.2", g);
    auto* bInner = addStep (*b, "1.2.1");
    auto* c = addGroup ("1.3", g);
    auto* h = addGroup ("2");

    list.fireNextCue();
    // Only the action ahead of the first sub-group starts. 1.2 waits as the next cue, and nothing
    // below it runs until it is fired.
    EXPECT_TRUE (a->isRunningFlagSet());
    EXPECT_FALSE (b->isRunningFlagSet());
    EXPECT_FALSE (bInner->isRunningFlagSet());
    EXPECT_EQ (list.getNextCue(), b);

    // 1.2 is not in step-in mode, so firing it leads to its sibling 1.3 and not to 1.2.1. 1.3 is
    // the last child, so the firing after that climbs out to group 2.
    list.fireNextCue();
    EXPECT_EQ (list.getNextCue(), c);
    list.fireNextCue();
    EXPECT_EQ (list.getNextCue(), h);

    // Without a sub-group: no next cue after it.
    auto* lone = addGroup ("3");
    lone->setStepInMode (true);
    addStep (*lone, "3.1");
    list.setNextCue (lone);
    list.fireNextCue();
    EXPECT_EQ (list.getNextCue(), nullptr);
}

TEST_F (CueLists, StepOperationsStayInsideAGroup)
{
    // An empty list has nothing to step to, so both directions report false.
    EXPECT_FALSE (list.stepUp());
    EXPECT_FALSE (list.stepDown());

    auto* g1 = addGroup ("1");
    auto* a = addStep (*g1, "1.1");
    auto* b = addStep (*g1, "1.2");
    auto* g2 = addGroup ("2");

    EXPECT_TRUE (list.stepDown()); // none: the first
    EXPECT_EQ (list.getNextCue(), g1);
    list.setNextCue (nullptr);
    EXPECT_TRUE (list.stepUp()); // none: the last
    EXPECT_EQ (list.getNextCue(), g2);
    // Stepping stops at the ends and does not wrap. Only a missing next cue makes it pick the
    // first or the last.
    EXPECT_FALSE (list.stepDown());
    EXPECT_TRUE (list.stepUp());
    EXPECT_EQ (list.getNextCue(), g1);
    EXPECT_FALSE (list.stepUp());

    list.setNextCue (a);
    // a is the first child of its group, so there is no way up to g1. Likewise b has no way down
    // to g2, although fireNextCue would climb there.
    EXPECT_FALSE (list.stepUp());
    EXPECT_TRUE (list.stepDown());
    EXPECT_EQ (list.getNextCue(), b);
    EXPECT_FALSE (list.stepDown());
    EXPECT_FALSE (a->isNextCue());
    EXPECT_TRUE (b->isNextCue());

    // Previous: right after the first cue of a group nothing is fired.
    list.setNextCue (a);
    list.fireNextCue();
    ASSERT_EQ (list.getNextCue(), b);
    // Previous aims at the cue before the last one fired. Here a was the last and has none before
    // it, so only the next mark goes back, from b to a.
    const int fired = host.firedCount;
    list.firePreviousCue();
    EXPECT_EQ (host.firedCount, fired);
    EXPECT_EQ (list.getNextCue(), a);

    // After the second cue of three, previous fires the first again.
    addStep (*g1, "1.3");
    list.setNextCue (a);
    // These two calls fire a and b and leave 1.3 next. The cue before b is a, so previous fires a
    // and b becomes next again.
    list.fireNextCue();
    list.fireNextCue();
    list.firePreviousCue();
    EXPECT_EQ (list.getCurrentCue(), a);
    EXPECT_EQ (list.getNextCue(), b);

    // The armed list tells the manager where its next cue went.
    list.setArmed (true);
    // The count is taken after arming, so the test sees just the one change made by stepping from
    // b to 1.3.
    const int changes = host.armedChanges;
    list.stepDown();
    EXPECT_EQ (host.armedChanges, changes + 1);
}

TEST_F (CueLists, AChildWithPostWaitHoldsBackTheChildrenAfterIt)
{
    auto* g = addGroup ("1");
    auto* first = addStep (*g, "1.1");
    first->setPostWait (1000);
    auto* second = addStep (*g, "1.2");
    // The short pre-wait serves as a detector: its elapsed time leaves 0 in the very tick that
    // releases the second child.
    second->setPreWait (5);

    list.fireCue (g, false);
    int ticks = 0;
    // The limit of 1000 ticks ends the loop if the second child is never released, so the test
    // fails instead of hanging.
    while (second->getPreWaitElapsed() == 0 && ticks < 1000)
    {
        tickList();
        ++ticks;
        // Asked again after the tick, because the first child need only be running while the
        // second is still held back.
        if (second->getPreWaitElapsed() == 0)
        {
            EXPECT_TRUE (first->isRunningFlagSet());
        }
    }
    EXPECT_EQ (first->getPostWaitElapsed(), 1000);
    // The group's first tick performs the first child, which then counts
    // 200 post-wait ticks; the tick that counts the last of them lets the
    // second go on.
    EXPECT_EQ (ticks, 1 + 200);

    // The second child counted its 5 ms in the releasing tick. It performs in the next one and
    // ends in the one after, so ten ticks also let the group finish.
    tickList (10);
    EXPECT_EQ (second->performs, 1);
    EXPECT_FALSE (g->isRunningFlagSet());
    EXPECT_EQ (list.getNumRunningCues(), 0);
}

TEST_F (CueLists, RunningCuesAfterOneWithPostWaitWaitInTheList)
{
    auto* g = addGroup ("1");
    auto* first = addStep (*g, "1.1");
    first->setPostWait (20);
    auto* second = addStep (*g, "1.2");
    auto* third = addStep (*g, "1.3");

    // Both cues are fired on their own and not through their group, so it is the list's running
    // entries, in firing order, that hold the second back.
    list.fireCue (first, false);
    list.fireCue (second, false);
    tickList();
    EXPECT_EQ (first->performs, 1);
    EXPECT_EQ (second->performs, 0); // held back
    tickList (3);
    EXPECT_EQ (second->performs, 0);
    // Tick 1 performed the first cue and ticks 2 to 4 counted 5, 10 and 15 ms. This fifth tick
    // reaches 20, and the second performs within the same tick.
    tickList(); // the first has counted its 20 ms
    EXPECT_EQ (second->performs, 1);
    EXPECT_EQ (third->performs, 0);

    // Cues without post-wait advance together.
    list.fireCue (second, false);
    list.fireCue (third, false);
    tickList();
    // The count adds up over firings: one perform from before and one from now.
    EXPECT_EQ (second->performs, 2);
    EXPECT_EQ (third->performs, 1);
}

TEST_F (CueLists, InsertingRenumbersOnlyNumberedCues)
{
    auto* g = addGroup ("3");
    for (int i = 0; i < 2; ++i)
        addStep (*g, "x");

    auto* numbered = new StepCue();
    numbered->setCueNumber ("7");
    // With true, a cue that has a number gets a new one made from the group's number and the
    // zero-based index, here "3" and 2. Its old "7" is lost.
    g->insertCue (numbered, 2, true);
    EXPECT_EQ (numbered->getCueNumber(), "3.2");
    EXPECT_EQ (g->getChild (2), numbered);

    auto* unnumbered = new StepCue();
    g->insertCue (unnumbered, 0, true);
    EXPECT_EQ (unnumbered->getCueNumber(), "");
    EXPECT_EQ (g->getChild (0), unnumbered);

    auto* top = new StepCue();
    top->setCueNumber ("9");
    // The number comes from the index asked for, 99, and not from the place the cue ends up in,
    // which is index 1.
    list.insertCue (top, 99, true); // beyond the end: appended, the list has no number
    EXPECT_EQ (top->getCueNumber(), "99");
    EXPECT_EQ (list.getChild (list.getNumChildren() - 1), top);

    // The cue moved from index 2 to 3 when the unnumbered one went in at the front, and it stays
    // there. Its number is still "3.2", so numbers do not follow later shifts.
    g->insertCue (numbered, 0, true); // already a child: stays
    EXPECT_EQ (g->indexOfChild (numbered), 3);

    // Both searches reach into groups, since this cue is a child of g and not of the list. An
    // unknown number gives null.
    EXPECT_EQ (list.findCueByNumber ("3.2"), numbered);
    EXPECT_EQ (list.findCueById (numbered->getCueUid()), numbered);
    EXPECT_EQ (list.findCueByNumber ("nothing"), nullptr);
}

TEST_F (CueLists, DeletingAGroupLeavesNoTriggerAndNoRunningCueOfIt)
{
    auto* g = addGroup ("1");
    auto* inner = addGroup ("1.1", g);
    auto* a = addStep (*inner, "1.1.1");
    auto* other = addStep (*addGroup ("2"), "2.1");

    for (auto* cue : { (Cue*) a, (Cue*) inner, (Cue*) other })
    {
        cue->getTrigger().setMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1));
        cue->getTrigger().setActive (true);
        // Activating twice must not add a second entry, or one message would match the cue twice
        // and removing it could leave an entry behind.
        cue->getTrigger().setActive (true); // registered once
    }
    ASSERT_EQ (list.getNumTriggers(), 3);

    list.fireCue (g, false);
    // The list now has one entry for g and one for a. Children started by a group run inside its
    // entry and are not counted.
    list.fireCue (a, false); // fired on its own as well
    ASSERT_EQ (list.getNumRunningCues(), 2);

    // The weak reference turns null when the cue is deleted, so the test can ask about a without
    // touching freed memory.
    juce::WeakReference<Cue> watch (a);
    list.removeCue (g, true);
    EXPECT_EQ (watch.get(), nullptr);
    EXPECT_EQ (list.getNumTriggers(), 1);
    EXPECT_EQ (list.getTrigger (0)->getCue(), other);
    EXPECT_EQ (list.getNumRunningCues(), 0); // a deleted cue is never ticked
    // Nothing is checked after these ticks. They would run into any entry still pointing at a
    // deleted cue.
    tickList (2);

    other->getTrigger().setActive (false);
    EXPECT_EQ (list.getNumTriggers(), 0);
}

TEST_F (CueLists, MovingACueWithinTheListKeepsItsTrigger)
{
    auto* g1 = addGroup ("1");
    auto* g2 = addGroup ("2");
    auto* a = addStep (*g1, "1.1");
    a->getTrigger().setActive (true);

    // With false the cue is taken out but not deleted, so until g2 takes it in, a is held by no
    // group.
    g1->removeCue (a, false);
    g2->insertCue (a, -1, false);
    EXPECT_EQ (a->getParent(), g2);
    EXPECT_EQ (list.getNumTriggers(), 1);
}

TEST_F (CueLists, ACopyIsInsertedWithItsTriggerRegistered)
{
    auto* g = addGroup ("1");
    auto* a = addStep (*g, "1.1");
    a->getTrigger().setActive (true);

    g->insertCopyOfCue (a, 1);
    ASSERT_EQ (g->getNumChildren(), 2);
    auto* copy = g->getChild (1);
    EXPECT_NE (copy->getCueUid(), a->getCueUid());
    EXPECT_EQ (copy->getCueNumber(), "1.1");
    EXPECT_EQ (list.getNumTriggers(), 2);

    // Copies of groups copy their children with new ids, and their
    // triggers join the list too.
    g->insertCopyOfCue (g, -1);
    auto* groupCopy = dynamic_cast<CueGroup*> (g->getChild (2));
    ASSERT_NE (groupCopy, nullptr);
    ASSERT_EQ (groupCopy->getNumChildren(), 2);
    EXPECT_NE (groupCopy->getChild (0)->getCueUid(), a->getCueUid());
    EXPECT_EQ (list.getNumTriggers(), 4);

    g->insertCopyOfCue (nullptr, 0);
    EXPECT_EQ (g->getNumChildren(), 3);
}

TEST_F (CueLists, MatchingTriggersFireWhenTheListHearsTheirMessage)
{
    auto* g = addGroup ("1");
    auto* a = addStep (*g, "1.1");
    auto* b = addStep (*g, "1.2");
    a->getTrigger().setMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    a->getTrigger().setActive (true);
    b->getTrigger().setMessage (juce::MidiMessage::controllerEvent (1, 20, 127));
    b->getTrigger().setActive (true);

    // Velocity 50 still matches the trigger's 100, because notes are matched without their
    // velocity. The call only queues the message, and the tick after it does the firing.
    list.handleMidiMessage (nullptr, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 50));
    tickList();
    EXPECT_EQ (list.getCurrentCue(), a);
    EXPECT_EQ (a->performs, 1); // its first tick in the same pass
    EXPECT_EQ (host.messagesSeen, 1);

    // Controller values are compared when firing.
    list.handleMidiMessage (nullptr, juce::MidiMessage::controllerEvent (1, 20, 3));
    tickList();
    EXPECT_EQ (b->performs, 0);
    list.handleMidiMessage (nullptr, juce::MidiMessage::controllerEvent (1, 20, 127));
    tickList();
    EXPECT_EQ (b->performs, 1);

    // With ArmedMidi only the armed list hears MIDI.
    list.setArmedMidi (true);
    // The list is not armed yet, so the message is dropped on arrival and never reaches the queue.
    // No tick follows here, so the queue shows exactly what was let in.
    list.handleMidiMessage (nullptr, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 50));
    EXPECT_EQ (list.getMidiQueue().getNumReady(), 0);
    list.setArmed (true);
    list.handleMidiMessage (nullptr, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 50));
    EXPECT_EQ (list.getMidiQueue().getNumReady(), 1);
}

TEST_F (CueLists, DuplicateTriggersAreReportedWithoutComparingControllerValues)
{
    ScriptedPrompts prompts;
    auto* g = addGroup ("1");
    auto* a = addStep (*g, "1.1");
    a->setCueName ("Blackout");
    a->getTrigger().setMessage (juce::MidiMessage::controllerEvent (1, 20, 127));
    a->getTrigger().setActive (true);
    auto* b = addStep (*g, "1.2");

    // A cue is not a duplicate of itself, so a's own controller 20 gives no warning. For b,
    // controller 21 is simply free.
    EXPECT_FALSE (list.warnIfDuplicateMidiTrigger (a, juce::MidiMessage::controllerEvent (1, 20, 0)));
    EXPECT_FALSE (list.warnIfDuplicateMidiTrigger (b, juce::MidiMessage::controllerEvent (1, 21, 0)));

    // The answer is scripted first, because the alert is asked from the message loop after the
    // call has already returned true.
    prompts.replyAlert (1);
    EXPECT_TRUE (list.warnIfDuplicateMidiTrigger (b, juce::MidiMessage::controllerEvent (1, 20, 0)));
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return prompts.getAsked().size() == 1; }));
    EXPECT_EQ (prompts.getAsked()[0].title, "Duplicate Midi Trigger");
    EXPECT_EQ (prompts.getAsked()[0].message, "This Midi message is already used to trigger cue: 1.1 Blackout");
}

TEST_F (CueLists, ListsAndGroupsReadBackWhatTheyWrote)
{
    auto* g = addGroup ("1");
    g->setStepInMode (true);
    auto* a = addStep (*g, "1.1");
    a->getTrigger().setMessage (juce::MidiMessage::noteOn (3, 64, (juce::uint8) 1));
    a->getTrigger().setActive (true);
    addGroup ("1.2", g);
    list.setListNumber ("5");
    list.setShowMode (true);
    list.setArmedMidi (true);
    list.setCueName ("Act 1");
    list.updateDefaultName();

    juce::ValueTree tree (CueIds::CueList);
    list.saveToTree (tree);

    // A node of another type and a type id without a cue are skipped.
    auto items = tree.getChildWithName (CueIds::CueGroupSubItems).getChild (0).getChildWithName (
        CueIds::CueGroupSubItems);
    // The stray node goes in front, so the real cues are read only if skipping one node does not
    // end the loop.
    items.addChild (juce::ValueTree ("Stray"), 0, nullptr);
    items.appendChild (juce::ValueTree (CueIds::VRCue).setProperty (CueIds::CueTypeId, 5, nullptr), nullptr);

    CueList read (*dataModule, &host);
    read.loadFromTree (tree, false);
    EXPECT_EQ (read.getCueName(), "Act 1");
    EXPECT_EQ (read.getListNumber(), "5");
    EXPECT_TRUE (read.isShowMode());
    EXPECT_TRUE (read.isArmedMidi());
    ASSERT_EQ (read.getNumChildren(), 1);
    auto* readGroup = dynamic_cast<CueGroup*> (read.getChild (0));
    ASSERT_NE (readGroup, nullptr);
    EXPECT_TRUE (readGroup->isStepInMode());
    EXPECT_EQ (readGroup->getNumChildren(), 2);
    EXPECT_EQ (read.getNumTriggers(), 1); // registered while loading
    // Loading with false keeps the stored ids, so a's id finds its counterpart in the list that
    // was read.
    EXPECT_EQ (read.getTrigger (0)->getCue(), read.findCueById (a->getCueUid()));

    juce::ValueTree again (CueIds::CueList);
    read.saveToTree (again);
    // The original is written afresh, since tree now holds the two extra nodes and could not be
    // equal.
    juce::ValueTree original (CueIds::CueList);
    list.saveToTree (original);
    EXPECT_TRUE (again.isEquivalentTo (original));
}

TEST_F (CueLists, TheAudioCuePickerListIsFlatAndDepthFirst)
{
    auto* g = addGroup ("1");
    g->setCueName ("Songs");
    std::unique_ptr<Cue> made (CueFactory::createCueOfType (31));
    made->setCueName ("Song A");
    // The group takes ownership on insertion, so the pointer is released first, or the cue would
    // be deleted twice.
    auto* audio = made.release();
    g->insertCue (audio, -1, false);
    addStep (*g, "1.2");

    juce::ValueTree flat ("Cues"), withGroups ("Cues");
    list.buildAudioCueTree (false, flat);
    list.buildAudioCueTree (true, withGroups);

    // Step cue 1.2 is in neither tree. Asking for groups adds "Songs" ahead of the song it
    // contains, which makes two nodes in one flat level.
    ASSERT_EQ (flat.getNumChildren(), 1);
    EXPECT_EQ (flat.getChild (0)[ControllableIds::Name].toString(), "Song A");
    EXPECT_EQ ((juce::int64) flat.getChild (0)[CueIds::Id], (juce::int64) audio->getCueUid());
    ASSERT_EQ (withGroups.getNumChildren(), 2);
    EXPECT_TRUE ((bool) withGroups.getChild (0)[CueIds::IsGroup]);
    EXPECT_EQ (withGroups.getChild (0)[ControllableIds::Name].toString(), "Songs");
}

TEST_F (CueLists, AListHearsTheMidiInputDeviceItNames)
{
    MidiInputDevice first (-1), second (-1);
    host.devices[11] = &first;
    host.devices[12] = &second;

    list.setMidiTriggerDevice (11);
    EXPECT_TRUE (first.hasMidiListener (&list));
    // Changing the device must first leave the old one, or the list would go on hearing both.
    list.setMidiTriggerDevice (12);
    EXPECT_FALSE (first.hasMidiListener (&list));
    EXPECT_TRUE (second.hasMidiListener (&list));

    // An id that names no device keeps the id and leaves the list deaf.
    list.setMidiTriggerDevice (40);
    EXPECT_EQ (list.getMidiTriggerDevice(), 40);
    EXPECT_FALSE (second.hasMidiListener (&list));

    {
        // This list lives only to the end of the block, so its destructor has to take it off the
        // device it listens to.
        CueList other (*dataModule, &host);
        other.setMidiTriggerDevice (11);
        EXPECT_TRUE (first.hasMidiListener (&other));
    }
    EXPECT_EQ (first.getNumMidiListeners(), 0); // a deleted list leaves its device
}
