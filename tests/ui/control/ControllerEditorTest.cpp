// The controller editor: the list of controls (icon, "Learn", value bar,
// "Mapped" badge), hardware and map mode, new controls, the control editor
// (name, delete question, input and transform editors), the settings and
// map list call-outs, and the disabled state without a controller.
#include "ControllerWindowRig.h"
#include "engine/hosting/PluginContainer.h"
#include "plugins/TestPlugins.h"
#include "ui/control/ControlTransformationEditor.h"
#include "ui/control/ControllerMapListComp.h"
#include "ui/control/MidiControllerInputEditor.h"
#include "ui/control/MidiControllerSettings.h"
#include "ui/control/OSCcontrollerInputEditor.h"
#include "look/ColourPalette.h"
#include "ui/look/IconButton.h"

using namespace ControllerWindowTesting;

namespace
{
// The tests act on the editor through its buttons or its list box callback, then read the result
// back from the editor, the controllers and the prompts the rig recorded. editor(), rowItem(),
// settle(), manager and rig come from the base class. Where a test leaves out settle(), the change
// is expected to be in place as soon as the call returns.
class ControllerEditorTest : public ControllerWindowRig
{
protected:
    /** A MIDI controller "Pad" with a knob, a fader and a button, selected. */
    MidiController* padWithThreeControls()
    {
        // The order of creation fixes the rows the tests index by: 0 is the knob, 1 the fader, 2
        // the button. The pad is shown only once all three exist.
        auto* pad = addMidiController ("Pad");
        pad->createControl (VrControl::knob);
        pad->createControl (VrControl::fader);
        pad->createControl (VrControl::button);
        editor().setController (pad);
        settle();
        return pad;
    }

    juce::String rowText (int row)
    {
        // The name is read from the controller, not from the painted row, so it shows that the
        // model itself changed. A null entry gives "-" instead of a crash. A controller must be
        // set, because the pointer to it is not checked.
        auto* control = editor().getCurrentController()->getControls()[row];
        return control != nullptr ? control->getName() : juce::String ("-");
    }

    juce::Image listPicture()
    {
        // The picture is in the list's own coordinates at scale 1, so with rows 25 high, row n
        // starts at y = 25 * n in the image.
        auto& list = editor().getListBox();
        return list.createComponentSnapshot (list.getLocalBounds());
    }
};
} // namespace

TEST_F (ControllerEditorTest, AControllerShowsItsControlsAndTheFirstIsSelected)
{
    EXPECT_FALSE (editor().isEnabled()) << "no controller";
    EXPECT_EQ (editor().getNumRows(), 0);

    // Made before the pad but not shown yet: it is kept for the switch to a controller without
    // controls further down.
    auto* empty = addMidiController ("Empty");
    auto* pad = padWithThreeControls();
    // An assertion, because the code below indexes three rows and three controls.
    ASSERT_EQ (editor().getNumRows(), 3);
    EXPECT_TRUE (editor().isEnabled());
    EXPECT_EQ (editor().getListBox().getSelectedRow(), 0);
    // Both editors are bound to the control of row 0 even though only one of them is visible at a
    // time.
    EXPECT_EQ (editor().getControlEditor().getControl(), pad->getControls()[0]);
    EXPECT_EQ (editor().getMapEditor().getControl(), pad->getControls()[0]);
    EXPECT_EQ (editor().getControlEditor().getNameField().getText(), "Knob");

    // The rows show the icons of their styles, and the input editor of the
    // controller's kind is bound to the selected control.
    for (int row = 0; row < 3; ++row)
    {
        ASSERT_NE (rowItem (row), nullptr);
        EXPECT_EQ (rowItem (row)->getIconStyle(), pad->getControls()[row]->getControlStyle());
        EXPECT_TRUE (rowItem (row)->getLearnButton().isVisible());
    }
    // getInputEditor() returns the common base type, so the cast is what proves that the MIDI kind
    // was made.
    auto* input = dynamic_cast<MidiControllerInputEditor*> (editor().getInputEditor());
    ASSERT_NE (input, nullptr);
    EXPECT_EQ (input->getControl(), pad->getControls()[0]);
    EXPECT_EQ (input->getParentComponent(), &editor().getControlEditor());
    // The parts are stacked: the input editor starts at 32 and the transform editor directly below
    // it. An input editor 160 high would put the transform editor at 192.
    EXPECT_EQ (input->getY(), 32);
    EXPECT_EQ (editor().getControlEditor().getTransformEditor().getY(), input->getBottom());

    // "Add new knob" appends a row; the selection stays.
    editor().getAddKnobButton().triggerClick();
    // triggerClick() only posts the click, so the new row exists only after the message loop has
    // run.
    settle();
    ASSERT_EQ (editor().getNumRows(), 4);
    EXPECT_EQ (rowText (3), "Knob");
    EXPECT_EQ (rowItem (3)->getIconStyle(), (int) VrControl::knob);
    EXPECT_EQ (editor().getListBox().getSelectedRow(), 0);
    EXPECT_EQ (editor().getControlEditor().getControl(), pad->getControls()[0]);

    // Typing renames the control at every keystroke.
    auto& name = editor().getControlEditor().getNameField();
    // The text change is posted too. Settling after each text keeps "K" and "Ku" as two separate
    // changes, so the second one also proves that the first rename left the field bound to the
    // control.
    name.setText ("K", true);
    settle();
    EXPECT_EQ (rowText (0), "K");
    name.setText ("Ku", true);
    settle();
    EXPECT_EQ (rowText (0), "Ku");

    // A controller without controls: an empty, disabled control editor.
    editor().setController (empty);
    settle();
    // The list goes from four rows to none, so nothing of the pad's knob may remain in the control
    // editor.
    EXPECT_EQ (editor().getNumRows(), 0);
    EXPECT_EQ (editor().getControlEditor().getControl(), nullptr);
    EXPECT_FALSE (editor().getControlEditor().isEnabled());
    EXPECT_EQ (editor().getControlEditor().getNameField().getText(), "");

    editor().setController (nullptr);
    // There is no settle() before this: removing the controller must disable the editor and empty
    // the list at once.
    EXPECT_FALSE (editor().isEnabled());
    EXPECT_EQ (editor().getNumRows(), 0);
}

TEST_F (ControllerEditorTest, MapModeSwapsTheToolsAndEditorsAndShowsMappedControls)
{
    // gainType() is null when the plug-in was not built. Stopping here gives the reason instead of
    // a failure further down.
    ASSERT_NE (HostedRig::gainType(), nullptr) << "the gain test plug-in is not built";
    auto* pad = padWithThreeControls();
    auto* gain = rig.addGain();
    ASSERT_NE (gain, nullptr);
    manager.getActiveMap()->setName ("Live");
    // Control 1 is the fader, so only row 1 may show a badge later. The assignment goes into the
    // map that is active now, and badges are counted for the active map.
    manager.getActiveMap()->addAssignment (pad->getControls()[1], gain->getControllableId(), 0);
    settle();

    // One row per component that the mode switch shows or hides; inMapMode names the mode in which
    // it must be visible.
    struct Part
    {
        const char* name;
        juce::Component* part;
        bool inMapMode;
    };
    const std::vector<Part> parts = { { "add button", &editor().getAddButtonButton(), false },
                                      { "add knob", &editor().getAddKnobButton(), false },
                                      { "add fader", &editor().getAddFaderButton(), false },
                                      { "control editor", &editor().getControlEditor(), false },
                                      { "map list button", &editor().getMapListButton(), true },
                                      { "map editor", &editor().getMapEditor(), true } };

    // The editor starts in hardware mode, so the three clicks lead to map, hardware and map mode
    // again. The third pass shows that map mode can be entered anew, and it leaves the editor
    // there for the checks after the loop.
    for (bool map : { true, false, true })
    {
        editor().getModeButton().triggerClick();
        settle();
        ASSERT_EQ (editor().isMapMode(), map);
        // A part is visible exactly when its flag equals the mode. "add knob" has false, so it is
        // expected in hardware mode (false == false) and hidden in map mode (false == true).
        for (const auto& p : parts)
            EXPECT_EQ (p.part->isVisible(), p.inMapMode == map) << p.name << (map ? " in map mode" : " in hardware mode");
        // The text names the mode a click leads to, while the toggle state tells the mode the
        // editor is in.
        EXPECT_EQ (editor().getModeButton().getButtonText(), map ? "Edit Hardware" : "Map Controls");
        EXPECT_EQ (editor().getModeButton().getToggleState(), map);
        EXPECT_EQ (rowItem (0)->getLearnButton().isVisible(), ! map);
    }
    EXPECT_EQ (editor().getMapListButton().getButtonText(), "Live");
    EXPECT_EQ (editor().getMapListButton().getBounds(), juce::Rectangle<int> (198, 0, 96, 32));

    // The fader's row carries the badge; the knob's does not.
    EXPECT_EQ (rowItem (1)->getMappedCount(), 1);
    EXPECT_EQ (rowItem (0)->getMappedCount(), 0);
    const auto image = listPicture();
    // h is the height of a row; the places of the badge and its neighbours are counted from the
    // right edge in steps of it.
    const int w = editor().getListBox().getVisibleRowWidth(), h = 25;
    // A small patch inside the badge of row 1. With w = 300 it starts at x = 300 - 50 + 3 = 253
    // and y = 29, and it covers 4 * 3 = 12 pixels.
    const juce::Rectangle<int> badge (w - 2 * h + 3, 25 + 4, 4, 3);
    // More than 6 of the 12 pixels must be green, which leaves room for smoothed edges.
    EXPECT_GT (UiTestSupport::countPixels (image, badge, colourTickGreen), 6) << "the fader's badge";
    // The same patch one row higher lies in the knob's row, where not a single green pixel is
    // allowed.
    EXPECT_EQ (UiTestSupport::countPixels (image, badge.translated (0, -25), colourTickGreen), 0);

    // Another map made active: the button follows the manager.
    auto* other = manager.getMaps().add (new ControllerMap (*rig.dataModule));
    other->setName ("Quiet");
    // Only the manager is told. The editor has to notice the change by itself, as no method of it
    // is called here.
    manager.setActiveMap (other);
    settle();
    EXPECT_EQ (editor().getMapListButton().getButtonText(), "Quiet");
    // The fader's assignment still exists in "Live"; the count drops because it covers the active
    // map alone.
    EXPECT_EQ (rowItem (1)->getMappedCount(), 0) << "nothing mapped in that map";
}

TEST_F (ControllerEditorTest, ClearMappingIsOfferedInMapModeAndClearsTheActiveMapOnly)
{
    ASSERT_NE (HostedRig::gainType(), nullptr) << "the gain test plug-in is not built";
    auto* pad = padWithThreeControls();
    auto* gain = rig.addGain();
    ASSERT_NE (gain, nullptr);
    auto* knob = pad->getControls()[0];
    auto* live = manager.getActiveMap();
    auto* spare = manager.getMaps().add (new ControllerMap (*rig.dataModule));
    // Both maps get the same assignment of the same knob, so a clear that went by the control
    // alone would show up as a missing entry in spare.
    live->addAssignment (knob, gain->getControllableId(), 0);
    spare->addAssignment (knob, gain->getControllableId(), 0);
    spare->deactivate();

    auto& list = editor().getListBox();
    const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);
    // The event carries the right button, which is what makes it a menu click. The row is passed
    // to the callback separately.
    const auto rightClick = UiTestSupport::mouseEventAt (list, { 40.0f, 5.0f }, rightButton);

    // The callback is called directly and not posted, so its effect can be checked without
    // settle().
    editor().listBoxItemClicked (0, rightClick);
    EXPECT_TRUE (rig.prompts.getAsked().empty()) << "no menu in hardware mode";

    editor().setMapMode (true);
    // The answer is queued before the click, because the menu takes it while the callback runs. 0
    // is the result of a menu closed without a choice.
    rig.prompts.replyMenu (0);
    editor().listBoxItemClicked (0, rightClick);
    EXPECT_EQ (live->countAssignmentsForControl (knob), 1) << "dismissed";

    // 1 picks the first entry, and the next check shows that "Clear Mapping" is the only one.
    rig.prompts.replyMenu (1);
    editor().listBoxItemClicked (0, rightClick);
    // back() is the latest prompt; the dismissed menu before it was recorded as well.
    EXPECT_EQ (rig.prompts.getAsked().back().buttons, juce::StringArray ({ "Clear Mapping" }));
    EXPECT_EQ (live->countAssignmentsForControl (knob), 0);
    EXPECT_EQ (spare->countAssignmentsForControl (knob), 1) << "other maps keep theirs";

    // A plain click on a row shows its control in both editors.
    editor().listBoxItemClicked (2, UiTestSupport::mouseEventAt (list, { 40.0f, 55.0f }));
    // The editor is still in map mode, so this also shows that the hidden control editor follows
    // the selection.
    EXPECT_EQ (editor().getMapEditor().getControl(), pad->getControls()[2]);
    EXPECT_EQ (editor().getControlEditor().getControl(), pad->getControls()[2]);
}

TEST_F (ControllerEditorTest, DeletingAControlAsksFirstAndTheSelectedRowIsShownAfterwards)
{
    auto* pad = padWithThreeControls();
    auto& controlEditor = editor().getControlEditor();
    // The middle row is chosen so that a control follows it: once the fader is gone, the button
    // moves up into row 1.
    editor().getListBox().selectRow (1);
    ASSERT_EQ (controlEditor.getControl(), pad->getControls()[1]);

    // 0 answers the question with Cancel. As with menus, the answer has to be queued before the
    // click that asks.
    rig.prompts.replyAlert (0);
    controlEditor.getDeleteButton().triggerClick();
    settle();
    EXPECT_EQ (rig.prompts.getAsked().back().title, "Remove Control");
    EXPECT_EQ (rig.prompts.getAsked().back().message, "Do you want to remove the control Fader?");
    EXPECT_EQ (pad->getControls().size(), 3) << "Cancel keeps it";

    rig.prompts.replyAlert (1);
    // The callback is called directly instead of through triggerClick(), so the next lines see the
    // state right after the deletion, before the message loop has refreshed the list.
    controlEditor.buttonClicked (&controlEditor.getDeleteButton());
    EXPECT_EQ (pad->getControls().size(), 2);
    // The control no longer exists at this point. A pointer kept until the refresh would dangle.
    EXPECT_EQ (controlEditor.getControl(), nullptr) << "emptied at once";
    settle();
    // The selected row is still 1. The list went from Knob, Fader, Button to Knob, Button, so row
    // 1 now holds the button.
    EXPECT_EQ (controlEditor.getControl(), pad->getControls()[1]) << "the control now in the selected row";
    EXPECT_EQ (controlEditor.getNameField().getText(), "Button");

    // The last row deleted: the editor stays empty.
    rig.prompts.replyAlert (1);
    controlEditor.getDeleteButton().triggerClick();
    settle();
    // Only the knob in row 0 is left while the selection was on row 1. The editor must not fall
    // back to row 0 by itself.
    EXPECT_EQ (pad->getControls().size(), 1);
    EXPECT_EQ (controlEditor.getControl(), nullptr);
    EXPECT_FALSE (controlEditor.isEnabled());
}

TEST_F (ControllerEditorTest, RowsShowLearningAndTheControlsValue)
{
    auto* pad = padWithThreeControls();
    auto* knob = pad->getControls()[0];
    // The reference is used across several settle() calls, so it relies on the list keeping this
    // row's component when it refreshes.
    auto& learn = rowItem (0)->getLearnButton();

    learn.triggerClick();
    settle();
    // The control and the button are checked separately, because the button has to follow the
    // state of the control.
    EXPECT_TRUE (knob->isLearning());
    EXPECT_TRUE (learn.getToggleState());
    learn.triggerClick();
    settle();
    EXPECT_FALSE (knob->isLearning()) << "a second click stops learning";
    EXPECT_FALSE (learn.getToggleState());

    // The value bar: none at 0, half filled at 0.5.
    const int w = editor().getListBox().getVisibleRowWidth(), h = 25;
    // The strip at the bottom of row 0 between the icon and the parts on the right. With w = 300
    // it starts at x = 27 and y = 21 and is 300 - 75 - 4 = 221 wide.
    const juce::Rectangle<int> bar (h + 2, h - 4, w - 3 * h - 4, 4);
    EXPECT_EQ (UiTestSupport::countPixels (listPicture(), bar, colourSelectedBlue), 0);

    knob->setValueFromInput (0.5f);
    // The row must have taken the value by the time setValueFromInput() returns, since no message
    // loop runs in between.
    EXPECT_FLOAT_EQ (rowItem (0)->getLastValue(), 0.5f);
    const auto image = listPicture();
    // A line one pixel high is cut out of the bar, so the number of blue pixels equals the filled
    // width. For a bar 221 wide about 110 are expected, with 2 either way for the edges.
    const int filled = UiTestSupport::countPixels (image, bar.withTrimmedLeft (1).withHeight (1).translated (0, 1),
                                                   colourSelectedBlue);
    EXPECT_NEAR (filled, bar.getWidth() / 2, 2);
    // Moved down by one row height, the strip lies in the fader's row.
    EXPECT_EQ (UiTestSupport::countPixels (image, bar.translated (0, h), colourSelectedBlue), 0)
        << "the other rows have no value";
}

TEST_F (ControllerEditorTest, SettingsAndMapListOpenInCallOutBoxes)
{
    auto* pad = padWithThreeControls();

    editor().getSettingsButton().triggerClick();
    // The click is posted, so the box has to be waited for before it can be looked up.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([] { return findCallOut<MidiControllerSettings>() != nullptr; }));
    EXPECT_EQ (findCallOut<MidiControllerSettings>()->getController(), pad);
    EXPECT_TRUE (findCallOut<MidiControllerSettings>()->getSaveButton().isVisible());
    closeCallOuts();

    // The map list button belongs to map mode, where it is visible.
    editor().setMapMode (true);
    editor().getMapListButton().triggerClick();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([] { return findCallOut<ControllerMapListComp>() != nullptr; }));

    // Without a controller the buttons do nothing.
    closeCallOuts();
    editor().setController (nullptr);
    editor().getMapListButton().triggerClick();
    editor().getSettingsButton().triggerClick();
    // Gives the posted clicks time to run. Without it the count would be 0 whatever the buttons
    // did.
    settle();
    EXPECT_EQ (countCallOuts(), 0);
}

TEST_F (ControllerEditorTest, TheInputEditorIsOfTheShownControllersKind)
{
    auto* pad = padWithThreeControls();
    // The pointer is handed to the manager's list of controllers below; the test never deletes it.
    auto* tablet = new OSCcontroller (*rig.dataModule);
    tablet->setName ("Tablet");
    manager.getControllers().add (tablet);
    tablet->createControl (VrControl::fader);

    // Chosen in map mode, where the input editor is left alone, then shown
    // in hardware mode: the editor of the right kind, bound to the control.
    for (auto* controller : { (VrController*) tablet, (VrController*) pad, (VrController*) tablet })
    {
        // The pad was last shown in hardware mode, so the sequence tablet, pad, tablet asks for
        // another kind of input editor on every pass.
        editor().setMapMode (true);
        editor().setController (controller);
        // This is the step under test: leaving map mode has to bring the input editor in line with
        // the controller chosen meanwhile.
        editor().setMapMode (false);
        settle();
        // Fetched anew on each pass, as a change of kind needs a different object and an older
        // pointer would be stale.
        auto* input = editor().getInputEditor();
        ASSERT_NE (input, nullptr);
        // Together with the next line this demands exactly the matching kind: one cast succeeds
        // and the other gives null.
        EXPECT_EQ (dynamic_cast<OSCcontrollerInputEditor*> (input) != nullptr, controller == tablet);
        EXPECT_EQ (dynamic_cast<MidiControllerInputEditor*> (input) != nullptr, controller == pad);
        EXPECT_EQ (input->getControl(), controller->getControls()[0]);
        EXPECT_EQ (editor().getControlEditor().getTransformEditor().isMidiControl, controller == pad);
    }
}
