/*
 * Exercises the controller manager: how it saves its controllers and maps into a project tree and
 * loads them back, finds controls by id, pairs a control with a parameter in quick assign, and
 * marks stored edits. A value moved on a test controller goes through the active map's assignment
 * and transform into a TestControllable, which stores and reports it, so the tests read results
 * from `values` and `movements` and feedback from `sent`. Every test gets a fresh fixture with two
 * controllables registered by id. A load or reset replaces the manager's controllers and maps, so
 * pointers to them must be fetched again afterwards.
 */
#include "ControlTestDoubles.h"
#include "base/BinaryValueTreeReader.h"
#include "control/midi/MidiControl.h"
#include "control/midi/MidiController.h"
#include "control/osc/OSCcontrol.h"
#include "control/osc/OSCcontroller.h"
#include "engine/ids/ControllableIds.h"
#include "engine/ids/ProjectIds.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>

namespace
{
// A data module whose manager holds two test controllers with controls and
// two maps, bound to two controllables.
struct ManagerFixture : ::testing::Test
{
    // Declared first because the members below refer to its manager; being destroyed in reverse
    // order, the controllables also go while that manager still exists.
    ControlRig rig;
    TestControllerManager& manager = rig.manager;
    // Assignments name their target by these ids, so tests that load a project elsewhere must
    // create controllables with the same ones.
    TestControllable first { "Processor1", &manager }, second { "Processor2", &manager };

    void SetUp() override
    {
        // `known` is what the test manager's findControllableById searches first; without these
        // entries the two ids would not lead to these objects. It holds plain pointers and owns
        // nothing.
        manager.known.add (&first);
        manager.known.add (&second);
    }

    // Puts the controller straight into the manager's list instead of calling the manager's
    // addController. The list takes over the new object, so the returned reference lasts only
    // until the controller is removed or the list is replaced.
    TestController& addController (const juce::String& name, int controls)
    {
        auto* made = new TestController (*rig.dataModule);
        made->setName (name);
        for (int i = 0; i < controls; ++i)
            made->createControl (i);
        manager.getControllers().add (made);
        return *made;
    }

    // The cast is unchecked: use it only while the entry at that index exists and is a
    // TestController, not a MIDI or OSC one.
    TestController& controllerAt (int index) { return *static_cast<TestController*> (manager.getControllers()[index]); }

    /** The tree as it comes back from a project file. */
    static juce::ValueTree throughStream (const juce::ValueTree& tree)
    {
        // Going through bytes gives the loader a tree that shares no nodes with the saved one and
        // holds only what the binary form keeps.
        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        juce::ValueTree read;
        // EXPECT, since gtest's ASSERT can't be used in a function that returns a value; after a
        // failed read the caller still gets whatever tree there is.
        EXPECT_TRUE (BinaryValueTreeReader::readData (out.getData(), out.getDataSize(), read).wasOk());
        return read;
    }
};
} // namespace

TEST_F (ManagerFixture, StartsAndResetsWithOneActiveDefaultMap)
{
    // ASSERT, because the next lines dereference the first map.
    ASSERT_EQ (manager.getMaps().size(), 1);
    EXPECT_EQ (manager.getMaps()[0]->getName(), "Default Controller Map");
    EXPECT_EQ (manager.getActiveMap(), manager.getMaps()[0]);
    EXPECT_EQ (ControllerManager::getMapDisplayName (manager.getActiveMap()), "Default Controller Map");
    EXPECT_EQ (ControllerManager::getMapDisplayName (nullptr), "No Map Selected");

    // One extra controller and one extra map, so that the reset has something to clear in both
    // lists.
    addController ("Desk", 1);
    manager.getMaps().add (new ControllerMap (*rig.dataModule));
    manager.resetToDefaultMap();
    EXPECT_TRUE (manager.getControllers().isEmpty());
    ASSERT_EQ (manager.getMaps().size(), 1);
    // Compared with the list as it is now, not with a pointer kept from before the reset, since
    // the old maps may no longer exist.
    EXPECT_EQ (manager.getActiveMap(), manager.getMaps()[0]);
}

// The project keeps its controllers, maps, assignments and active map: the
// loaded controls drive the same parameters and get feedback.
TEST_F (ManagerFixture, ProjectPartSurvivesTheProjectStream)
{
    auto& desk = addController ("Desk", 2);
    // A value other than the controller's name and ids, to show that a controller's own settings
    // travel with it.
    desk.port = 9;
    auto& pads = addController ("Pads", 1);
    auto* live = manager.getActiveMap();
    live->setName ("Live");
    auto* rehearsal = manager.getMaps().add (new ControllerMap (*rig.dataModule));
    rehearsal->setName ("Rehearsal");

    // With the minimum at 0.5 the transform's output runs from 0.5 to 1, which makes this
    // assignment's effect easy to tell from a plain one.
    live->addAssignment (desk.getControls()[0], "Processor1", 1)->getTransform().minOpValue = 0.5f;
    live->addAssignment (pads.getControls()[0], "Processor2", 3);
    // Both maps drive parameter 1 of Processor1, but from different desk controls, so a move shows
    // which map is in force.
    rehearsal->addAssignment (desk.getControls()[1], "Processor1", 1);
    // The second map is made active, so a loader that simply picked the first one would fail
    // below.
    manager.setActiveMap (rehearsal);

    juce::ValueTree project (ProjectIds::VelarionProjectFile);
    manager.saveToProject (project);
    // Controllers come first and maps second; the active map is not a child but a property of the
    // project node, holding the map's id.
    ASSERT_EQ (project.getNumChildren(), 2);
    EXPECT_EQ (project.getChild (0).getType(), ProjectIds::HardwareControllers);
    EXPECT_EQ (project.getChild (1).getType(), ProjectIds::HardwareCtrlMaps);
    EXPECT_EQ (project.getChild (0).getChild (1).getType(), ProjectIds::HardwareController);
    EXPECT_EQ (project.getChild (1).getChild (0).getType(), ProjectIds::HardwareCtrlMap);
    EXPECT_EQ ((juce::int64) project[ControllableIds::ActiveMap], (juce::int64) rehearsal->getMapId());

    // Copied as plain values. The assignments can only find their controls again if these ids come
    // back unchanged.
    const auto ids = std::make_tuple (desk.getUid(), pads.getUid(), desk.getControls()[1]->getId(),
                                      live->getMapId(), rehearsal->getMapId());

    // Into another data module with the same controllables.
    ControlRig other;
    TestControllable otherFirst ("Processor1", &other.manager), otherSecond ("Processor2", &other.manager);
    other.manager.known.add (&otherFirst);
    other.manager.known.add (&otherSecond);
    // The controllables are registered before this call, so the ids in the stored assignments can
    // be looked up from the load onwards.
    other.manager.loadFromProject (throughStream (project));

    auto& maps = other.manager.getMaps();
    auto& controllers = other.manager.getControllers();
    ASSERT_EQ (controllers.size(), 2);
    ASSERT_EQ (maps.size(), 2);
    auto& loadedDesk = *static_cast<TestController*> (controllers[0]);
    EXPECT_EQ (loadedDesk.getName(), "Desk");
    EXPECT_EQ (loadedDesk.port, 9);
    EXPECT_EQ (std::make_tuple (loadedDesk.getUid(), controllers[1]->getUid(), loadedDesk.getControls()[1]->getId(),
                                maps[0]->getMapId(), maps[1]->getMapId()),
               ids);
    EXPECT_EQ (maps[0]->getName(), "Live");
    EXPECT_EQ (other.manager.getActiveMap(), maps[1]);
    EXPECT_EQ (maps[0]->getAssignments().size(), 2);

    // Only the active map acts.
    loadedDesk.move (1, 0.75f);
    // Control 1 belongs to the active map with an untouched transform, so 0.75 arrives as 0.75.
    EXPECT_NEAR (otherFirst.values[1], 0.75f, 1.0e-6f);
    loadedDesk.move (0, 0.2f);
    // Control 0 is bound only in the inactive map, so its move leaves the count at one.
    EXPECT_EQ (otherFirst.movements, 1);

    // Switching maps switches what the controls do, with their stored
    // transforms, and sends the current values back to the controls.
    other.manager.setActiveMap (maps[0]);
    EXPECT_NEAR (loadedDesk.lastSent (loadedDesk.getControls()[0]), 0.5f, 1.0e-6f); // 0.75 is half way in 0.5..1
    loadedDesk.move (0, 0.5f);
    // 0.5 + 0.5 x 0.5 = 0.75: the stored minimum is applied. The value equals the old one, but the
    // movement still counts.
    EXPECT_NEAR (otherFirst.values[1], 0.75f, 1.0e-6f);
    loadedDesk.move (0, 0.0f);
    EXPECT_NEAR (otherFirst.values[1], 0.5f, 1.0e-6f); // the bottom of 0.5..1
    // One move through control 1 and two through control 0; sending feedback on the map switch
    // moves no parameter.
    EXPECT_EQ (otherFirst.movements, 3);

    // Loading again replaces what there is.
    other.manager.loadFromProject (throughStream (project));
    // Still two, not four. `loadedDesk` refers to a controller of the previous load and must not
    // be used from here on.
    EXPECT_EQ (other.manager.getControllers().size(), 2);
    EXPECT_EQ (other.manager.getMaps().size(), 2);
}

TEST_F (ManagerFixture, ProjectPartsWithoutActiveMapOrKnownKindLeaveThoseOut)
{
    auto& desk = addController ("Desk", 1);
    manager.getActiveMap()->addAssignment (desk.getControls()[0], "Processor1", 1);
    juce::ValueTree project (ProjectIds::VelarionProjectFile);
    manager.saveToProject (project);

    struct Case
    {
        const char* what;
        std::function<void (juce::ValueTree&)> change;
        // The counts expected after loading; the map itself stays in every case, even when its
        // assignment goes.
        int controllers, assignments;
    };
    // The last two cases spoil the controller's type, so the controller is left out, and with it
    // the assignment that needs its control: 0 and 0. They also drop ActiveMap, because the loop
    // expects no active map in every case.
    const Case cases[] = {
        { "no ActiveMap", [] (juce::ValueTree& p) { p.removeProperty (ControllableIds::ActiveMap, nullptr); }, 1, 1 },
        { "ActiveMap names no map", [] (juce::ValueTree& p) { p.setProperty (ControllableIds::ActiveMap, 12345, nullptr); }, 1, 1 },
        { "a generic controller",
          [] (juce::ValueTree& p) {
              p.getChild (0).getChild (0).removeProperty (ControllableIds::ControllerType, nullptr);
              p.removeProperty (ControllableIds::ActiveMap, nullptr);
          },
          0, 0 },
        { "an unknown kind",
          [] (juce::ValueTree& p) {
              p.getChild (0).getChild (0).setProperty (ControllableIds::ControllerType, "Foot Pedal", nullptr);
              p.removeProperty (ControllableIds::ActiveMap, nullptr);
          },
          0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A deep copy; a plain ValueTree copy would share its nodes, and each case's change would
        // carry over into the next.
        auto changed = project.createCopy();
        c.change (changed);
        // This replaces the controllers of the case before, so `desk` is no longer valid and the
        // move below goes through controllerAt.
        manager.loadFromProject (throughStream (changed));
        EXPECT_EQ (manager.getActiveMap(), nullptr);
        EXPECT_EQ (manager.getControllers().size(), c.controllers);
        ASSERT_EQ (manager.getMaps().size(), 1);
        EXPECT_EQ (manager.getMaps()[0]->getAssignments().size(), c.assignments);

        // Nothing is driven while no map is active.
        if (c.controllers > 0)
        {
            const int before = first.movements;
            controllerAt (0).move (0, 0.5f);
            EXPECT_EQ (first.movements, before);
        }
    }

    // An invalid tree leaves no map at all, unlike resetToDefaultMap, which puts one back.
    manager.loadFromProject (juce::ValueTree());
    EXPECT_TRUE (manager.getMaps().isEmpty());
    EXPECT_TRUE (manager.getControllers().isEmpty());
}

TEST_F (ManagerFixture, ControlsAreFoundByIdWithinOneControllerOrAny)
{
    auto& a = addController ("A", 2);
    auto& b = addController ("B", 1);
    const int id = b.getControls()[0]->getId();

    // A controller id of 0 searches all controllers; another value limits the search to the
    // controller with that uid, and 1 below matches none.
    EXPECT_EQ (manager.findControl (id, 0), b.getControls()[0]);
    EXPECT_EQ (manager.findControl (id, b.getUid()), b.getControls()[0]);
    EXPECT_EQ (manager.findControl (id, a.getUid()), nullptr);
    EXPECT_EQ (manager.findControl (a.getControls()[1]->getId(), 0), a.getControls()[1]);
    EXPECT_EQ (manager.findControl (id, 1), nullptr);

    ChangeSpy changes (manager);
    manager.removeController (&a);
    EXPECT_TRUE (changes.sent());
    EXPECT_EQ (manager.getControllers().size(), 1);
    // It lives on the stack, so the manager must not delete a controller that is missing from its
    // list.
    TestController stranger (*rig.dataModule);
    manager.removeController (&stranger); // not the manager's: only the message
    EXPECT_TRUE (changes.sent());
    EXPECT_EQ (manager.getControllers().size(), 1);
}

TEST_F (ManagerFixture, SettingTheActiveMapAgainResendsItsFeedback)
{
    auto& desk = addController ("Desk", 2);
    auto* map = manager.getActiveMap();
    map->addAssignment (desk.getControls()[0], "Processor1", 1);
    map->addAssignment (desk.getControls()[1], "Processor2", 2);
    // Written directly into the stored values, so nothing is reported and the controls can learn
    // of them only through the resend.
    first.values[1] = 0.4f;
    second.values[2] = 0.6f;
    // Drops anything sent while the assignments were made, so the count below covers the resend
    // alone.
    desk.sent.clear();

    manager.setActiveMap (map);
    // One message per assignment, although the map was active already.
    ASSERT_EQ (desk.sent.size(), 2u);
    EXPECT_NEAR (desk.lastSent (desk.getControls()[0]), 0.4f, 1.0e-6f);
    EXPECT_NEAR (desk.lastSent (desk.getControls()[1]), 0.6f, 1.0e-6f);
}

// Quick assign holds the control and the parameter it waits to pair only
// weakly: either may be deleted during its five-second window.
TEST_F (ManagerFixture, QuickAssignForgetsAControlOrControllableThatWentInItsWindow)
{
    auto& desk = addController ("Desk", 2);
    auto* map = manager.getActiveMap();
    manager.toggleQuickAssign();

    // The moved control goes, then a parameter is touched.
    auto* moved = desk.getControls()[0];
    // The first half of a pair: the control now waits for a parameter to be touched.
    moved->setValueFromInput (0.5f);
    desk.removeControl (moved);
    // A null source means that the change came from no control, as when a user touches the
    // parameter itself.
    first.parameterValueChanged (1, nullptr, 0.3f);
    EXPECT_TRUE (map->getAssignments().isEmpty());

    // The touched controllable goes, then a control moves.
    {
        TestControllable passing ("Processor7", &manager);
        manager.known.add (&passing);
        passing.parameterValueChanged (2, nullptr, 0.2f);
        // Has to happen before the scope ends, or `known` would keep a pointer to a destroyed
        // object that the next id lookup would follow.
        manager.known.removeFirstMatchingValue (&passing);
    }
    // After the removal above, index 0 is the desk's former second control. The map staying empty
    // also shows that the earlier touch of `first` is no longer waiting.
    desk.move (0, 0.1f);
    EXPECT_TRUE (map->getAssignments().isEmpty());

    // And the pairing still works afterwards.
    second.parameterValueChanged (4, nullptr, 0.9f);
    // The last move still waits as the first half, so this touch completes the pair without
    // another move.
    ASSERT_NE (map->findAssignmentForParameter ("Processor2", 4), nullptr);
    EXPECT_EQ (map->findAssignmentForParameter ("Processor2", 4)->getControl(), desk.getControls()[0]);
    manager.toggleQuickAssign();
}

TEST_F (ManagerFixture, QuickAssignEndsByItselfAtTheFifthTick)
{
    ChangeSpy changes (manager);
    manager.toggleQuickAssign();
    ASSERT_TRUE (manager.isQuickAssignOn());
    // Uses up the message sent by switching on, so the final check can only see the one sent at
    // the end.
    changes.sent();

    // 3.5 seconds lie well inside the five-second window. The wait after it returns as soon as the
    // mode ends and allows up to 7.5 seconds in total, which leaves room for late timer ticks.
    TestHelpers::runMessageLoopFor (3500);
    EXPECT_TRUE (manager.isQuickAssignOn());
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! manager.isQuickAssignOn(); }, 4000));
    EXPECT_TRUE (changes.sent());
}

// Every change of what a project stores of the controllers leaves the data
// module's edit mark, which the project collects; what it does not store
// (learning, moving a control, quick assign, the same value again) and the
// manager's own rebuilds leave none.
TEST_F (ManagerFixture, EditsOfTheStoredControllerPartMarkTheProjectAndNothingElseDoes)
{
    auto& desk = addController ("Desk", 2);
    auto* knob = desk.getControls()[0];
    auto* map = manager.getActiveMap();
    map->setName ("Live");
    map->addAssignment (knob, "Processor1", 1);
    ControllerManager& base = manager; // the test double has an addMap of its own
    auto* spare = base.addMap ("Spare");

    auto midi = std::make_unique<MidiController> (*rig.dataModule);
    // The manager takes ownership and returns the base type; the cast holds because the object was
    // just made as a MidiController.
    auto* keys = static_cast<MidiController*> (manager.addController (std::move (midi)));
    auto* pad = static_cast<MidiControl*> (keys->createControl (VrControl::button));
    auto* osc = static_cast<OSCcontroller*> (manager.addController (std::make_unique<OSCcontroller> (*rig.dataModule)));
    auto* fader = static_cast<OSCcontrol*> (osc->createControl (VrControl::fader));

    // Taken before the cases change anything, so the load case near the end has a complete project
    // part to read.
    juce::ValueTree stored ("Project");
    manager.saveToProject (stored);

    struct Case
    {
        const char* what;
        std::function<void()> edit;
        // Whether the edit must leave a mark. A write through getTransform() passes no setter,
        // which is why the case that edits a control in place calls markEdited() itself.
        bool marks;
    };
    // The cases run in order on shared state. Repeats rely on the line before: "mixer/fader1" is
    // kept with a leading slash, so "/mixer/fader1" changes nothing. Learning must be on before
    // the MIDI message, and clearing the knob's assignments needs its Processor1 one still there.
    // The getLast() removals hit objects added by earlier cases, so the captured pointers stay
    // valid. Loading and resetting replace those objects and must stay last.
    const Case cases[] = {
        { "a controller added", [&] { manager.addController (std::make_unique<TestController> (*rig.dataModule)); }, true },
        { "a controller renamed", [&] { desk.setName ("Desk 2"); }, true },
        { "a controller given its own name", [&] { desk.setName ("Desk 2"); }, false },
        { "a control added", [&] { desk.createControl (VrControl::knob); }, true },
        { "a control renamed", [&] { knob->setName ("Volume"); }, true },
        { "a control's style", [&] { knob->setControlStyle (VrControl::fader); }, true },
        { "a control edited in place", [&] { knob->getTransform().reverse = true; knob->markEdited(); }, true },
        { "learning switched on", [&] { pad->setLearning (true); }, false },
        { "a MIDI message learned", [&] { pad->learnFrom (juce::MidiMessage::controllerEvent (1, 7, 90)); }, true },
        { "a control moved", [&] { knob->setValueFromInput (0.5f); }, false },
        { "a MIDI input chosen", [&] { keys->setInputDevice (MidiController::allDevices); }, true },
        { "the same MIDI input", [&] { keys->setInputDevice (MidiController::allDevices); }, false },
        { "a MIDI output chosen", [&] { keys->setOutputDevice (MidiController::allDevices); }, true },
        { "an OSC peer", [&] { osc->setHostAddress ("127.0.0.1"); }, true },
        { "an OSC input port", [&] { osc->setInputPort (0); }, false },
        { "an OSC output port", [&] { osc->setOutputPort (9100); }, true },
        { "an OSC address typed", [&] { fader->setAddress ("mixer/fader1"); }, true },
        { "the same OSC address", [&] { fader->setAddress ("/mixer/fader1"); }, false },
        { "an OSC address learned", [&] { fader->takeAddress ("/mixer/fader2"); }, true },
        { "an assignment made", [&] { map->addAssignment (knob, "Processor2", 2); }, true },
        { "the same assignment again", [&] { map->addAssignment (knob, "Processor2", 2); }, false },
        { "select mode", [&] { map->setSelectMode ("Processor2", true, true); }, true },
        { "an assignment removed", [&] { map->removeAssignment (knob, "Processor2", 2); }, true },
        { "a control's assignments cleared", [&] { map->removeAssignmentsForControl (knob); }, true },
        { "a map renamed", [&] { spare->setName ("Encore"); }, true },
        { "another map made active", [&] { manager.setActiveMap (spare); }, true },
        { "the active map set again", [&] { manager.setActiveMap (spare); }, false },
        { "a map duplicated", [&] { manager.duplicateMap (map); }, true },
        { "a map added", [&] { base.addMap ("Extra"); }, true },
        { "a map removed", [&] { manager.removeMap (manager.getMaps().getLast()); }, true },
        { "quick assign switched", [&] { manager.toggleQuickAssign(); manager.toggleQuickAssign(); }, false },
        { "a control removed", [&] { desk.removeControl (desk.getControls().getLast()); }, true },
        { "a controller removed", [&] { manager.removeController (manager.getControllers().getLast()); }, true },
        { "the project part loaded", [&] { manager.loadFromProject (stored); }, false },
        { "reset for a new project", [&] { manager.resetToDefaultMap(); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Clears the marks left by the setup or the previous case; otherwise a case that expects
        // none would fail because of its predecessor.
        rig.dataModule->takeProcessorEdits();
        c.edit();
        EXPECT_EQ (rig.dataModule->hasProcessorEdits(), c.marks);
    }
}
