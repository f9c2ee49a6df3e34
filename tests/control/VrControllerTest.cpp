/*
 * Checks a whole controller against the manager, map and presets around it: what its tree holds,
 * how it is saved to and loaded from a file, and how controls and presets are removed, added or
 * refused. The fixture sets up a bound controller with one stored preset, and the tests compare
 * trees, files and the rig's state from there. Questions to the user are answered by replies
 * queued before the call that asks, so the order of the prompts matters. Files come from a
 * temporary home folder.
 */
#include "ControlTestDoubles.h"
#include "base/BinaryValueTreeReader.h"
#include "control/maps/ControllerMapPresetList.h"
#include "engine/ids/ControllableIds.h"
#include "engine/ids/ProjectIds.h"
#include "support/FifoTrap.h"
#include "support/HostileValueTrees.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryAppDataFolder.h"
#include <gtest/gtest.h>

namespace
{
// A controller owned by the manager with a knob and a button, bound in the
// active map to a controllable, and a preset of that binding.
struct ControllerFixture : ::testing::Test
{
    // Members are built in this order and destroyed in reverse: target needs the manager inside
    // rig, and addController, which makes desk, needs rig as well.
    TemporaryAppDataFolder appData;
    ScriptedPrompts prompts;
    ControlRig rig;
    TestControllerManager& manager = rig.manager;
    TestControllable target { "Processor1", &manager };
    // Only a reference: the manager's list holds the controller.
    TestController& desk = addController();

    void SetUp() override
    {
        manager.known.add (&target);
        desk.setName ("Desk");
        // Not the default of 0, so a load that skips the kind's own setting is noticed.
        desk.port = 7;
        auto* knob = desk.createControl (VrControl::knob);
        knob->setName ("Volume");
        // The knob and the button get different transform flags, so a copy that mixes up the two
        // controls is noticed.
        knob->getTransform().expCurve = true;
        auto* button = desk.createControl (VrControl::button);
        button->getTransform().toggle = true;

        auto* map = manager.getActiveMap();
        // Set on the assignment's transform, not on the knob's own; the file round trip looks for
        // this 0.1 again after the preset is applied.
        map->addAssignment (knob, "Processor1", 1)->getTransform().minOpValue = 0.1f;
        map->addAssignment (button, "Processor1", 2);
        map->setSelectMode ("Processor1", true, true);
        // The reply must be queued before createMapPreset asks for a name. This prompt is
        // therefore the first entry of getAsked() in each test here.
        prompts.replyName ("Faders");
        desk.createMapPreset ("Processor1", map);
    }

    // Adds the controller straight to the manager's list, without the loading path. The reference
    // holds only while the controller stays in that list.
    TestController& addController()
    {
        auto* made = new TestController (*rig.dataModule);
        manager.getControllers().add (made);
        return *made;
    }

    juce::File file (const juce::String& name) const { return appData.getHome().getChildFile (name); }

    // The tree in JUCE's binary form, as the bytes of a file, so that tests can cut, extend or
    // swap them before writing.
    static juce::MemoryBlock streamOf (const juce::ValueTree& tree)
    {
        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        return out.getMemoryBlock();
    }

    // saveToTree is virtual and not const, hence the cast; the kind's override runs, so TestPort
    // is in the tree too.
    static juce::ValueTree treeOf (const VrController& controller)
    {
        juce::ValueTree tree (ProjectIds::HardwareController);
        const_cast<VrController&> (controller).saveToTree (tree);
        return tree;
    }

    /** The controllers, maps and assignments there are, as text. */
    juce::String rigState()
    {
        // Comparing this text before and after a step shows changes only in what saveToProject
        // writes.
        juce::ValueTree project ("P");
        manager.saveToProject (project);
        return project.toXmlString();
    }
};
} // namespace

TEST_F (ControllerFixture, TreeHoldsTheControllerItsControlsAndPresets)
{
    const auto tree = treeOf (desk);
    EXPECT_EQ (tree.getPropertyName (0).toString(), "ControllerName");
    EXPECT_EQ (tree.getPropertyName (1).toString(), "ControllerType");
    EXPECT_EQ (tree.getPropertyName (2).toString(), "uID");
    EXPECT_EQ (tree.getPropertyName (3).toString(), "TestPort"); // the kind's own, after the base's
    EXPECT_EQ (tree[ControllableIds::ControllerType].toString(), TestController::typeName);
    ASSERT_EQ (tree.getNumChildren(), 2);
    EXPECT_EQ (tree.getChild (0).getType(), ControllableIds::Controls);
    EXPECT_EQ (tree.getChild (0).getNumChildren(), 2);
    EXPECT_EQ (tree.getChild (0).getChild (0).getType(), ProjectIds::HardwareControl);
    EXPECT_EQ (tree.getChild (1).getType(), ControllableIds::MapPresets);

    // The path down is MapPresets, Presets, MapPreset, ControllerMapPreset, Assignments.
    const auto preset = tree.getChild (1).getChildWithName (ControllableIds::Presets).getChild (0);
    EXPECT_EQ (preset.getType(), ControllableIds::MapPreset);
    EXPECT_EQ (preset[ControllableIds::Name].toString(), "Faders");
    // The preset keeps the type of the controllable, not the name "Processor1" it was made from,
    // so it can be matched by type.
    EXPECT_EQ (preset[ControllableIds::TypeId].toString(), "TestType");
    const auto stored = preset.getChildWithName (ControllableIds::ControllerMapPreset);
    EXPECT_TRUE ((bool) stored[ControllableIds::SelectMode]);
    // The knob's and the button's, both made in SetUp.
    EXPECT_EQ (stored.getChildWithName (ControllableIds::Assignments).getNumChildren(), 2);
}

// Saved to a file and loaded as a new controller: the same name, kind,
// controls and presets, but a uID of its own that its presets point at.
TEST_F (ControllerFixture, FileRoundTripMakesASecondSeparateController)
{
    const auto path = file ("desk.ctrl2");
    prompts.replyFile (path);
    desk.saveWithFileChooser();
    // The last prompt is the chooser's; its recorded message is the file pattern.
    EXPECT_EQ (prompts.getAsked().back().title, "Save Controller");
    EXPECT_EQ (prompts.getAsked().back().message, "*.ctrl2");

    juce::ValueTree raw;
    // Read back without the manager, to see the root type on disk: VRController, not the
    // HardwareController that treeOf uses.
    ASSERT_TRUE (BinaryValueTreeReader::readFile (path, raw).wasOk());
    EXPECT_EQ (raw.getType(), ControllableIds::VRController);

    ChangeSpy changes (manager);
    auto* loaded = dynamic_cast<TestController*> (manager.loadControllerFromFile (path));
    // Null when the load failed, and also when the manager made a controller of another kind.
    ASSERT_NE (loaded, nullptr);
    EXPECT_TRUE (changes.sent());
    ASSERT_EQ (manager.getControllers().size(), 2);
    EXPECT_EQ (manager.getControllers()[1], loaded);
    EXPECT_NE (loaded->getUid(), desk.getUid());
    EXPECT_EQ (loaded->getName(), "Desk");
    EXPECT_EQ (loaded->port, 7);
    ASSERT_EQ (loaded->getControls().size(), 2);
    for (int i = 0; i < 2; ++i)
    {
        auto* original = desk.getControls()[i];
        auto* copy = loaded->getControls()[i];
        // Control ids are kept, so the original and the copy have controls with equal ids. Only
        // the controller's uID tells them apart, which is why the presets below must carry the new
        // one.
        EXPECT_EQ (copy->getId(), original->getId());
        EXPECT_EQ (copy->getName(), original->getName());
        EXPECT_EQ (copy->getControlStyle(), original->getControlStyle());
        EXPECT_EQ (copy->getTransform().expCurve, original->getTransform().expCurve);
        EXPECT_EQ (copy->getTransform().toggle, original->getTransform().toggle);
    }

    // The copy's preset applies its own controls, found by their new
    // controller's uID.
    auto& presets = loaded->getPresetList();
    ASSERT_EQ (presets.getNumPresets(), 1);
    EXPECT_EQ (presets.getPreset (0)->name, "Faders");
    for (const auto& a : presets.getPreset (0)->tree.getChildWithName (ControllableIds::Assignments))
        EXPECT_EQ ((juce::int64) a[ControllableIds::ParentControllerId], (juce::int64) loaded->getUid());
    // The controllable is chosen first; applyPreset takes only the index of the preset.
    presets.setControllable ("Processor1");
    presets.applyPreset (0);
    auto* map = manager.getActiveMap();
    // Still two, not four: the desk's assignments from SetUp are replaced by those of the copy.
    ASSERT_EQ (map->getAssignmentsFor ("Processor1").size(), 2);
    EXPECT_EQ (map->getAssignmentsFor ("Processor1")[0]->getControl(), loaded->getControls()[0]);
    EXPECT_EQ (map->getAssignmentsFor ("Processor1")[0]->getTransform().minOpValue, 0.1f);

    // A second load is a third controller.
    ASSERT_NE (manager.loadControllerFromFile (path), nullptr);
    // The desk, the first copy and this one.
    EXPECT_EQ (manager.getControllers().size(), 3);
    EXPECT_EQ (prompts.getNumPending(), 0);
}

// Refused as a whole: nothing of a damaged file reaches the rig.
TEST_F (ControllerFixture, UnusableControllerFilesAreReportedAndChangeNothing)
{
    // A valid file image with the right root type. The cut and the extended cases below are made
    // from it, so the damage is the only thing wrong with them.
    const auto whole = streamOf ([this] {
        juce::ValueTree tree (ControllableIds::VRController);
        desk.saveToTree (tree);
        return tree;
    }());
    juce::ValueTree unknownKind (ControllableIds::VRController);
    unknownKind.setProperty (ControllableIds::ControllerType, "Foot Pedal", nullptr);

    // The cases fail at different depths: bytes that are no tree, a tree that ends early or has
    // data after it, a sound tree of the wrong type, and the right type with a missing or unknown
    // kind. The text case has 17 bytes, without the closing null.
    std::vector<HostileValueTrees::Case> files {
        { "empty", {} },
        { "not a value tree", juce::MemoryBlock ("VRController 1.0\n", 17) },
        { "cut short", juce::MemoryBlock (whole.getData(), whole.getSize() - 7) },
        { "bytes after the tree", [&] { auto b = whole; b.append ("x", 1); return b; }() },
        { "another kind of tree", streamOf (juce::ValueTree (ProjectIds::VelarionProjectFile)) },
        { "a controller of no kind", streamOf (juce::ValueTree (ControllableIds::VRController)) },
        { "a controller of an unknown kind", streamOf (unknownKind) },
    };
    for (auto& hostile : HostileValueTrees::all ("VRController"))
        files.push_back (std::move (hostile));

    // Taken once, before the loop: since no case may change anything, each one is compared with
    // the same text.
    const auto before = rigState();
    const auto path = file ("bad.ctrl2");
    ChangeSpy changes (manager);
    for (const auto& [label, bytes] : files)
    {
        SCOPED_TRACE (label);
        ASSERT_TRUE (path.replaceWithData (bytes.getData(), bytes.getSize()));
        // One reply for the one alert each load should raise. A load that raised none would leave
        // its reply pending, which the count at the end of the test finds.
        prompts.replyAlert (1);
        EXPECT_EQ (manager.loadControllerFromFile (path), nullptr);
        EXPECT_EQ (prompts.getAsked().back().title, "Load Controller From File");
        EXPECT_TRUE (prompts.getAsked().back().message.contains (path.getFullPathName()));
        EXPECT_EQ (rigState(), before);
        // Nothing is announced either, so no view is told to refresh for a refused file.
        EXPECT_FALSE (changes.sent());
    }

    prompts.replyAlert (1);
    EXPECT_EQ (manager.loadControllerFromFile (file ("missing.ctrl2")), nullptr);
    EXPECT_EQ (rigState(), before);

    // A FIFO is refused with its message, without waiting for a writer.
    const FifoTrap fifo (file ("live.ctrl2"));
    ASSERT_TRUE (fifo.isMade());
    prompts.replyAlert (1);
    // The result is turned round for the trap: a refused load, which returns null, counts as ok,
    // and a loaded controller as a failure. An empty optional means the call did not come back.
    const auto loaded = fifo.read ([&] {
        return manager.loadControllerFromFile (fifo.getFile()) == nullptr ? juce::Result::ok()
                                                                         : juce::Result::fail ("loaded");
    });
    ASSERT_TRUE (loaded.has_value()) << "the load waited on the FIFO";
    EXPECT_TRUE (loaded->wasOk());
    EXPECT_TRUE (prompts.getAsked().back().message.contains ("It is not a regular file.")) << prompts.getAsked().back().message;
    EXPECT_EQ (rigState(), before);
    EXPECT_EQ (prompts.getNumPending(), 0);
}

// Saving writes beside the old file and renames: a save that fails is
// reported and the old file is kept whole.
TEST_F (ControllerFixture, AFailedSaveIsReportedAndTheOldFileKept)
{
    // The writer's temporary file name would be too long to create.
    const auto longName = file (juce::String::repeatedString ("n", 240) + ".ctrl2");
    // The name has 240 + 6 = 246 characters, within the usual Linux limit of 255, so the file
    // itself can be made while a longer name derived from it cannot.
    ASSERT_TRUE (longName.appendText ("the old controller")); // (replaceWithText needs a temporary file too)

    // Queued in the order they are asked for: the chooser first, then the alert about the failed
    // save.
    prompts.replyFile (longName);
    prompts.replyAlert (1);
    desk.saveWithFileChooser();
    ASSERT_EQ (prompts.getAsked().size(), 3u); // the preset name, the chooser, the alert
    EXPECT_EQ (prompts.getAsked()[2].title, "Save Controller");
    EXPECT_TRUE (prompts.getAsked()[2].message.contains ("Desk"));
    EXPECT_EQ (longName.loadFileAsString(), "the old controller");

    // The same failure without the chooser: saveToFile returns it to the caller and shows no
    // alert, so no reply is queued here.
    EXPECT_TRUE (desk.saveToFile (longName).failed());
    EXPECT_EQ (longName.loadFileAsString(), "the old controller");

    // A cancelled chooser saves nothing and says nothing.
    prompts.replyCancel();
    desk.saveWithFileChooser();
    // Three from before plus the cancelled chooser; neither saveToFile nor the cancel added an
    // alert.
    EXPECT_EQ (prompts.getAsked().size(), 4u);
}

TEST_F (ControllerFixture, LoadingAppendsControlsAndTakesTheOlderLayout)
{
    auto tree = treeOf (desk);

    // Into a controller that has a control already; the uID is read unless
    // the controller is loaded as new.
    TestController into (*rig.dataModule);
    // This fader takes index 0, so the two loaded controls follow at 1 and 2.
    into.createControl (VrControl::fader);
    // False means not as new: the controller takes over the uID in the tree.
    into.loadFromTree (tree, false);
    EXPECT_EQ (into.getUid(), desk.getUid());
    EXPECT_EQ (into.getControls().size(), 3);
    EXPECT_EQ (into.getControls()[1]->getName(), "Volume");
    EXPECT_EQ (into.getPresetList().getNumPresets(), 1);

    // Controls as direct children, no "Controls": they load, presets do not.
    juce::ValueTree older (ProjectIds::HardwareController);
    older.setProperty (ControllableIds::ControllerName, "Old", nullptr);
    // Copied because a ValueTree node can have only one parent, and these still belong to the
    // first tree.
    for (const auto& control : tree.getChildWithName (ControllableIds::Controls))
        older.appendChild (control.createCopy(), nullptr);
    TestController old (*rig.dataModule);
    old.loadFromTree (older, true);
    EXPECT_EQ (old.getName(), "Old");
    EXPECT_EQ (old.getControls().size(), 2);
    EXPECT_EQ (old.getControls()[1]->getControlStyle(), VrControl::button);
    EXPECT_EQ (old.getPresetList().getNumPresets(), 0);

    // An invalid tree changes nothing.
    old.loadFromTree (juce::ValueTree(), false);
    EXPECT_EQ (old.getName(), "Old");
    EXPECT_EQ (old.getControls().size(), 2);
}

TEST_F (ControllerFixture, RemovingAControlOfAnotherControllerDeletesNothing)
{
    // Watches the desk, not the manager. Each call of sent() covers the time since the one before,
    // as the false at the end shows.
    ChangeSpy changes (desk);
    TestController other (*rig.dataModule);
    auto* foreign = other.createControl (VrControl::knob);

    // The desk announces a change even though the control is not in its list; the control must
    // stay alive with its own controller.
    desk.removeControl (foreign);
    EXPECT_TRUE (changes.sent());
    EXPECT_EQ (other.getControls().size(), 1);
    EXPECT_EQ (desk.getControls().size(), 2);

    // The desk's own control goes; its assignment stays, inert.
    auto* knob = desk.getControls()[0];
    // The pointer must not be used after this call.
    desk.removeControl (knob);
    EXPECT_TRUE (changes.sent());
    EXPECT_EQ (desk.getControls().size(), 1);
    ASSERT_EQ (manager.getActiveMap()->getAssignments().size(), 2);
    // The knob was assigned first, so its entry is at index 0. It stays in the map but finds no
    // control any more.
    EXPECT_EQ (manager.getActiveMap()->getAssignments()[0]->getControl(), nullptr);
    // Null is not announced, unlike a control of another controller.
    desk.removeControl (nullptr);
    EXPECT_FALSE (changes.sent());
}

TEST_F (ControllerFixture, PresetsWithoutAStoredMappingOrACancelledNameAddNothing)
{
    auto& presets = desk.getPresetList();
    auto* map = manager.getActiveMap();

    // A cancelled name stores nothing.
    prompts.replyCancel();
    desk.createMapPreset ("Processor1", map);
    EXPECT_EQ (presets.getNumPresets(), 1);
    desk.createMapPreset ("Nowhere", map); // no such controllable: no question
    // Neither this call nor the one before has a reply queued, because neither may get as far as
    // asking for a name.
    desk.createMapPreset ("Processor1", nullptr);
    EXPECT_EQ (presets.getNumPresets(), 1);

    // A "MapPreset" without its stored tree applies nothing, even to its type.
    juce::ValueTree list (ControllableIds::MapPresets);
    juce::ValueTree entries (ControllableIds::Presets);
    juce::ValueTree bare (ControllableIds::MapPreset);
    bare.setProperty (ControllableIds::Name, "Bare", nullptr);
    // The type matches the target's, so only the absent ControllerMapPreset child is left to keep
    // the preset from applying.
    bare.setProperty (ControllableIds::TypeId, "TestType", nullptr);
    entries.appendChild (bare, nullptr);
    list.appendChild (entries, nullptr);
    presets.loadFromTree (list);
    // One preset before and one after: loading replaced "Faders" instead of adding to it.
    ASSERT_EQ (presets.getNumPresets(), 1);
    EXPECT_FALSE (presets.getPreset (0)->tree.isValid());

    presets.setControllable ("Processor1");
    EXPECT_EQ (presets.getControllableType(), "TestType");
    presets.applyPreset (0);
    // The map held two assignments for this controllable since SetUp. They are gone by now, and
    // the bare preset has put none in their place.
    EXPECT_TRUE (map->getAssignmentsFor ("Processor1").isEmpty());
    // The list has one preset, so 0 is the only index in range; any other must pass without
    // effect.
    presets.applyPreset (5); // out of range
    EXPECT_EQ (prompts.getNumPending(), 0);
}
