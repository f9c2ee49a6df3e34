// A cue control cue whose action would start it again (it fires itself, or
// a group that starts it) must end after one firing instead of firing
// itself at every step of the tick; actions that leave it alone still act.
#include "cues/CueTestSupport.h"
#include "cues/actions/CueControlCue.h"
#include "cues/list/CueListManager.h"
#include "support/TestHelpers.h"

namespace
{
/** Counts how often it was started. */
struct CountingControlCue : CueControlCue
{
    void start (DataModule& dataModule) override
    {
        ++starts;
        CueControlCue::start (dataModule);
    }

    std::atomic<int> starts { 0 };
};

struct CueControlSelfTarget : ::testing::Test
{
    CueControlSelfTarget()
    {
        manager.startTick();
        list = manager.addNewCueList();
    }

    ~CueControlSelfTarget() override { manager.clear(); }

    CueGroup* addGroup (CueGroup& parent, bool stepIn)
    {
        auto* group = new CueGroup();
        group->setStepInMode (stepIn);
        parent.insertCue (group, -1, false);
        return group;
    }

    CountingControlCue* addControl (CueGroup& parent, int action)
    {
        auto* cue = new CountingControlCue();
        cue->controlAction = action;
        cue->externalListId = list->getCueUid();
        parent.insertCue (cue, -1, false);
        return cue;
    }

    /** Fires the cue; true when, a while later, it has ended after being
        started once. */
    bool firesOnce (CountingControlCue* cue)
    {
        cue->starts = 0;
        if (! list->fireCue (cue, false))
            return false;
        TestHelpers::runMessageLoopUntil ([cue] { return ! cue->isRunningFlagSet(); }, 1000);
        TestHelpers::runMessageLoopFor (100);
        return ! cue->isRunningFlagSet() && cue->starts == 1;
    }

    DataModule::Ptr dataModule = DataModule::createWithoutAudioCore();
    CueListManager& manager = dataModule->getCueListManager();
    CueList* list = nullptr;
};
} // namespace

TEST_F (CueControlSelfTarget, ACueThatWouldStartItselfAgainEndsAfterOneFiring)
{
    // "Fire Cue" on itself, straight in the list.
    auto* direct = addControl (*list, CueControlCue::fireCue);
    direct->externalCueId = direct->getCueUid();
    EXPECT_TRUE (firesOnce (direct)) << "fire itself";

    // "Fire Cue" on the fire-all group that holds it, beside a cue that
    // counts how often the group started it.
    auto* group = addGroup (*list, false);
    auto* sibling = new StepCue();
    group->insertCue (sibling, -1, false);
    auto* inGroup = addControl (*group, CueControlCue::fireCue);
    inGroup->externalCueId = group->getCueUid();
    EXPECT_TRUE (firesOnce (inGroup)) << "fire its group";
    EXPECT_EQ (sibling->performs, 0) << "the group was not fired";

    // "Go Next" whose next cue is the group that holds it.
    auto* goNext = addControl (*group, CueControlCue::goNext);
    list->setNextCue (group);
    EXPECT_TRUE (firesOnce (goNext)) << "go next into its group";
    EXPECT_EQ (sibling->performs, 0);
}

TEST_F (CueControlSelfTarget, AStepInGroupThatDoesNotStartItIsStillFired)
{
    // A step-in group starts its plain cues, not its sub-groups: firing it
    // from a cue inside one of its sub-groups is a real action.
    auto* outer = addGroup (*list, true);
    auto* plain = new StepCue();
    outer->insertCue (plain, -1, false);
    auto* inner = addGroup (*outer, false);
    auto* control = addControl (*inner, CueControlCue::fireCue);
    control->externalCueId = outer->getCueUid();

    EXPECT_TRUE (firesOnce (control));
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return plain->performs == 1; }, 2000));
    EXPECT_EQ (list->getCurrentCue(), static_cast<Cue*> (outer));
}
