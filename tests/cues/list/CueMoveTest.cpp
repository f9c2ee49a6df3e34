// Moving cues between groups and lists: a moved cue takes its MIDI triggers
// and running entries along, so no list keeps a trigger of a cue it does not
// hold (which the 5 ms tick would touch after the cue was deleted).
#include "cues/list/CueListManager.h"
#include "cues/CueTestSupport.h"
#include "support/Deadline.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include <atomic>
#include <thread>

namespace
{
juce::MidiMessage note (int n)
{
    return juce::MidiMessage::noteOn (1, 60 + n, (juce::uint8) 100);
}

/** Every trigger in the list's table belongs to a cue of that list. */
::testing::AssertionResult triggersBelongTo (CueList& list)
{
    for (int i = 0; i < list.getNumTriggers(); ++i)
    {
        auto* cue = list.getTrigger (i)->getCue();
        if (cue == nullptr || cue->getCueList() != &list)
            return ::testing::AssertionFailure() << "trigger " << i << " of " << list.getDisplayName()
                                                 << " belongs to another list";
    }
    return ::testing::AssertionSuccess();
}

struct CueMoves : CueListFixture
{
    CueList other { *dataModule, &host };

    StepCue* addTriggered (CueGroup& parent, const juce::String& number, int n)
    {
        auto* cue = addStep (parent, number, 1000);
        cue->getTrigger().setMessage (note (n));
        cue->getTrigger().setActive (true);
        return cue;
    }
};
} // namespace

TEST_F (CueMoves, AGroupMovedToAnotherListTakesItsTriggersAndLeavesTheOldListsRunningCues)
{
    auto* group = addGroup ("1");
    auto* a = addTriggered (*group, "1.1", 0);
    auto* b = addTriggered (*group, "1.2", 1);
    group->getTrigger().setActive (true);
    ASSERT_EQ (list.getNumTriggers(), 3);

    list.fireCue (a, false);
    tickList();
    ASSERT_EQ (list.getNumRunningCues(), 1);

    ASSERT_TRUE (other.moveCue (group, 0));
    EXPECT_EQ (group->getParent(), &other);
    EXPECT_EQ (list.getNumChildren(), 0);
    EXPECT_EQ (list.getNumTriggers(), 0);
    EXPECT_EQ (list.getNumRunningCues(), 0);
    EXPECT_EQ (other.getNumTriggers(), 3);
    EXPECT_TRUE (triggersBelongTo (other));

    // The new list fires them; the old one no longer hears them.
    list.handleMidiMessage (nullptr, note (1));
    tickList();
    EXPECT_EQ (b->performs, 0);
    other.handleMidiMessage (nullptr, note (1));
    other.timerTick();
    EXPECT_EQ (other.getCurrentCue(), b);

    // Deleted in the new list, nothing of it is left in either table.
    other.removeCue (group, true);
    EXPECT_EQ (other.getNumTriggers(), 0);
    list.handleMidiMessage (nullptr, note (0));
    tickList();
    EXPECT_EQ (list.getCurrentCue(), nullptr);
}

TEST_F (CueMoves, AMoveInsideOneListKeepsTheTriggersAndRefusesToPutAGroupIntoItself)
{
    auto* first = addGroup ("1");
    auto* second = addGroup ("2");
    auto* inner = addGroup ("1.1", first);
    auto* cue = addTriggered (*first, "1.2", 0);

    EXPECT_TRUE (second->moveCue (cue, 0));
    EXPECT_EQ (cue->getParent(), second);
    EXPECT_EQ (cue->getCueNumber(), "1.2"); // moves are not renumbered
    EXPECT_EQ (list.getNumTriggers(), 1);

    EXPECT_FALSE (inner->moveCue (first, 0)); // into its own sub-group
    EXPECT_FALSE (first->moveCue (first, 0));
    EXPECT_FALSE (first->moveCue (nullptr, 0));
    EXPECT_EQ (first->getParent(), &list);
    EXPECT_EQ (inner->getParent(), first);

    // Moving a group that holds the target list's cues is fine: both lists
    // end up with only their own triggers.
    EXPECT_TRUE (other.moveCue (second, -1));
    EXPECT_EQ (list.getNumTriggers(), 0);
    EXPECT_EQ (other.getNumTriggers(), 1);
    EXPECT_TRUE (list.moveCue (second, 0));
    EXPECT_EQ (list.getNumTriggers(), 1);
    EXPECT_EQ (other.getNumTriggers(), 0);
}

// The user moves, copies and deletes cues while both lists run them on the
// 5 ms tick and MIDI triggers arrive: nothing may race (ThreadSanitizer
// build), and at the end every list holds only triggers of its own cues.
TEST (CueMovesOnTheTick, MovesAndDeletesWhileTheListsRunAndHearTriggers)
{
    const Deadline watchdog (120000, "moving cues on the tick (a deadlock?)");
    TemporaryAppDataFolder appData;
    auto dataModule = DataModule::createWithoutAudioCore();
    auto& manager = dataModule->getCueListManager();
    CueList* lists[] = { manager.addNewCueList(), manager.addNewCueList() };
    ASSERT_TRUE (manager.isTickRunning());

    juce::Random random (4242);
    auto addGroupWithCues = [&] (CueList& list) {
        auto* group = new CueGroup();
        group->setCueNumber ("1");
        list.insertCue (group, -1, false);
        for (int i = 0; i < 3; ++i)
        {
            auto* cue = new StepCue (1 + random.nextInt (20));
            cue->setPreWait (5 * random.nextInt (3));
            cue->setPostWait (5 * random.nextInt (3));
            group->insertCue (cue, -1, false);
            cue->getTrigger().setMessage (note (random.nextInt (4)));
            cue->getTrigger().setActive (true);
        }
    };
    for (auto* list : lists)
        for (int i = 0; i < 3; ++i)
            addGroupWithCues (*list);

    std::atomic<bool> producing { true };
    std::thread midiThread ([&] {
        juce::Random r (99);
        while (producing)
        {
            lists[r.nextInt (2)]->handleMidiMessage (nullptr, note (r.nextInt (4)));
            juce::Thread::sleep (1);
        }
    });

    auto pick = [&] (CueList& list, bool groupsOnly) -> Cue* {
        juce::Array<Cue*> cues;
        for (int i = 0; i < list.getNumChildren(); ++i)
        {
            auto* group = dynamic_cast<CueGroup*> (list.getChild (i));
            cues.add (group);
            if (! groupsOnly && group != nullptr)
                for (int j = 0; j < group->getNumChildren(); ++j)
                    cues.add (group->getChild (j));
        }
        return cues.isEmpty() ? nullptr : cues[random.nextInt (cues.size())];
    };

    int moves = 0;
    const auto end = juce::Time::getMillisecondCounterHiRes() + 2000.0;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        auto& from = *lists[random.nextInt (2)];
        auto& to = *lists[random.nextInt (2)];
        auto* cue = pick (from, false);

        switch (random.nextInt (6))
        {
            case 0: from.fireCue (cue, false); break;
            case 1:
                if (auto* group = dynamic_cast<CueGroup*> (pick (to, true)); group != nullptr && cue != nullptr)
                    moves += group->moveCue (cue, random.nextInt (3)) ? 1 : 0;
                break;
            case 2:
                if (cue != nullptr && cue->isGroup())
                    moves += to.moveCue (cue, random.nextInt (3)) ? 1 : 0;
                break;
            case 3:
                if (auto* group = dynamic_cast<CueGroup*> (pick (to, true)); group != nullptr && cue != nullptr)
                    group->insertCopyOfCue (cue, 0);
                break;
            case 4:
                if (cue != nullptr && from.getNumChildren() > 2)
                    cue->getParent()->removeCue (cue, true);
                else
                    addGroupWithCues (from);
                break;
            default: TestHelpers::runMessageLoopFor (1); break;
        }
    }

    producing = false;
    midiThread.join();
    TestHelpers::runMessageLoopFor (20);

    EXPECT_GT (moves, 20);
    for (auto* list : lists)
        EXPECT_TRUE (triggersBelongTo (*list));

    manager.clear();
}
