/*
 * Checks how a ControllerMap ties controls to parameters, and how it is saved, loaded and
 * duplicated. The fixture puts one controller with three controls into the manager and works on
 * the manager's active map, so stored ids lead back to the same control objects on loading. One
 * test counts the change messages of adding and removing, two save to a ValueTree and load it into
 * new maps, and the last has the manager copy a map and then switches to the copy.
 */
#include "control/ControlTestDoubles.h"
#include "engine/ids/ControllableIds.h"
#include "engine/ids/ProjectIds.h"
#include <gtest/gtest.h>

namespace
{
// Two controllables and a controller owned by the manager (so that maps
// find its controls again by id), with three controls.
struct MapFixture : ::testing::Test
{
    // Members are built in this order and destroyed in reverse: the controllables take the
    // manager's address, addController() uses the rig's data module, and the controls come from
    // the controller. Moving rig down would leave those initialisers with an object that does not
    // exist yet.
    ControlRig rig;
    TestControllerManager& manager = rig.manager;
    TestControllable first { "Processor1", &manager }, second { "Processor2", &manager };
    TestController& controller = addController();
    VrControl& knob = *controller.createControl (VrControl::knob);
    VrControl& fader = *controller.createControl (VrControl::fader);
    VrControl& button = *controller.createControl (VrControl::button);
    ControllerMap& map = *manager.getActiveMap();

    void SetUp() override
    {
        manager.known.add (&first);
        manager.known.add (&second);
    }

    TestController& addController()
    {
        auto* made = new TestController (*rig.dataModule);
        manager.getControllers().add (made);
        return *made;
    }

    static juce::StringArray propertyNames (const juce::ValueTree& tree)
    {
        // A ValueTree keeps its properties in the order they were first set, and StringArray
        // compares in order, so the callers check the order of writing and the absence of extra
        // properties as well as the names.
        juce::StringArray names;
        for (int i = 0; i < tree.getNumProperties(); ++i)
            names.add (tree.getPropertyName (i).toString());
        return names;
    }
};
} // namespace

TEST_F (MapFixture, AssignmentsAreKeyedByControlControllableAndParameter)
{
    ChangeSpy changes (map);

    auto* a = map.addAssignment (&knob, "Processor1", 1);
    ASSERT_NE (a, nullptr);
    EXPECT_TRUE (changes.sent());
    EXPECT_EQ (map.addAssignment (&knob, "Processor1", 1), a); // the same triple again
    // Reading sent() also clears it: it was true above, and is false here because the repeated
    // triple gave back the existing assignment without a message.
    EXPECT_FALSE (changes.sent());

    // Two controls on one parameter, one control on two parameters.
    auto* b = map.addAssignment (&fader, "Processor1", 1);
    auto* c = map.addAssignment (&knob, "Processor2", 1);
    ASSERT_NE (b, nullptr);
    ASSERT_NE (c, nullptr);
    EXPECT_EQ (map.getAssignments().size(), 3);
    // No control is named here, so a and b both fit; the one added first is expected.
    EXPECT_EQ (map.findAssignmentForParameter ("Processor1", 1), a);
    EXPECT_EQ (map.findAssignment (&fader, "Processor1", 1), b);
    EXPECT_TRUE (map.hasAssignment (&knob, "Processor2", 1));
    EXPECT_FALSE (map.hasAssignment (&button, "Processor2", 1));
    EXPECT_EQ (map.countAssignmentsForControl (&knob), 2);
    EXPECT_TRUE (map.isParameterAssigned ("Processor2", 1));
    EXPECT_FALSE (map.isParameterAssigned ("processor2", 1)); // ids are compared exactly
    EXPECT_EQ (map.getAssignmentsFor ("Processor1"), (juce::Array<ControlAssignment*> { a, b }));
    EXPECT_EQ (map.addAssignment (&knob, "Nowhere", 1), nullptr);
    // Throws away the messages of adding b and c, which would otherwise be taken for one sent by
    // the removal below.
    changes.sent();

    map.removeAssignment (&button, "Processor1", 1); // none: no message
    EXPECT_FALSE (changes.sent());
    map.removeAssignment (&fader, "Processor1", 1);
    EXPECT_TRUE (changes.sent());
    // After b went, a and c are left, both on the knob, so this one call empties the map.
    map.removeAssignmentsForControl (&knob); // no message
    EXPECT_FALSE (changes.sent());
    EXPECT_TRUE (map.getAssignments().isEmpty());
    // Taking an assignment out must also undo its ties at both ends, the listener on the control
    // and the entry in the controllable's own list.
    EXPECT_EQ (knob.getNumListeners(), 0);
    EXPECT_TRUE (first.getAssignments().isEmpty());
    map.removeAssignmentsForControllable ("Processor1"); // none, still a message
    EXPECT_TRUE (changes.sent());
}

TEST_F (MapFixture, TreeKeepsAssignmentsAndRebuildsSelectModeFromThem)
{
    map.setName ("Strings");
    auto* a = map.addAssignment (&knob, "Processor1", 1);
    map.addAssignment (&fader, "Processor2", 4);
    a->getTransform().reverse = true;
    a->getTransform().minOpValue = 0.25f;
    map.setSelectMode ("Processor1", true, true);
    map.setSelectMode ("Processor3", true, false); // no assignment: not kept

    juce::ValueTree tree (ProjectIds::HardwareCtrlMap);
    map.saveToTree (tree);
    EXPECT_EQ (propertyNames (tree), (juce::StringArray { "Name", "mapId" }));
    const auto stored = tree.getChildWithName (ControllableIds::Assignments);
    ASSERT_EQ (stored.getNumChildren(), 2);
    EXPECT_EQ (propertyNames (stored.getChild (0)),
               (juce::StringArray { "ParentControllerId", "ControllerId", "ControllableId", "ParameterId", "selectMode" }));
    // The control is stored as two ids, its controller's and its own, which lets another map on
    // the same data module find the same knob again.
    EXPECT_EQ ((juce::int64) stored.getChild (0)["ParentControllerId"], (juce::int64) controller.getUid());
    EXPECT_EQ ((juce::int64) stored.getChild (0)["ControllerId"], (juce::int64) knob.getId());
    EXPECT_TRUE (stored.getChild (0).getChildWithName (ControllableIds::Transform).isValid());

    // A stored assignment to a controllable that is gone is dropped, but its
    // select mode is kept.
    auto withMissing = tree.createCopy();
    // A ValueTree is a handle to shared data. Changing the child of stored directly would also
    // change tree, which is loaded once more at the end.
    auto extra = stored.getChild (1).createCopy();
    extra.setProperty (ControllableIds::ControllableId, "Processor9", nullptr);
    extra.setProperty (ControllableIds::selectMode, true, nullptr);
    withMissing.getChildWithName (ControllableIds::Assignments).appendChild (extra, nullptr);

    ControllerMap loaded (*rig.dataModule);
    loaded.loadFromTree (withMissing, true);
    EXPECT_EQ (loaded.getName(), "Strings");
    EXPECT_EQ (loaded.getMapId(), map.getMapId());
    ASSERT_EQ (loaded.getAssignments().size(), 2);
    auto* back = loaded.findAssignment (&knob, "Processor1", 1);
    ASSERT_NE (back, nullptr);
    EXPECT_TRUE (back->getTransform().reverse);
    EXPECT_EQ (back->getTransform().minOpValue, 0.25f);
    EXPECT_TRUE (back->getTransform().selectMode);
    EXPECT_TRUE (loaded.getSelectMode ("Processor1"));
    EXPECT_FALSE (loaded.getSelectMode ("Processor3"));
    EXPECT_TRUE (loaded.getSelectMode ("Processor9"));
    EXPECT_NE (loaded.findAssignment (&fader, "Processor2", 4), nullptr);

    // Without the header the name and id stay the map's own.
    ControllerMap copy (*rig.dataModule);
    const int ownId = copy.getMapId();
    copy.loadFromTree (tree, false);
    EXPECT_EQ (copy.getMapId(), ownId);
    EXPECT_TRUE (copy.getName().isEmpty());
    EXPECT_EQ (copy.getAssignments().size(), 2);
}

TEST_F (MapFixture, AnAssignmentWhoseControlIsGoneSavesEmptyAndLoadsAsNothing)
{
    auto* gone = controller.createControl (VrControl::knob);
    map.addAssignment (gone, "Processor1", 2);
    map.addAssignment (&knob, "Processor1", 1);
    // The assignment stays in the map after its control is removed. It was added first, so it is
    // child 0 below, an entry without properties that keeps the count at two.
    controller.removeControl (gone);

    juce::ValueTree tree (ProjectIds::HardwareCtrlMap);
    map.saveToTree (tree);
    const auto stored = tree.getChildWithName (ControllableIds::Assignments);
    ASSERT_EQ (stored.getNumChildren(), 2);
    EXPECT_EQ (stored.getChild (0).getNumProperties(), 0);

    ControllerMap loaded (*rig.dataModule);
    loaded.loadFromTree (tree, true);
    EXPECT_EQ (loaded.getAssignments().size(), 1);
}

// The copy must not share the map's id: global snapshots and controller map
// cues find maps by it.
TEST_F (MapFixture, ADuplicatedMapHasItsOwnIdAndStaysDetached)
{
    map.setName ("Live");
    map.addAssignment (&knob, "Processor1", 1)->getTransform().expCurve = true;
    map.addAssignment (&fader, "Processor2", 1);
    ChangeSpy changes (manager);

    auto* copy = manager.duplicateMap (&map);
    ASSERT_NE (copy, nullptr);
    EXPECT_TRUE (changes.sent());
    EXPECT_EQ (manager.getMaps().getLast(), copy);
    EXPECT_NE (copy->getMapId(), map.getMapId());
    EXPECT_EQ (copy->getName(), "Live Copy");
    ASSERT_EQ (copy->getAssignments().size(), 2);
    EXPECT_TRUE (copy->findAssignment (&knob, "Processor1", 1)->getTransform().expCurve);
    EXPECT_EQ (manager.getActiveMap(), &map);

    // Only the active map drives: the knob moves its parameter once.
    EXPECT_EQ (knob.getNumListeners(), 1);
    knob.setValueFromInput (0.5f);
    EXPECT_EQ (first.movements, 1);
    // The count goes from 1 to 2, not to 3: on activating the copy the first map must let go of
    // the knob. The same value sent again still counts as a movement.
    manager.setActiveMap (copy);
    knob.setValueFromInput (0.5f);
    EXPECT_EQ (first.movements, 2);

    EXPECT_EQ (manager.duplicateMap (nullptr), nullptr);
}
