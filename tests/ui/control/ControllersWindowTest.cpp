// The "Controllers" window: the strip of controller buttons (column-first
// grid, the round add button last, the newest controller selected), new
// MIDI and OSC controllers through their dialogs, controllers loaded from
// "*.ctrl2" files (an unreadable file reported, nothing made), the
// controller menu, "Close", which only hides the window, the project
// marked changed by what is made there (and not by looking), and the
// program's shortcuts while the window has the focus.
#include "ControllerWindowRig.h"
#include "control/TestCommandTarget.h"
#include "control/midi/MidiControl.h"
#include "library/project/VrProject.h"
#include "ui/control/MidiControllerInputEditor.h"
#include "support/HostileValueTrees.h"
#include "ui/control/ControlTransformationEditor.h"
#include "ui/control/MidiControllerSettings.h"
#include "ui/control/NewControllerMenu.h"
#include "ui/control/OSCcontrollerSettings.h"
#include "look/ColourPalette.h"
#include "ui/look/GridLayout.h"
#include "ui/look/IconButton.h"
#include <thread>

using namespace ControllerWindowTesting;

namespace
{
const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);

class ControllersWindowTest : public ControllerWindowRig
{
protected:
    /** The strip's buttons' texts, in grid order, the add button as "+". */
    std::string stripTexts()
    {
        juce::StringArray texts;
        for (auto* child : strip().getGrid().getChildren())
            texts.add (child == &strip().getAddButton() ? juce::String ("+") : dynamic_cast<juce::Button*> (child)->getButtonText());
        return texts.joinIntoString (",").toStdString();
    }

    /** Which controller buttons are toggled on, as "0"/"1" per button. */
    std::string toggles()
    {
        std::string result;
        for (int i = 0; i < strip().getNumButtons(); ++i)
            result += strip().getButton (i)->getToggleState() ? '1' : '0';
        return result;
    }

    NewControllerMenu menu { &manager, rig.dataModule.get() };
};
} // namespace

TEST_F (ControllersWindowTest, TheStripFollowsTheControllersAndSelectsTheNewestOne)
{
    EXPECT_EQ (content().getWidth(), 900);
    EXPECT_EQ (content().getHeight(), 800);
    EXPECT_EQ (stripTexts(), "+") << "only the add button without controllers";
    EXPECT_FALSE (editor().isEnabled());
    EXPECT_TRUE (strip().getAddButton().roundStyle);

    // A new MIDI controller, named in its dialog.
    rig.prompts.replyDialog ([] (juce::Component& dialog) {
        dynamic_cast<MidiControllerSettings&> (dialog).getNameEditor().setText ("Pad");
        return 1;
    });
    menu.getNewMidiButton().triggerClick();
    settle();
    ASSERT_EQ (manager.getControllers().size(), 1);
    EXPECT_EQ (rig.prompts.getAsked().back().title, "New Midi Controller");
    EXPECT_EQ (stripTexts(), "Pad,+");
    EXPECT_EQ (editor().getCurrentController(), manager.getControllers()[0]);
    EXPECT_EQ (toggles(), "1");

    // A new OSC controller: its button comes before the add button and is
    // the only one on.
    rig.prompts.replyDialog ([] (juce::Component& dialog) {
        auto& settings = dynamic_cast<OSCcontrollerSettings&> (dialog);
        settings.getNameEditor().setText ("Tablet");
        settings.getAddressEditor().setText ("127.0.0.1");
        settings.getOutputPortEditor().setText ("9123");
        return 1;
    });
    menu.getNewOscButton().triggerClick();
    settle();
    ASSERT_EQ (manager.getControllers().size(), 2);
    auto* osc = dynamic_cast<OSCcontroller*> (manager.getControllers()[1]);
    ASSERT_NE (osc, nullptr);
    EXPECT_EQ (osc->getHostAddress(), "127.0.0.1");
    EXPECT_EQ (osc->getOutputPort(), 9123);
    EXPECT_EQ (stripTexts(), "Pad,Tablet,+");
    EXPECT_EQ (toggles(), "01");
    EXPECT_EQ (strip().getButton (1)->getName(), "Button1");

    // One row of 84 x 60 cells, filled column by column.
    EXPECT_EQ (strip().getButton (0)->getBounds(), juce::Rectangle<int> (0, 1, 84, 60));
    EXPECT_EQ (strip().getButton (1)->getBounds(), juce::Rectangle<int> (84, 1, 84, 60));
    EXPECT_EQ (strip().getAddButton().getBounds(), juce::Rectangle<int> (168, 1, 84, 60));

    // Cancel makes nothing.
    rig.prompts.replyDialog ([] (juce::Component&) { return 0; });
    menu.getNewMidiButton().triggerClick();
    settle();
    EXPECT_EQ (manager.getControllers().size(), 2);

    // A rename shows at once; a click selects.
    osc->setName ("iPad");
    osc->sendChangeMessage();
    settle();
    EXPECT_EQ (stripTexts(), "Pad,iPad,+");
    strip().getButton (0)->triggerClick();
    settle();
    EXPECT_EQ (editor().getCurrentController(), manager.getControllers()[0]);
    EXPECT_EQ (toggles(), "10");

    // Removing the selected controller from its menu: one button less,
    // relabelled in order, nothing in the editor.  The editors let go of
    // its knob's transform before the knob is deleted.
    editor().getAddKnobButton().triggerClick();
    settle();
    editor().getListBox().selectRow (0);
    ASSERT_NE (editor().getControlEditor().getTransformEditor().getOptions(), nullptr);
    rig.prompts.replyMenu (1);
    strip().getButton (0)->mouseDown (UiTestSupport::mouseEventAt (*strip().getButton (0), { 5.0f, 5.0f }, rightButton));
    EXPECT_EQ (editor().getControlEditor().getTransformEditor().getOptions(), nullptr);
    EXPECT_EQ (editor().getInputEditor(), nullptr);
    settle();
    EXPECT_EQ (rig.prompts.getAsked().back().buttons,
               juce::StringArray ({ "Remove controller", "Controller settings", "Save controller to file" }));
    EXPECT_EQ (manager.getControllers().size(), 1);
    EXPECT_EQ (stripTexts(), "iPad,+");
    EXPECT_EQ (editor().getCurrentController(), nullptr);
    EXPECT_FALSE (editor().isEnabled());
    EXPECT_EQ (toggles(), "0");
}

TEST_F (ControllersWindowTest, TheControllerMenuOpensItsSettingsAndSavesIt)
{
    auto* pad = addMidiController ("Pad");
    auto& button = *strip().getButton (0);

    rig.prompts.replyMenu (2);
    button.mouseDown (UiTestSupport::mouseEventAt (button, { 5.0f, 5.0f }, rightButton));
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([] { return findCallOut<MidiControllerSettings>() != nullptr; }));
    EXPECT_EQ (findCallOut<MidiControllerSettings>()->getController(), pad);
    EXPECT_EQ (findCallOut<MidiControllerSettings>()->getNameEditor().getText(), "Pad");
    closeCallOuts();

    const auto file = rig.appData.getHome().getChildFile ("pad.ctrl2");
    rig.prompts.replyMenu (3);
    rig.prompts.replyFile (file);
    button.mouseDown (UiTestSupport::mouseEventAt (button, { 5.0f, 5.0f }, rightButton));
    EXPECT_EQ (rig.prompts.getAsked().back().title, "Save Controller");
    EXPECT_TRUE (file.existsAsFile());

    // Dismissed: nothing happens, and a left click still selects.
    rig.prompts.replyMenu (0);
    button.mouseDown (UiTestSupport::mouseEventAt (button, { 5.0f, 5.0f }, rightButton));
    EXPECT_EQ (manager.getControllers().size(), 1);
    EXPECT_EQ (rig.prompts.getNumPending(), 0);
}

TEST_F (ControllersWindowTest, AControllerFileLoadsAsANewControllerAndABadOneIsRefusedWithItsReason)
{
    // A controller with two controls saved from its menu.
    auto* original = addMidiController ("Keys");
    original->createControl (VrControl::knob);
    original->createControl (VrControl::button);
    const auto file = rig.appData.getHome().getChildFile ("keys.ctrl2");
    rig.prompts.replyMenu (3);
    rig.prompts.replyFile (file);
    auto& button = *strip().getButton (0);
    button.mouseDown (UiTestSupport::mouseEventAt (button, { 5.0f, 5.0f },
                                                   juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    ASSERT_TRUE (file.existsAsFile());

    for (int i = 0; i < 2; ++i)
    {
        rig.prompts.replyFile (file);
        menu.getLoadButton().triggerClick();
        settle();
    }
    EXPECT_EQ (rig.prompts.getAsked().back().title, "Load Controller From File");
    ASSERT_EQ (manager.getControllers().size(), 3);
    auto* first = manager.getControllers()[1];
    auto* second = manager.getControllers()[2];
    EXPECT_EQ (first->getName(), "Keys");
    EXPECT_EQ (first->getControls().size(), 2);
    EXPECT_NE (first->getUid(), second->getUid()) << "each load is a controller of its own";
    EXPECT_NE (first->getUid(), original->getUid());
    EXPECT_EQ (editor().getCurrentController(), second);
    EXPECT_EQ (stripTexts(), "Keys,Keys,Keys,+");

    // Files that cannot be read: each is reported, and nothing is made.
    juce::MemoryBlock wrongKind;
    {
        juce::MemoryOutputStream out (wrongKind, false);
        juce::ValueTree tree ("VRController");
        tree.setProperty ("ControllerType", "Theremin", nullptr);
        tree.writeToStream (out);
    }
    juce::MemoryBlock saved;
    ASSERT_TRUE (file.loadFileAsData (saved));
    const juce::MemoryBlock halfOfTheSavedFile (saved.getData(), saved.getSize() / 2);
    std::vector<std::pair<juce::String, juce::MemoryBlock>> bad = { { "kind", wrongKind },
                                                                    { "half of the saved file", halfOfTheSavedFile } };
    for (auto& hostile : HostileValueTrees::all ("VRController"))
        bad.emplace_back (hostile.label, hostile.bytes);
    bad.emplace_back ("empty", juce::MemoryBlock());

    for (auto& [name, bytes] : bad)
    {
        SCOPED_TRACE (name);
        const auto badFile = rig.appData.getHome().getChildFile ("bad.ctrl2");
        ASSERT_TRUE (badFile.replaceWithData (bytes.getData(), bytes.getSize()));
        const auto numAsked = rig.prompts.getAsked().size();
        rig.prompts.replyFile (badFile);
        rig.prompts.replyAlert (1);
        menu.loadFromFile();
        settle();
        ASSERT_EQ (rig.prompts.getAsked().size(), numAsked + 2);
        const auto& message = rig.prompts.getAsked().back();
        EXPECT_EQ (message.kind, "alert");
        EXPECT_EQ (message.title, "Load Controller From File");
        EXPECT_TRUE (message.message.contains (badFile.getFullPathName()));
        EXPECT_EQ (manager.getControllers().size(), 3);
    }
    EXPECT_EQ (strip().getNumButtons(), 3);

    // Cancelling the chooser does nothing.
    rig.prompts.replyCancel();
    menu.loadFromFile();
    EXPECT_EQ (manager.getControllers().size(), 3);
}

TEST_F (ControllersWindowTest, CloseOnlyHidesTheWindowAndItsStateStays)
{
    auto* pad = addMidiController ("Pad");
    editor().setMapMode (true);
    window->setVisible (true);
    ASSERT_TRUE (window->isOnDesktop());

    content().getCloseButton().triggerClick();
    settle();
    EXPECT_FALSE (window->isVisible());

    window->setVisible (true);
    window->closeButtonPressed();
    EXPECT_FALSE (window->isVisible());
    EXPECT_FALSE (window->isOnDesktop());

    window->setVisible (true);
    EXPECT_EQ (editor().getCurrentController(), pad);
    EXPECT_TRUE (editor().isMapMode());
    EXPECT_EQ (strip().getNumButtons(), 1);
    window->setVisible (false);
}

TEST_F (ControllersWindowTest, TheWindowAndItsPartsSitAndPaintWhereTheyShould)
{
    EXPECT_EQ (window->getName(), "Controllers");
    EXPECT_EQ (strip().getBounds(), juce::Rectangle<int> (0, 0, 900, 60));
    EXPECT_EQ (editor().getBounds(), juce::Rectangle<int> (0, 62, 900, 703));
    EXPECT_EQ (content().getCloseButton().getBounds(), juce::Rectangle<int> (748, 771, 150, 24));
    EXPECT_EQ (menu.getWidth(), 490);
    EXPECT_EQ (menu.getLoadButton().getBounds(), juce::Rectangle<int> (333, 7, 152, 32));
    EXPECT_EQ (strip().getAddButton().getTooltip(), "Click to add a new controller");

    struct Place
    {
        const char* name;
        juce::Component* part;
        juce::Rectangle<int> bounds;
    };
    const auto* tools = "editor's tool row";
    for (const auto& p : { Place { "settings", &editor().getSettingsButton(), { 0, 0, 96, 32 } },
                           Place { "mode", &editor().getModeButton(), { 98, 0, 96, 32 } },
                           Place { "add button", &editor().getAddButtonButton(), { 198, 0, 64, 32 } },
                           Place { "add knob", &editor().getAddKnobButton(), { 262, 0, 64, 32 } },
                           Place { "add fader", &editor().getAddFaderButton(), { 326, 0, 64, 32 } },
                           Place { "control list", &editor().getListBox(), { 0, 32, 225, 671 } },
                           Place { "control editor", &editor().getControlEditor(), { 225, 32, 675, 671 } },
                           Place { "map editor", &editor().getMapEditor(), { 225, 32, 675, 671 } } })
        EXPECT_EQ (p.part->getBounds(), p.bounds) << tools << ": " << p.name;

    const auto image = content().createComponentSnapshot (content().getLocalBounds());
    struct Case
    {
        const char* where;
        int x, y;
        juce::Colour colour;
    };
    for (const auto& c : { Case { "between strip and editor", 450, 61, colourWindowBackground },
                           Case { "strip, right of the add button", 600, 30, colourRowDark },
                           Case { "editor's tool row", 600, 70, juce::Colour (0xff2a2a2a) } })
        EXPECT_TRUE (UiTestSupport::pixelIs (image, c.x, c.y, c.colour)) << c.where;

    // The add button opens the new-controller menu in a call-out box.
    strip().getAddButton().triggerClick();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([] { return findCallOut<NewControllerMenu>() != nullptr; }));
}

TEST_F (ControllersWindowTest, AControllerAddedAndAControlLearnedHereMarkTheProjectChanged)
{
    auto& project = rig.dataModule->getProject();
    const auto startClean = [&project] {
        settle();
        project.getChangeCount(); // collects the marks left so far
        project.setChanged (false);
    };
    startClean();
    ASSERT_FALSE (project.hasChanged());
    window->setVisible (true);

    // The add button's call-out, "New MIDI Controller", OK: the controller
    // is made, the project changed, and the call-out closes.
    strip().getAddButton().triggerClick();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([] { return findCallOut<NewControllerMenu>() != nullptr; }));
    rig.prompts.replyDialog ([] (juce::Component& dialog) {
        dynamic_cast<MidiControllerSettings&> (dialog).getNameEditor().setText ("Keys");
        return 1;
    });
    findCallOut<NewControllerMenu>()->getNewMidiButton().triggerClick();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return manager.getControllers().size() == 1; }));
    auto* controller = dynamic_cast<MidiController*> (manager.getControllers()[0]);
    ASSERT_NE (controller, nullptr);
    EXPECT_TRUE (project.hasChanged()) << "a controller added";
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([] { return countCallOuts() == 0; }))
        << "the call-out stayed after its dialog's OK";

    // A cancelled dialog leaves the call-out open and the project as it was.
    startClean();
    strip().getAddButton().triggerClick();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([] { return findCallOut<NewControllerMenu>() != nullptr; }));
    rig.prompts.replyDialog ([] (juce::Component&) { return 0; });
    findCallOut<NewControllerMenu>()->getNewMidiButton().triggerClick();
    settle();
    EXPECT_EQ (countCallOuts(), 1);
    EXPECT_FALSE (project.hasChanged());
    closeCallOuts();

    // A knob, then "Learn" and CC 7 from the MIDI input's thread.
    startClean();
    editor().getAddKnobButton().triggerClick();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return controller->getControls().size() == 1; }));
    EXPECT_TRUE (project.hasChanged()) << "a control added";
    auto* knob = dynamic_cast<MidiControl*> (controller->getControls()[0]);
    ASSERT_NE (knob, nullptr);
    editor().getListBox().selectRow (0);
    settle();
    auto* input = dynamic_cast<MidiControllerInputEditor*> (editor().getInputEditor());
    ASSERT_NE (input, nullptr);

    startClean();
    input->getLearnButton().triggerClick();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return knob->isLearning(); }));
    settle();
    EXPECT_FALSE (project.hasChanged()) << "learning is no change yet";
    std::thread midiThread ([&] { controller->handleMidiMessage (nullptr, juce::MidiMessage::controllerEvent (1, 7, 93)); });
    midiThread.join();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! knob->isLearning(); }));
    EXPECT_TRUE (knob->getLearnedMessage().isControllerOfType (7));
    EXPECT_TRUE (project.hasChanged()) << "a control learned";

    // The learned message shows its value, which is not edited here.
    auto& valueSlider = input->getMessageEditor().getValueSlider();
    EXPECT_TRUE (valueSlider.isVisible());
    EXPECT_EQ ((int) valueSlider.getValue(), 93);
    EXPECT_FALSE (valueSlider.isEnabled());

    // Looking is no change: another selection, the other mode, a hidden and
    // shown window.
    startClean();
    editor().getListBox().deselectAllRows();
    settle();
    editor().getListBox().selectRow (0);
    editor().setMapMode (true);
    settle();
    editor().setMapMode (false);
    content().getCloseButton().triggerClick();
    settle();
    window->setVisible (true);
    settle();
    EXPECT_FALSE (project.hasChanged());

    // The control's editors write into it in place: its transform, its
    // message (CC 7 becomes CC 8).
    startClean();
    editor().getControlEditor().getTransformEditor().getOutputSlider().setMinValue (0.25, juce::sendNotificationSync);
    EXPECT_EQ (knob->getTransform().minOpValue, 0.25f);
    EXPECT_TRUE (project.hasChanged()) << "a transform edited";
    startClean();
    auto* shown = dynamic_cast<MidiControllerInputEditor*> (editor().getInputEditor());
    ASSERT_NE (shown, nullptr);
    shown->getMessageEditor().getNumberSlider().setValue (8.0, juce::sendNotificationSync);
    settle();
    EXPECT_TRUE (knob->getLearnedMessage().isControllerOfType (8));
    EXPECT_TRUE (project.hasChanged()) << "a learned message edited";
}

TEST_F (ControllersWindowTest, TheProgramsShortcutsWorkWhileTheWindowHasTheFocus)
{
    // The program's quit command, as the application offers it, stands in
    // for the application (which a test has not).
    struct QuitTarget : TestCommandTarget
    {
        QuitTarget() : TestCommandTarget ({ { juce::StandardApplicationCommandIDs::quit, "Quit", "Application" } }) {}
        void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
        {
            TestCommandTarget::getCommandInfo (id, info);
            info.addDefaultKeypress ('q', juce::ModifierKeys::commandModifier);
        }
    } quitTarget;
    auto& commands = CommandManager::get();
    commands.registerAllCommandsForTarget (&quitTarget);
    commands.setFirstCommandTarget (&quitTarget);

    auto* pad = addMidiController ("Pad");
    editor().setController (pad);
    editor().getAddKnobButton().triggerClick();
    settle();
    window->setVisible (true);
    window->toFront (true);

    // Ctrl+Q as the window's peer receives it from X, with the focus on the
    // control's name field: it comes up through the window to the program's
    // key mappings.
    auto& nameField = editor().getControlEditor().getNameField();
    nameField.grabKeyboardFocus();
    auto* peer = window->getPeer();
    ASSERT_NE (peer, nullptr);
    peer->handleKeyPress (juce::KeyPress ('q', juce::ModifierKeys::commandModifier, 'q'));
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! quitTarget.performed.empty(); }))
        << "Ctrl+Q in the Controllers window did not reach the program";
    EXPECT_EQ (quitTarget.performed.front().commandID, juce::StandardApplicationCommandIDs::quit);

    commands.setFirstCommandTarget (nullptr);
    commands.clearCommands();
    window->setVisible (false);
}
