// The controller map editor: its header, the tree of targets rebuilt with
// its open groups kept, the "Map" box (a plain click moves the binding,
// Shift / Ctrl or select mode add one), the "Transform" box, row colours,
// and the row buttons (select mode, presets saved and applied, apply to
// all).
#include "ControllerWindowRig.h"
#include "control/ControlAssignment.h"
#include "control/maps/ControllerMapPresetList.h"
#include "control/program/ProgramActionControl.h"
#include "engine/hosting/PluginContainer.h"
#include "plugins/TestPlugins.h"
#include "ui/control/ControlTransformationEditor.h"
#include "ui/control/ControllerMapParentItem.h"
#include "ui/control/ControllerMapPresetListBox.h"
#include "look/ColourPalette.h"
#include "ui/look/IconButton.h"

using namespace ControllerWindowTesting;

namespace
{
const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
// A real click carries the mouse button as well as the held key, so both flags are set.
const juce::ModifierKeys shiftClick (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
const juce::ModifierKeys ctrlClick (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);

// Starts each test with a controller holding a knob and a fader, one gain plug-in, map mode on,
// the knob selected and all groups of the tree open. No binding exists yet, so the tests can count
// bindings from zero.
class ControlMapEditorTest : public ControllerWindowRig
{
protected:
    void SetUp() override
    {
        ControllerWindowRig::SetUp();
        // A skip in the base's SetUp leaves that function only. Without this return the code below
        // would go on with a rig that was never finished.
        if (IsSkipped())
            return;
        ASSERT_NE (HostedRig::gainType(), nullptr) << "the gain test plug-in is not built";

        pad = addMidiController ("Pad");
        knob = pad->createControl (VrControl::knob);
        fader = pad->createControl (VrControl::fader);
        gain = rig.addGain();
        ASSERT_NE (gain, nullptr);
        plugin = gain->getControllableId();
        gainId = TestPlugins::findParameter (*gain->getPlugin(), "Gain")->getParameterIndex();
        // Gives an id that differs from gainId whichever way the plug-in orders its parameters:
        // index 0 gives 1, index 1 gives 0.
        otherId = gainId == 0 ? 1 : 0; // the plug-in's other parameter

        editor().setController (pad);
        editor().setMapMode (true);
        settle();
        // The knob was created before the fader and is selected without any test asking for it.
        // The tests rely on that when they expect bindings of the knob.
        ASSERT_EQ (mapEditor().getControl(), knob);
        openAll();
    }

    // Call it again after adding a plug-in, because the rebuild makes the new group's row and the
    // walk then opens it. Row references taken earlier should be fetched again.
    void openAll()
    {
        tree().rebuild();
        // The lambda is held in a std::function and captures it by reference so that it can call
        // itself. Each item is opened before its sub-items are counted, since a JUCE tree item may
        // add its children only on opening.
        std::function<void (juce::TreeViewItem&)> open = [&open] (juce::TreeViewItem& item) {
            item.setOpen (true);
            for (int i = 0; i < item.getNumSubItems(); ++i)
                open (*item.getSubItem (i));
        };
        open (*tree().getRootItem());
        settle();
    }

    // Looks the row up on every call, because a rebuild replaces the row objects. Keep the
    // reference no longer than the next step that may rebuild the tree.
    ControllerMapTreeItem& paramRow (int parameterId)
    {
        auto* row = treeRow (plugin, parameterId);
        EXPECT_NE (row, nullptr);
        return *row;
    }

    // A parameter id of -1 asks for the row of the group itself instead of one of its parameters.
    ControllerMapTreeItem& pluginRow() { return *treeRow (plugin, -1); }

    // Asks for the active map each time, as a test may have made another one active in between.
    bool bound (VrControl* control, int parameterId)
    {
        return manager.getActiveMap()->hasAssignment (control, plugin, parameterId);
    }

    /** The row's fill, sampled between its "Map" box and its name. */
    juce::Colour fillOf (ControllerMapTreeItem& row)
    {
        // The position is relative to the top left of the tree, which matches the snapshot's
        // coordinates. The "Map" box covers x + 1 to x + 54, so x + 56 is just past it, and y + 3
        // stays near the row's top edge. A row scrolled out of the picture would read as
        // transparent and match no fill.
        const auto area = row.getItemPosition (true);
        const auto image = tree().createComponentSnapshot (tree().getLocalBounds());
        return image.getPixelAt (area.getX() + 56, area.getY() + 3);
    }

    // Searches exactly two levels below the viewport's content, where the tree places the rows'
    // own components, and matches by controllable id. The result is null when no such component
    // exists at the moment.
    ControllerMapParentItem* buttonsOf (ControllerMapTreeItem& row)
    {
        auto* content = tree().getViewport()->getViewedComponent();
        for (auto* child : content->getChildren())
            for (auto* inner : child->getChildren())
                if (auto* buttons = dynamic_cast<ControllerMapParentItem*> (inner))
                    if (buttons->getControllableId() == row.getControllableId())
                        return buttons;
        return nullptr;
    }

    // These pointers are borrowed. Loading a project replaces the controllers, so pad, knob and
    // fader must not be used after that.
    MidiController* pad = nullptr;
    VrControl* knob = nullptr;
    VrControl* fader = nullptr;
    PluginContainer* gain = nullptr;
    juce::String plugin;
    int gainId = 0, otherId = 1;
};
} // namespace

TEST_F (ControlMapEditorTest, TheHeaderNamesTheControlAndTheTreeNeedsOne)
{
    EXPECT_EQ (mapEditor().getHeader().getText(), "Mapping For Knob");
    EXPECT_TRUE (tree().isVisible());

    knob->setName ("Cutoff");
    // The header follows the control's change message, which the test sends itself; the text is
    // checked once the message has had time to arrive.
    knob->sendChangeMessage();
    settle();
    EXPECT_EQ (mapEditor().getHeader().getText(), "Mapping For Cutoff");

    // The checks follow without settling, so removing the control has to take effect at once.
    mapEditor().setControl (nullptr);
    EXPECT_EQ (mapEditor().getHeader().getText(), "No Control Selected");
    EXPECT_FALSE (tree().isVisible());
    EXPECT_FALSE (tree().isEnabled());

    // A click reaching the rows then binds nothing.
    paramRow (gainId).itemClicked (UiTestSupport::mouseEventAt (tree(), { 10.0f, 5.0f }));
    // The row's handler was called directly, because a hidden and disabled tree would not pass a
    // mouse click on. What is tested is the row's own check for a missing control.
    EXPECT_EQ (manager.getActiveMap()->getAssignments().size(), 0);
}

TEST_F (ControlMapEditorTest, APlainClickMovesTheBindingShiftCtrlOrSelectModeAddOne)
{
    // The number is the x offset within the row: 20 lies inside the "Map" box, which ends at 54.
    clickRow (tree(), paramRow (gainId), 20);
    EXPECT_TRUE (bound (knob, gainId));
    EXPECT_TRUE (UiTestSupport::near (fillOf (paramRow (gainId)), colourActiveGreen));
    EXPECT_TRUE (UiTestSupport::near (fillOf (pluginRow()), colourOutputOrange)) << "a group with a mapped row";

    // A plain click elsewhere moves the knob: the first row loses its green.
    clickRow (tree(), paramRow (otherId), 20);
    EXPECT_TRUE (bound (knob, otherId));
    EXPECT_FALSE (bound (knob, gainId));
    EXPECT_TRUE (UiTestSupport::near (fillOf (paramRow (gainId)), colourTreeItemBackground));

    // Both rounds start and end with the knob bound to otherId alone. The modified click adds
    // gainId, and the plain click then removes gainId without moving anything, because that row is
    // already mapped.
    for (auto mods : { shiftClick, ctrlClick })
    {
        clickRow (tree(), paramRow (gainId), 20, mods);
        EXPECT_TRUE (bound (knob, gainId));
        EXPECT_TRUE (bound (knob, otherId)) << "kept";
        clickRow (tree(), paramRow (gainId), 20);
        EXPECT_FALSE (bound (knob, gainId)) << "a click on a mapped row unbinds it";
        EXPECT_TRUE (bound (knob, otherId));
    }

    // Select mode on for the plug-in: a plain click adds as well.
    settle();
    auto* buttons = buttonsOf (pluginRow());
    ASSERT_NE (buttons, nullptr);
    buttons->getSelectModeButton().triggerClick();
    settle();
    // The mode is kept in the active map under the plug-in's id; the button merely shows it.
    EXPECT_TRUE (manager.getActiveMap()->getSelectMode (plugin));
    EXPECT_TRUE (buttons->getSelectModeButton().getToggleState());
    clickRow (tree(), paramRow (gainId), 20);
    EXPECT_TRUE (bound (knob, gainId));
    EXPECT_TRUE (bound (knob, otherId));

    // Clicks on a group's name or a parameter's name bind nothing.
    const auto count = manager.getActiveMap()->getAssignments().size();
    // Offset 120 is well past the "Map" box and lands on the name.
    clickRow (tree(), paramRow (gainId), 120);
    EXPECT_EQ (manager.getActiveMap()->getAssignments().size(), count);
    const bool wasOpen = pluginRow().isOpen();
    clickRow (tree(), pluginRow(), 5);
    EXPECT_NE (pluginRow().isOpen(), wasOpen) << "the left of a group opens or closes it";
}

TEST_F (ControlMapEditorTest, RowsBoundToAnotherControlAreDarkGreenWithAGreenMapText)
{
    // Nothing bound: parameters in the tree grey, groups a little lighter.
    EXPECT_TRUE (UiTestSupport::near (fillOf (paramRow (gainId)), colourTreeItemBackground));
    // The "unknown" group has no bindings here, so it shows the plain group colour; the same row
    // is checked again below once one of its rows is used.
    EXPECT_TRUE (UiTestSupport::near (fillOf (*treeRow ("unknown", -1)), juce::Colour (0xff5a5a5a)))
        << UiTestSupport::hex (fillOf (*treeRow ("unknown", -1)));

    // The binding goes straight into the map, not through a click, so the tree has to notice the
    // change by itself. It belongs to the fader while the knob is being edited.
    manager.getActiveMap()->addAssignment (fader, plugin, gainId);
    settle();
    auto& row = paramRow (gainId);
    // "Mapped" refers to the control being edited and "used elsewhere" to the others, so here the
    // first is false and the second true.
    EXPECT_FALSE (row.isMapped());
    EXPECT_TRUE (row.isUsedElsewhere());
    EXPECT_TRUE (UiTestSupport::near (fillOf (row), juce::Colour (0xff164725)));

    const auto area = row.getItemPosition (true);
    const auto image = tree().createComponentSnapshot (tree().getLocalBounds());
    const juce::Rectangle<int> mapBox (area.getX() + 1, area.getY() + 1, 53, 22);
    // Text edges are blended with the background, so the tolerance is wide at 40 and a handful of
    // matching pixels is enough.
    EXPECT_GT (UiTestSupport::countPixels (image, mapBox, colourActiveGreen, 40), 5) << "\"Map\" in green";
    EXPECT_TRUE (UiTestSupport::near (fillOf (*treeRow ("unknown", -1)), juce::Colour (0xff164725)))
        << "a group with a row used elsewhere";
}

TEST_F (ControlMapEditorTest, TransformOpensTheBindingsTransformAndClosesWhenTheBindingGoes)
{
    // An offset within the row that ends up 20 pixels from the tree's right edge, where the
    // "Transform" box is. In a tree 500 wide with the row at x = 40 it is 440, which is x = 480 in
    // the tree.
    const int right = tree().getWidth() - paramRow (gainId).getItemPosition (true).getX() - 20;

    clickRow (tree(), paramRow (gainId), right);
    settle();
    EXPECT_EQ (countCallOuts(), 0) << "an unmapped row has no transform";

    clickRow (tree(), paramRow (gainId), 20);
    ASSERT_TRUE (bound (knob, gainId));
    clickRow (tree(), paramRow (gainId), right);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([] { return findCallOut<ControlTransformationEditor>() != nullptr; }));
    auto* assignment = manager.getActiveMap()->findAssignment (knob, plugin, gainId);
    auto* transform = findCallOut<ControlTransformationEditor>();
    // The addresses are compared, not the values: the editor must work on the binding's own
    // record, since edits to a copy would be lost.
    EXPECT_EQ (transform->getOptions(), &assignment->getTransform());
    EXPECT_EQ (tree().getTransformEditor(), transform);

    // The binding removed elsewhere: the box goes, the editor let go first.
    manager.getActiveMap()->removeAssignmentsForControl (knob);
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([] { return countCallOuts() == 0; }));
}

TEST_F (ControlMapEditorTest, TheCommandsRowHasOnlySaveAndLoadAndRebuildsKeepOpenGroups)
{
    auto* commands = treeRow (ProgramActionControl::controllableIdText, -1);
    ASSERT_NE (commands, nullptr);
    auto* commandButtons = buttonsOf (*commands);
    auto* pluginButtons = buttonsOf (pluginRow());
    ASSERT_NE (commandButtons, nullptr);
    ASSERT_NE (pluginButtons, nullptr);

    struct Case
    {
        ControllerMapParentItem* row;
        bool selectMode, save, load, applyToAll;
    };
    // The flags stand in the order select mode, save, load, apply to all. The plug-in's row is the
    // counterpart that shows all four.
    for (const auto& c : { Case { commandButtons, false, true, true, false }, Case { pluginButtons, true, true, true, true } })
    {
        EXPECT_EQ (c.row->getSelectModeButton().isVisible(), c.selectMode);
        EXPECT_EQ (c.row->getSaveButton().isVisible(), c.save);
        EXPECT_EQ (c.row->getLoadButton().isVisible(), c.load);
        EXPECT_EQ (c.row->getApplyToAllButton().isVisible(), c.applyToAll);
    }
    const int w = pluginButtons->getWidth(), h = pluginButtons->getHeight();
    // With w = 500 and h = 24, select mode covers 395 to 495 and apply to all covers 245 to 345.
    // The 50 pixels between them are 2 * h + 2, room for two buttons as wide as the row is high.
    EXPECT_EQ (pluginButtons->getSelectModeButton().getBounds(), juce::Rectangle<int> (w - 105, 0, 100, h));
    EXPECT_EQ (pluginButtons->getApplyToAllButton().getBounds(), juce::Rectangle<int> (w - 2 * h - 207, 0, 100, h));

    // Another map made active: new rows, the same groups open.
    ASSERT_TRUE (pluginRow().isOpen());
    // Kept for comparing addresses only; the rebuild may delete this row, so it must not be read
    // afterwards.
    auto* before = &pluginRow();
    auto* other = manager.getMaps().add (new ControllerMap (*rig.dataModule));
    manager.setActiveMap (other);
    settle();
    EXPECT_NE (&pluginRow(), before) << "rebuilt";
    EXPECT_TRUE (pluginRow().isOpen());
    EXPECT_TRUE (treeRow ("unknown", -1)->isOpen());
}

TEST_F (ControlMapEditorTest, PresetsAreSavedAppliedAndTheMappingCopiedToAllOfTheType)
{
    auto* second = rig.addGain();
    ASSERT_NE (second, nullptr);
    // The second plug-in arrived after the fixture had opened the tree, so the groups are opened
    // again.
    openAll();

    clickRow (tree(), paramRow (gainId), 20);
    ASSERT_TRUE (bound (knob, gainId));

    // Saved as a preset of the knob's controller.
    settle();
    // The reply has to be set before the click, because saving asks for the name.
    rig.prompts.replyName ("Gain Knob");
    buttonsOf (pluginRow())->getSaveButton().triggerClick();
    settle();
    ASSERT_EQ (rig.prompts.getAsked().size(), 1u);
    EXPECT_EQ (rig.prompts.getAsked().back().title, "New Preset Name");
    ASSERT_EQ (pad->getPresetList().getNumPresets(), 1);

    // Applied again after the binding was cleared.
    clickRow (tree(), paramRow (gainId), 20);
    // The second click on the mapped row unbinds it, so a binding found later can only have come
    // from the preset.
    ASSERT_FALSE (bound (knob, gainId));
    settle();
    buttonsOf (pluginRow())->getLoadButton().triggerClick();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([] { return findCallOut<ControllerMapPresetListBox>() != nullptr; }));
    auto* presets = findCallOut<ControllerMapPresetListBox>();
    EXPECT_EQ (presets->getNumRows(), 1);
    EXPECT_EQ (presets->getControllableId(), plugin);
    presets->listBoxItemDoubleClicked (0, UiTestSupport::mouseEventAt (*presets, { 10.0f, 40.0f }));
    EXPECT_TRUE (bound (knob, gainId));
    closeCallOuts();

    // Apply to all: the other gain plug-in gets the knob too.
    settle();
    buttonsOf (pluginRow())->getApplyToAllButton().triggerClick();
    settle();
    EXPECT_TRUE (manager.getActiveMap()->hasAssignment (knob, second->getControllableId(), gainId));
    // Applying leaves select mode on for the source plug-in, so later plain clicks in it add
    // bindings instead of moving them.
    EXPECT_TRUE (manager.getActiveMap()->getSelectMode (plugin));
}

// Uses no controller window, so it builds its own model and checks for a display itself.
TEST (ControllerMapPresetListBoxAlone, ABoxStillOpenWhenItsControllerGoesShowsNothing)
{
    if (! TestHelpers::hasDisplay())
        GTEST_SKIP() << "needs a display";
    ShellModelRig rig;
    // Owned by the test so that it can be deleted while the box still shows it.
    auto controller = std::make_unique<MidiController> (*rig.dataModule);
    controller->getPresetList().addNewPreset()->name = "A";
    ControllerMapPresetListBox box (*controller, "Processor1");
    EXPECT_EQ (box.getNumRows(), 1);
    EXPECT_EQ (box.getWidth(), 300);
    EXPECT_EQ (box.getHeight(), 350);

    controller.reset();
    EXPECT_EQ (box.getNumRows(), 0);
    // These three calls have no expectation; they pass by not crashing. Together they cover a
    // double click, a list update and painting after the controller has gone.
    box.listBoxItemDoubleClicked (0, UiTestSupport::mouseEventAt (box, { 10.0f, 40.0f }));
    box.getListBox().updateContent();
    box.createComponentSnapshot (box.getLocalBounds());
}

TEST_F (ControlMapEditorTest, AProjectLoadedUnderTheOpenWindowLeavesNothingBehind)
{
    clickRow (tree(), paramRow (gainId), 20);
    ASSERT_TRUE (bound (knob, gainId));
    juce::ValueTree project ("Project");
    manager.saveToProject (project);
    // Without this property no map becomes active on loading, which is what the "No Map Selected"
    // text below depends on.
    project.removeProperty ("ActiveMap", nullptr); // the loaded project has no active map

    // The binding's transform and the presets are open when the project goes.
    const int right = tree().getWidth() - paramRow (gainId).getItemPosition (true).getX() - 20;
    clickRow (tree(), paramRow (gainId), right);
    settle();
    buttonsOf (pluginRow())->getLoadButton().triggerClick();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([] {
        return findCallOut<ControlTransformationEditor>() != nullptr && findCallOut<ControllerMapPresetListBox>() != nullptr;
    }));

    // Replaces the controllers and maps under both open boxes. The transform editor closes, while
    // the preset box stays open and has to cope with a deleted controller.
    manager.loadFromProject (project);
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([] { return findCallOut<ControlTransformationEditor>() == nullptr; }));
    EXPECT_EQ (findCallOut<ControllerMapPresetListBox>()->getNumRows(), 0) << "its controller has gone";
    settle();

    EXPECT_EQ (editor().getCurrentController(), nullptr);
    EXPECT_FALSE (editor().isEnabled());
    EXPECT_EQ (mapEditor().getHeader().getText(), "No Control Selected");
    EXPECT_EQ (editor().getMapListButton().getButtonText(), "No Map Selected");
    ASSERT_EQ (strip().getNumButtons(), 1);
    // Compared with the manager's list and not with pad, which points to the controller from
    // before the load.
    EXPECT_EQ (strip().getButton (0)->getController(), manager.getControllers()[0]);
    EXPECT_EQ (strip().getButton (0)->getButtonText(), "Pad");

    // The loaded controller is picked from the strip and mapped as before.
    strip().getButton (0)->triggerClick();
    settle();
    EXPECT_EQ (mapEditor().getHeader().getText(), "Mapping For Knob");
}
