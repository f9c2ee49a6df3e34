/*
 * Checks how program actions, that is commands, view set recalls and "Touch'n Turn", are offered
 * as parameters and driven by controls. A single controllable, "ProgramActions", stands for them
 * all, and the parameter id alone decides which kind of action a value reaches. Commands are
 * posted to the message loop, so the tests must run it before looking at the result; view set
 * recalls and forwarded turns are visible as soon as the call returns. The fixture joins a command
 * manager, a recording target and a recording view set recaller around the object under test.
 */
#include "control/ControlTestDoubles.h"
#include "control/TestCommandTarget.h"
#include "support/TestHelpers.h"
#include "control/program/ProgramActionControl.h"
#include "control/program/ViewSetRecaller.h"
#include "engine/ids/ControllableIds.h"
#include <gtest/gtest.h>

namespace
{
// Keeps every index in call order, so a repeated recall shows up as a second entry.
struct RecordingViewSets : ViewSetRecaller
{
    void recallViewSet (int index) override { recalled.push_back (index); }
    std::vector<int> recalled;
};

// A Transport command stands between two General ones, so the tree must group by category and not
// by neighbouring entries. "General" and "View Sets" are also the categories that gain extra nodes
// which are not commands.
const std::vector<TestCommand> rootCommands = {
    { 0x1001, "Save Project", "General" },
    { 0x2001, "Start / Stop Transport", "Transport" },
    { 0x1002, "Open Project", "General" },
    { 0x3001, "Recall View Set 1", "View Sets" },
    { 0x101400, "Quick Assign", "General" },
};

struct ProgramActionFixture : ::testing::Test
{
    ControlRig rig;
    TestControllerManager& manager = rig.manager;
    TestController& controller = rig.controller;
    juce::ApplicationCommandManager commands;
    TestCommandTarget root { rootCommands };
    RecordingViewSets viewSets;
    // Declared after the command manager and the recaller it is given, so it is destroyed before
    // them.
    ProgramActionControl actions { commands, &viewSets, &manager };

    void SetUp() override
    {
        commands.registerAllCommandsForTarget (&root);
        commands.setFirstCommandTarget (&root);
        // Listing the object here lets a map assignment reach it by its id, "ProgramActions".
        manager.known.add (&actions);
    }

    // root is destroyed before commands, so the manager must let go of it first.
    void TearDown() override { commands.setFirstCommandTarget (nullptr); }

    static juce::StringArray namesOf (const juce::ValueTree& group)
    {
        juce::StringArray names;
        for (const auto& child : group)
            names.add (child[ControllableIds::ctrl_ParameterName].toString());
        return names;
    }
};
} // namespace

TEST_F (ProgramActionFixture, TreeListsCommandGroupsThenViewSetsAndTouchAndTurn)
{
    juce::ValueTree parent ("ProgramActionsTree");
    actions.getParameterTree (parent);

    EXPECT_EQ (namesOf (parent), juce::StringArray ({ "General", "Transport", "View Sets" }));
    for (const auto& group : parent)
    {
        // The id -1 marks a group; only the nodes below it stand for something that can be
        // assigned.
        EXPECT_EQ ((int) group[ControllableIds::ctrl_ParameterId], -1);
        for (const auto& node : group)
            EXPECT_EQ (node[ControllableIds::ctrl_ControllableId].toString(), "ProgramActions");
    }

    const auto general = parent.getChild (0);
    EXPECT_EQ (namesOf (general), juce::StringArray ({ "Save Project", "Open Project", "Quick Assign", "Touch'n Turn" }));
    EXPECT_EQ ((int) general.getChild (2)[ControllableIds::ctrl_ParameterId], 0x101400);
    // Touch'n Turn is no registered command. Its id lies outside the command ids, and its node
    // follows the General commands.
    EXPECT_EQ ((int) general.getChild (3)[ControllableIds::ctrl_ParameterId], 0x201401);

    const auto viewSetGroup = parent.getChild (2);
    // One registered command, "Recall View Set 1", plus 22 generated nodes for the view sets 11 to
    // 32.
    ASSERT_EQ (viewSetGroup.getNumChildren(), 1 + 22);
    EXPECT_EQ (viewSetGroup.getChild (1)[ControllableIds::ctrl_ParameterName].toString(), "Recall View Set 11");
    // Generated ids count up from 0x200100 while the names start at 11. The last is 0x200115: 0x15
    // is 21, and 11 + 21 gives 32.
    EXPECT_EQ ((int) viewSetGroup.getChild (1)[ControllableIds::ctrl_ParameterId], 0x200100);
    EXPECT_EQ (viewSetGroup.getChild (22)[ControllableIds::ctrl_ParameterName].toString(), "Recall View Set 32");
    EXPECT_EQ ((int) viewSetGroup.getChild (22)[ControllableIds::ctrl_ParameterId], 0x200115);
}

TEST_F (ProgramActionFixture, TreeWithoutThoseCategoriesHasNoViewSetOrTouchAndTurnNodes)
{
    juce::ApplicationCommandManager transportOnly;
    TestCommandTarget target ({ { 0x2001, "Tempo Tap", "Transport" } });
    transportOnly.registerAllCommandsForTarget (&target);
    // Neither a recaller nor a manager is given, so building the tree must work without both.
    ProgramActionControl bare (transportOnly, nullptr, nullptr);

    juce::ValueTree parent ("ProgramActionsTree");
    bare.getParameterTree (parent);
    ASSERT_EQ (parent.getNumChildren(), 1);
    EXPECT_EQ (namesOf (parent.getChild (0)), juce::StringArray ({ "Tempo Tap" }));

    juce::ValueTree invalid;
    bare.getParameterTree (invalid); // nothing to append to: nothing happens
    EXPECT_FALSE (invalid.isValid());
}

// A button sends 1 on press and 0 on release.
TEST_F (ProgramActionFixture, CommandsRunOnTheToggleTest)
{
    struct Case
    {
        bool toggle;
        float minIn, value;
        bool runs;
    };
    // Without toggle a value must lie strictly above minIn to run the command: at a minimum of
    // 0.5, the value 0.5 does nothing and 0.6 runs it. With toggle, 0.5 is not enough although it
    // is above the minimum of 0.
    const Case cases[] = {
        { false, 0, 1, true },      // press
        { false, 0, 0, false },     // release
        { false, 0.5f, 0.5f, false },
        { false, 0.5f, 0.6f, true },
        { true, 0, 1, true },       // toggle: only the top value runs it
        { true, 0, 0.5f, false },
        { true, 0, 0, false },
    };
    for (const auto& c : cases)
    {
        root.performed.clear();
        ControllerTransformOptions transform;
        transform.toggle = c.toggle;
        transform.minInpValue = c.minIn;

        // The call returns true even for a release that runs nothing, so the result does not tell
        // whether a command was started.
        EXPECT_TRUE (actions.setParameterFromControl (0x2001, transform, nullptr, c.value));
        EXPECT_TRUE (root.performed.empty()) << "commands run later, on the message loop";
        // When no command is expected, the loop runs for 30 ms so that a wrongly posted one would
        // be seen. When one is expected, the next line waits for it, up to two seconds.
        TestHelpers::runMessageLoopFor (c.runs ? 0 : 30);
        TestHelpers::runMessageLoopUntil ([&] { return ! root.performed.empty(); }, c.runs ? 2000 : 1);

        ASSERT_EQ (root.performed.size(), c.runs ? 1u : 0u) << "toggle " << c.toggle << " value " << c.value;
        if (c.runs)
        {
            const auto& info = root.performed.front();
            EXPECT_EQ (info.commandID, 0x2001);
            // The target sees a direct invocation, with no component and no key behind it.
            EXPECT_EQ (info.invocationMethod, juce::ApplicationCommandTarget::InvocationInfo::direct);
            EXPECT_EQ (info.originatingComponent, nullptr);
            EXPECT_FALSE (info.isKeyDown);
        }
    }

    // Ids that name no command, and ids between the commands and the view sets, do nothing.
    ControllerTransformOptions transform;
    // The ids sit next to the valid ranges: 0x2000FF and 0x200132 enclose the view sets, and
    // 0x201400 and 0x201402 enclose Touch'n Turn.
    for (int id : { 0, -1, 0x4242, 0x200001, 0x2000FF, 0x200132, 0x201400, 0x201402 })
        EXPECT_TRUE (actions.setParameterFromControl (id, transform, nullptr, 1.0f));
    TestHelpers::runMessageLoopFor (30);
    EXPECT_TRUE (root.performed.empty());
    EXPECT_TRUE (viewSets.recalled.empty());
}

TEST_F (ProgramActionFixture, ViewSetIdsRecallTheirIndexOnEveryMovement)
{
    ControllerTransformOptions transform;
    // The index is id - 0x200100 + 10, counted from 0. For 0x200131 that is 49 + 10 = 59, so ids
    // beyond the 22 listed in the tree are accepted too.
    const std::pair<int, int> cases[] = { { 0x200100, 10 }, { 0x200115, 31 }, { 0x200116, 32 }, { 0x200131, 59 } };
    for (auto [id, index] : cases)
    {
        viewSets.recalled.clear();
        // Unlike commands, a recall ignores the value and happens within the call, so no message
        // loop is needed here.
        actions.setParameterFromControl (id, transform, nullptr, 1.0f);
        actions.setParameterFromControl (id, transform, nullptr, 0.0f); // the release recalls again
        EXPECT_EQ (viewSets.recalled, (std::vector<int> { index, index })) << id;
    }

    // Without a recaller a view set id is still accepted, but nothing is recalled.
    ProgramActionControl withoutWindows (commands, nullptr, &manager);
    EXPECT_TRUE (withoutWindows.setParameterFromControl (0x200100, transform, nullptr, 1.0f));
    EXPECT_EQ (withoutWindows.getParameterValue (0x200100), 0.0f);
    EXPECT_EQ (withoutWindows.getControllableId(), "ProgramActions");
    EXPECT_EQ (withoutWindows.getControllableTypeId(), "ProgramActions");
}

// A button bound to a command through the active map: the press runs it,
// the release does not, and the control is shown 0.
TEST_F (ProgramActionFixture, BoundButtonRunsItsCommandOncePerPress)
{
    VrControl button (&controller);
    OutputRecorder shown;
    button.addListener (&shown);
    auto& map = manager.addMap();
    manager.setActiveMap (&map);
    ASSERT_NE (map.addAssignment (&button, "ProgramActions", 0x1002), nullptr);
    // The assignment itself already sends the action's value, 0, to the control.
    EXPECT_EQ (shown.outputs, (std::vector<float> { 0.0f }));

    // Press and release both come before the loop runs, so the release must not cancel the posted
    // command.
    button.setValueFromInput (1.0f);
    button.setValueFromInput (0.0f);
    TestHelpers::runMessageLoopUntil ([&] { return ! root.performed.empty(); }, 2000);
    // Runs on after the first command, so that a second one caused by the release would be
    // counted.
    TestHelpers::runMessageLoopFor (30);
    ASSERT_EQ (root.performed.size(), 1u);
    EXPECT_EQ (root.performed.front().commandID, 0x1002);
    // shown is destroyed before button, so it must be taken off the listener list first.
    button.removeListener (&shown);
}

// Touch a plug-in parameter, then turn the "Touch'n Turn" control: the
// parameter follows through that control's assignment transform, and the
// parameter's report comes back to the control as feedback.
TEST_F (ProgramActionFixture, TouchAndTurnDrivesTheLastTouchedParameter)
{
    TestControllable plugin ("Processor42", &manager);
    manager.known.add (&plugin);
    VrControl turn (&controller);
    OutputRecorder shown;
    turn.addListener (&shown);
    auto& map = manager.addMap();
    manager.setActiveMap (&map);
    auto* assignment = map.addAssignment (&turn, "ProgramActions", 0x201401);
    ASSERT_NE (assignment, nullptr);
    assignment->getTransform().maxOpValue = 0.5f; // the turn covers half the parameter's range

    plugin.parameterValueChanged (3, nullptr, 0.2f); // the plug-in reports a touched parameter
    EXPECT_EQ (manager.getTouchAndTurnTarget(), &plugin);
    // Feedback runs backwards through the transform: the parameter's 0.2 divided by the maximum of
    // 0.5 puts the control at 0.4.
    EXPECT_NEAR (shown.lastOutput(), 0.4f, 1.0e-6f);

    turn.setValueFromInput (0.8f);
    // Forwards, 0.8 * 0.5 gives 0.4 at the parameter. Its report is turned back into 0.8, so the
    // control is shown the position it was turned to.
    EXPECT_NEAR (plugin.values[3], 0.4f, 1.0e-6f);
    EXPECT_EQ (plugin.lastSource, nullptr); // forwarded movements have no source control
    EXPECT_NEAR (shown.lastOutput(), 0.8f, 1.0e-6f);

    // The target goes: the control then drives nothing.
    map.removeAssignmentsForControllable ("Processor42");
    // plugin is a local, while the manager lives on in the fixture, so its pointer must leave the
    // list before the test returns. Clearing also drops the fixture's own entry, which is put
    // back.
    manager.known.clear();
    manager.known.add (&actions);
    turn.removeListener (&shown);
}

TEST_F (ProgramActionFixture, TouchAndTurnWithoutALiveTargetDoesNothing)
{
    ControllerTransformOptions transform;
    EXPECT_TRUE (actions.setParameterFromControl (0x201401, transform, nullptr, 0.5f)); // never touched

    {
        // The inner block ends the target's life while it is the last one touched. The turn that
        // follows must not reach the destroyed object.
        TestControllable gone ("Processor9", &manager);
        gone.parameterValueChanged (1, nullptr, 0.3f);
        ASSERT_EQ (manager.getTouchAndTurnTarget(), &gone);
    }
    EXPECT_TRUE (actions.setParameterFromControl (0x201401, transform, nullptr, 0.5f));

    // Pointing at itself must not make the action call itself for ever.
    manager.setTouchAndTurnTarget (&actions, 0x201401, 0.0f);
    EXPECT_TRUE (actions.setParameterFromControl (0x201401, transform, nullptr, 0.5f));

    ProgramActionControl withoutManager (commands, &viewSets, nullptr);
    // Without a manager there is nowhere to look up a target, and the value is still accepted.
    EXPECT_TRUE (withoutManager.setParameterFromControl (0x201401, transform, nullptr, 0.5f));
}
