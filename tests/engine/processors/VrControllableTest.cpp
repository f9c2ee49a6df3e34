#include "control/ControlTestDoubles.h"
#include "support/TestHelpers.h"
#include "engine/ids/ControllableIds.h"
#include <gtest/gtest.h>
#include <thread>

namespace
{
// A listener that takes another control's assignment out of the map while
// it is told about an output value.
struct RemoverOnOutput : ControlListener
{
    void controlValueChanged (VrControl*, float) override {}
    void controlOutputChanged (float) override
    {
        if (map != nullptr && victim != nullptr)
            map->removeAssignmentsForControl (std::exchange (victim, nullptr));
    }
    ControllerMap* map = nullptr;
    VrControl* victim = nullptr;
};

struct ThreadRecorder : ControlListener
{
    void controlValueChanged (VrControl*, float) override {}
    void controlOutputChanged (float value) override
    {
        outputs.push_back (value);
        onOtherThread |= ! juce::MessageManager::getInstance()->isThisTheMessageThread();
    }
    std::vector<float> outputs;
    bool onOtherThread = false;
};

struct ControllableFixture : ::testing::Test
{
    ControlRig rig;
    TestControllerManager& manager = rig.manager;
    TestController& controller = rig.controller;
    VrControl knobA { &controller }, knobB { &controller }, knobC { &controller };
    ControllerMap& active = manager.addMap();
    ControllerMap& inactive = manager.addMap();
    TestControllable plugin { "Processor42", &manager };
    TestControllable other { "Processor43", &manager };

    void SetUp() override
    {
        manager.known.add (&plugin);
        manager.known.add (&other);
        manager.setActiveMap (&active);
    }
};
} // namespace

TEST_F (ControllableFixture, ParameterNodesNameTheirOwnerIdAndName)
{
    const auto node = plugin.createParameterNode (-1, "Processing State");
    EXPECT_EQ (node.getType().toString(), "ControllerMapNode");
    ASSERT_EQ (node.getNumProperties(), 3);
    EXPECT_EQ (node.getPropertyName (0).toString(), "ctrl_ControllableId");
    EXPECT_EQ (node.getPropertyName (1).toString(), "ctrl_ParameterId");
    EXPECT_EQ (node.getPropertyName (2).toString(), "ctrl_ParameterName");
    EXPECT_EQ (node[ControllableIds::ctrl_ControllableId].toString(), "Processor42");
    EXPECT_EQ ((int) node[ControllableIds::ctrl_ParameterId], -1);
    EXPECT_EQ (node[ControllableIds::ctrl_ParameterName].toString(), "Processing State");

    EXPECT_EQ (plugin.findControllable ("Processor42"), &plugin);
    EXPECT_EQ (plugin.findControllable ("processor42"), nullptr);
    EXPECT_EQ (plugin.findControllable ("Processor4"), nullptr);
}

TEST_F (ControllableFixture, AssignmentListHasNoDuplicatesAndToleratesNull)
{
    auto* a = active.addAssignment (&knobA, "Processor42", 1);
    ASSERT_NE (a, nullptr);
    ASSERT_EQ (plugin.getAssignments().size(), 1);

    plugin.addAssignment (a);
    plugin.addAssignment (nullptr);
    EXPECT_EQ (plugin.getAssignments().size(), 1);

    plugin.removeAssignment (nullptr);
    plugin.removeAssignment (a);
    plugin.removeAssignment (a);
    EXPECT_TRUE (plugin.getAssignments().isEmpty());
    plugin.addAssignment (a); // back, so that the map's teardown finds it
}

// A control moves a parameter: the parameter's report does not echo to that
// control, while a second control on the same parameter follows.
TEST_F (ControllableFixture, FeedbackReachesEveryBoundControlButTheSource)
{
    OutputRecorder heardA, heardB;
    knobA.addListener (&heardA);
    knobB.addListener (&heardB);
    plugin.values[1] = 0.25f;
    active.addAssignment (&knobA, "Processor42", 1);
    active.addAssignment (&knobB, "Processor42", 1);
    active.addAssignment (&knobC, "Processor42", 2);
    EXPECT_EQ (heardA.outputs, (std::vector<float> { 0.25f })); // feedback when attached
    EXPECT_EQ (heardB.outputs, (std::vector<float> { 0.25f }));

    knobA.setValueFromInput (0.6f);
    EXPECT_NEAR (plugin.values[1], 0.6f, 1.0e-6f);
    EXPECT_EQ (plugin.lastSource, &knobA);
    EXPECT_EQ (heardA.outputs.size(), 1u);
    ASSERT_EQ (heardB.outputs.size(), 2u);
    EXPECT_NEAR (heardB.outputs.back(), 0.6f, 1.0e-6f);

    // A change made elsewhere (no source) reaches both; another parameter neither.
    plugin.parameterValueChanged (1, nullptr, 0.1f);
    plugin.parameterValueChanged (7, nullptr, 0.9f);
    EXPECT_EQ (heardA.lastOutput(), 0.1f);
    EXPECT_EQ (heardB.lastOutput(), 0.1f);
    EXPECT_EQ (heardA.outputs.size(), 2u);

    knobA.removeListener (&heardA);
    knobB.removeListener (&heardB);
}

TEST_F (ControllableFixture, AssignmentsMayLeaveWhileFeedbackIsSent)
{
    active.addAssignment (&knobA, "Processor42", 1);
    active.addAssignment (&knobB, "Processor42", 1);
    active.addAssignment (&knobC, "Processor42", 1);

    // Told last to first: knobC's listener removes knobB's assignment, which
    // has not been told yet; knobA is still told, knobB is not.
    RemoverOnOutput remover;
    remover.map = &active;
    remover.victim = &knobB;
    OutputRecorder heardA, heardB;
    knobC.addListener (&remover);
    knobA.addListener (&heardA);
    knobB.addListener (&heardB);

    plugin.parameterValueChanged (1, nullptr, 0.7f);
    EXPECT_EQ (heardA.outputs, (std::vector<float> { 0.7f }));
    EXPECT_TRUE (heardB.outputs.empty());
    EXPECT_EQ (plugin.getAssignments().size(), 2);

    knobC.removeListener (&remover);
    knobA.removeListener (&heardA);
    knobB.removeListener (&heardB);
}

TEST_F (ControllableFixture, StateChangesSendOneOrZeroAndLeaveTouchAndTurnAlone)
{
    OutputRecorder heard;
    knobA.addListener (&heard);
    active.addAssignment (&knobA, "Processor42", 0x3001);

    plugin.parameterStateChanged (0x3001, true, nullptr);
    plugin.parameterStateChanged (0x3001, false, nullptr);
    EXPECT_EQ (heard.outputs, (std::vector<float> { 0.0f, 1.0f, 0.0f }));
    EXPECT_EQ (manager.getTouchAndTurnTarget(), nullptr);

    plugin.parameterStateChanged (0x3001, true, &knobA); // the source gets no echo
    EXPECT_EQ (heard.outputs.size(), 3u);

    plugin.parameterValueChanged (0x3001, nullptr, 1.0f);
    EXPECT_EQ (manager.getTouchAndTurnTarget(), &plugin);
    EXPECT_EQ (manager.getTouchAndTurnParameterId(), 0x3001);
    knobA.removeListener (&heard);
}

TEST_F (ControllableFixture, RefreshResendsTheActiveMapsCurrentValues)
{
    active.addAssignment (&knobA, "Processor42", 1);
    active.addAssignment (&knobB, "Processor43", 1);
    manager.setActiveMap (&inactive);
    inactive.addAssignment (&knobC, "Processor42", 2);
    manager.setActiveMap (&active);

    OutputRecorder heardA, heardB, heardC;
    knobA.addListener (&heardA);
    knobB.addListener (&heardB);
    knobC.addListener (&heardC);
    plugin.values[1] = 0.4f;
    plugin.values[2] = 0.9f;

    plugin.refreshControlFeedback();
    EXPECT_EQ (heardA.outputs, (std::vector<float> { 0.4f }));
    EXPECT_TRUE (heardB.outputs.empty()); // another controllable
    EXPECT_TRUE (heardC.outputs.empty()); // a map that is not active

    knobA.removeListener (&heardA);
    knobB.removeListener (&heardB);
    knobC.removeListener (&heardC);
}

// A processor that goes takes its assignments out of every map, active or
// not, and the "Touch'n Turn" target no longer points at it.
TEST_F (ControllableFixture, DestructionRemovesAssignmentsFromEveryMap)
{
    auto doomed = std::make_unique<TestControllable> ("Processor77", &manager);
    manager.known.add (doomed.get());
    active.addAssignment (&knobA, "Processor77", 1);
    active.addAssignment (&knobA, "Processor42", 1);
    manager.setActiveMap (&inactive);
    inactive.addAssignment (&knobB, "Processor77", 3);
    manager.setActiveMap (&active);
    doomed->parameterValueChanged (1, nullptr, 0.5f);
    ASSERT_EQ (manager.getTouchAndTurnTarget(), doomed.get());

    manager.known.removeFirstMatchingValue (doomed.get());
    doomed.reset();

    EXPECT_EQ (active.getAssignments().size(), 1);
    EXPECT_EQ (active.getAssignments()[0]->getControllableId(), "Processor42");
    EXPECT_TRUE (inactive.getAssignments().isEmpty());
    EXPECT_EQ (knobB.getNumListeners(), 0);
    EXPECT_EQ (manager.getTouchAndTurnTarget(), nullptr);
}

// Hosted plug-ins may report parameter changes from their audio thread;
// feedback must then reach the controls on the message thread only, in
// order, and the controls must end up at the latest value even when the
// reports come faster than they can be delivered.
TEST_F (ControllableFixture, ReportsFromOtherThreadsAreDeliveredOnTheMessageThread)
{
    ThreadRecorder heard;
    knobA.addListener (&heard);
    active.addAssignment (&knobA, "Processor42", 1);
    active.addAssignment (&knobB, "Processor42", 0x3000);
    heard.outputs.clear();

    std::thread reporter ([this] {
        for (int i = 1; i <= 10; ++i)
            plugin.parameterValueChanged (1, nullptr, (float) i / 10.0f);
        plugin.parameterStateChanged (0x3000, true, nullptr);
    });
    reporter.join();
    EXPECT_TRUE (heard.outputs.empty()); // nothing delivered on the reporting thread

    OutputRecorder heardState;
    knobB.addListener (&heardState);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! heardState.outputs.empty(); }, 2000));
    ASSERT_EQ (heard.outputs.size(), 10u);
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR (heard.outputs[(size_t) i], (float) (i + 1) / 10.0f, 1.0e-6f);
    EXPECT_EQ (heardState.outputs, (std::vector<float> { 1.0f }));
    EXPECT_FALSE (heard.onOtherThread);
    EXPECT_EQ (manager.getTouchAndTurnTarget(), &plugin);

    // A flood overflows the queue: the control still ends at the latest value.
    heard.outputs.clear();
    std::thread flood ([this] {
        for (int i = 0; i <= 5000; ++i)
            plugin.parameterValueChanged (1, nullptr, (float) i / 5000.0f);
    });
    flood.join();
    plugin.values[1] = 1.0f; // the plug-in's value after the flood
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! heard.outputs.empty() && heard.outputs.back() == 1.0f; }, 2000));
    EXPECT_LT (heard.outputs.size(), 5001u);
    EXPECT_FALSE (heard.onOtherThread);

    knobA.removeListener (&heard);
    knobB.removeListener (&heardState);
}

// Quick assign is reached from both sides: a moved control and a touched
// parameter, in either order.  The parameter changes that a bound control's
// own movement causes are not touches: the control keeps its bindings until
// the user touches another parameter.
TEST_F (ControllableFixture, QuickAssignBindsTheMovedControlToTheTouchedParameter)
{
    active.addAssignment (&knobA, "Processor43", 5);
    active.addAssignment (&knobA, "Processor43", 6);
    manager.toggleQuickAssign();
    ASSERT_TRUE (manager.isQuickAssignOn());

    knobA.setValueFromInput (0.3f);
    EXPECT_EQ (active.getAssignments().size(), 2);
    EXPECT_NEAR (other.values[5], 0.3f, 1.0e-6f); // the move itself still drives its targets

    plugin.parameterValueChanged (2, nullptr, 0.5f);
    ASSERT_NE (active.findAssignmentForParameter ("Processor42", 2), nullptr);
    EXPECT_EQ (active.findAssignmentForParameter ("Processor42", 2)->getControl(), &knobA);
    EXPECT_EQ (active.getAssignments().size(), 1); // its old bindings in this map are gone
    EXPECT_TRUE (manager.isQuickAssignOn());

    // Moving the same control or touching the same parameter again binds nothing new.
    knobA.setValueFromInput (0.4f);
    plugin.parameterValueChanged (2, nullptr, 0.6f);
    EXPECT_EQ (active.getAssignments().size(), 1);

    // Parameter first, then the control.
    other.parameterValueChanged (3, nullptr, 0.2f);
    knobB.setValueFromInput (0.9f);
    ASSERT_NE (active.findAssignmentForParameter ("Processor43", 3), nullptr);
    EXPECT_EQ (active.findAssignmentForParameter ("Processor43", 3)->getControl(), &knobB);

    manager.toggleQuickAssign();
    EXPECT_FALSE (manager.isQuickAssignOn());
    knobC.setValueFromInput (0.1f);
    plugin.parameterValueChanged (9, nullptr, 0.1f);
    EXPECT_EQ (active.findAssignmentForParameter ("Processor42", 9), nullptr);
}
