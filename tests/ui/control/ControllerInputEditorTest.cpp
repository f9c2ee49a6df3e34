// The input editors of MIDI and OSC controls: binding and following a
// control, learning (a MIDI message from the MIDI thread, an OSC address
// from a real peer), the message editor writing into the control's own
// message across a learn, the address written at each keystroke, and
// "Learn Name".
#include "ControlUiTestSupport.h"
#include "base/ProgramSettings.h"
#include "control/ControllerManager.h"
#include "control/midi/MidiControl.h"
#include "control/midi/MidiController.h"
#include "control/osc/OSCcontrol.h"
#include "control/osc/OSCcontroller.h"
#include "engine/ids/SettingsKeys.h"
#include "ui/control/ControllerUiFactory.h"
#include "ui/control/MidiControllerInputEditor.h"
#include "ui/control/OSCcontrollerInputEditor.h"
#include "ui/shell/ShellModelRig.h"
#include <gtest/gtest.h>
#include <thread>

namespace
{
// Creates a controller of either kind and puts it into the manager's list. The returned pointer is
// for access only; the tests never delete it.
template <typename Controller>
Controller* addController (ShellModelRig& rig)
{
    auto* controller = new Controller (*rig.dataModule);
    rig.dataModule->getControllerManager()->getControllers().add (controller);
    return controller;
}

// Builds the editor through the factory, so each fixture also checks that the factory picks the
// right kind for its controller.
template <typename Editor>
std::unique_ptr<Editor> makeEditor (VrController& controller)
{
    auto editor = ControllerUiFactory::createInputEditor (controller);
    auto* typed = dynamic_cast<Editor*> (editor.get());
    // An EXPECT, because gtest's fatal assertions can only be used in functions that return void.
    EXPECT_NE (typed, nullptr);
    // The base pointer has to give up the editor before the typed pointer takes it. Otherwise both
    // would delete the same object.
    editor.release();
    return std::unique_ptr<Editor> (typed);
}

//==============================================================================
class MidiControllerInputEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        controller = addController<MidiController> (rig);
        // The cast relies on a MIDI controller creating MIDI controls. The editor made next is
        // left without a control, so each test binds it itself.
        control = static_cast<MidiControl*> (controller->createControl (VrControl::knob));
        editor = makeEditor<MidiControllerInputEditor> (*controller);
    }

    /** Delivers the message as the MIDI input thread does and waits until
        the controller's timer has handled it. */
    void receiveFromMidiThread (const juce::MidiMessage& message)
    {
        // The lambda captures by reference, which works because the thread is joined before this
        // function returns.
        std::thread midiThread ([&] { controller->handleMidiMessage (nullptr, message); });
        midiThread.join();
        // The join comes first, so the message has already been delivered when the queue is
        // checked; otherwise an empty queue could mean that nothing had arrived yet. The timer
        // fires only while the message loop runs.
        EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([this] { return controller->getNumQueued() == 0; }))
            << "the controller's timer never took the message";
    }

    // Members are destroyed in reverse order, so the editor goes before the rig that holds the
    // controller and its control.
    ShellModelRig rig;
    MidiController* controller = nullptr;
    MidiControl* control = nullptr;
    std::unique_ptr<MidiControllerInputEditor> editor;
};

TEST_F (MidiControllerInputEditorTest, WithoutAControlTheEditorIsDisabledAndBindsToItsMessageWithOne)
{
    EXPECT_EQ (editor->getWidth(), 600);
    EXPECT_EQ (editor->getHeight(), 160);
    EXPECT_FALSE (editor->isEnabled());
    EXPECT_EQ (editor->getMessageEditor().editedMessage, nullptr);
    EXPECT_FALSE (editor->getMessageEditor().getValueSlider().isEnabled()) << "the value is never edited here";

    editor->setControl (control);
    EXPECT_TRUE (editor->isEnabled());
    // The addresses are compared, not the contents: the message editor works on the control's own
    // message and not on a copy.
    EXPECT_EQ (editor->getMessageEditor().editedMessage, &control->getEditableMessage());

    editor->setControl (nullptr);
    EXPECT_FALSE (editor->isEnabled());
    EXPECT_EQ (editor->getMessageEditor().editedMessage, nullptr);
}

TEST_F (MidiControllerInputEditorTest, LearnTakesAControllerMessageAndShowsItsValueReadOnly)
{
    editor->setControl (control);
    editor->getLearnButton().triggerClick();
    // The click is posted, so learning starts only once the loop runs. The button is waited for
    // separately because it shows the state of the control.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return control->isLearning(); }, 2000));
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return editor->getLearnButton().getToggleState(); }, 2000));

    // Channel 3, controller number 21, value 100: three different numbers, so a mix-up of the
    // fields below would show.
    receiveFromMidiThread (juce::MidiMessage::controllerEvent (3, 21, 100));
    // The button going off is the sign that the editor has followed the end of the learn; its
    // fields are read after that.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! editor->getLearnButton().getToggleState(); }, 2000));
    EXPECT_FALSE (control->isLearning());
    EXPECT_TRUE (control->getLearnedMessage().isControllerOfType (21));

    auto& messageEditor = editor->getMessageEditor();
    EXPECT_TRUE (messageEditor.getControllerToggle().getToggleState());
    EXPECT_EQ ((int) messageEditor.getNumberSlider().getValue(), 21);
    EXPECT_EQ (messageEditor.getChannelCombo().getSelectedId(), 3);
    // "Message Value:" shows the value the hardware sent, read-only.
    EXPECT_TRUE (messageEditor.getValueSlider().isVisible());
    EXPECT_EQ ((int) messageEditor.getValueSlider().getValue(), 100);
    EXPECT_FALSE (messageEditor.getValueSlider().isEnabled());

    // Clicking "Learn" twice leaves the control not learning.
    editor->getLearnButton().triggerClick();
    // Both clicks are posted before either is handled. The loop below then runs them one after the
    // other, switching learning on and off again.
    editor->getLearnButton().triggerClick();
    TestHelpers::runMessageLoopFor (50);
    EXPECT_FALSE (control->isLearning());
    EXPECT_FALSE (editor->getLearnButton().getToggleState());
}

TEST_F (MidiControllerInputEditorTest, ALearnUnderAnOpenMessageEditorKeepsItWritingIntoTheControl)
{
    // A long message, so that the learned one replaces data on the heap.
    const juce::uint8 sysex[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
    // JUCE puts 0xf0 and 0xf7 around the 16 bytes, which makes 18, too many for the space inside a
    // MidiMessage.
    control->setLearnedMessage (juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex)));
    editor->setControl (control);

    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } counter;
    control->addChangeListener (&counter);

    // Learning is started on the control itself, so the open editor has to cope with a change it
    // did not cause.
    control->setLearning (true);
    receiveFromMidiThread (juce::MidiMessage::controllerEvent (1, 7, 64));
    ASSERT_TRUE (control->getLearnedMessage().isControllerOfType (7));
    // A learn may replace the contents of the message but not the object, because the open editor
    // keeps a pointer to it.
    ASSERT_EQ (editor->getMessageEditor().editedMessage, &control->getEditableMessage());

    // Edits in the open editor go into the control's message and are told
    // as changes of the control.
    counter.count = 0;
    auto& messageEditor = editor->getMessageEditor();
    // A synchronous notification has reached the editor when setValue() returns, so the result is
    // checked without waiting.
    messageEditor.getNumberSlider().setValue (9, juce::sendNotificationSync);
    EXPECT_TRUE (control->getLearnedMessage().isControllerOfType (9));
    messageEditor.getProgramChangeToggle().triggerClick();
    // The toggle's click is posted, unlike the slider's change, so this one needs the loop.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return control->getLearnedMessage().isProgramChange(); }, 2000));
    // The number 9 set on the slider is carried over when the kind of message changes.
    EXPECT_EQ (control->getLearnedMessage().getProgramChangeNumber(), 9);
    // Change messages are delivered later and several may be merged into one, so only "at least
    // one" can be demanded.
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return counter.count > 0; }, 2000));

    // Matching uses the edited message.
    control->setLearning (false);
    // Learning was switched off first, as the message would otherwise be learned again instead of
    // being matched. It fits the edited one: a program change with number 9 on channel 1.
    receiveFromMidiThread (juce::MidiMessage::programChange (1, 9));
    EXPECT_GT (control->getValue(), 0.0f);
    // The counter is a local object and the control outlives it, so it has to be taken off before
    // the test returns.
    control->removeChangeListener (&counter);
}

TEST_F (MidiControllerInputEditorTest, AControlDeletedUnderTheEditorIsNeitherReadNorWritten)
{
    editor->setControl (control);
    // This deletes the control while the editor is still bound to it. The test's own pointer is
    // cleared next so that it cannot be used by mistake.
    controller->removeControl (control);
    control = nullptr;

    // Whatever the user still clicks in the editor goes nowhere.
    auto& messageEditor = editor->getMessageEditor();
    messageEditor.getNoteOnToggle().triggerClick();
    messageEditor.getNumberSlider().setValue (40, juce::sendNotificationSync);
    editor->getLearnButton().triggerClick();
    // Lets the posted clicks run, so that they really meet an editor whose control is gone.
    TestHelpers::runMessageLoopFor (50);
    EXPECT_EQ (messageEditor.editedMessage, nullptr);

    // An explicit refresh must also cope with the missing control and leave the editor disabled.
    editor->refreshFromControl();
    EXPECT_FALSE (editor->isEnabled());
}

//==============================================================================
class OSCcontrollerInputEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The setting is shared by the whole program, so a value left by another test would decide
        // how a learn names the control. Removing it brings back the default, which is on.
        ProgramSettings::get().removeValue (SettingsKeys::renameOSCLearn);
        controller = addController<OSCcontroller> (rig);
        control = static_cast<OSCcontrol*> (controller->createControl (VrControl::fader));
        editor = makeEditor<OSCcontrollerInputEditor> (*controller);
    }

    /** Types the text into the address field one character at a time, as
        keystrokes arrive. */
    void type (const juce::String& text)
    {
        auto& field = editor->getAddressEditor();
        // The loop has no step of its own: getAndAdvance() returns the character and moves on to
        // the next.
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            // Inserting at the caret replaces a selection, so after selectAll() the first
            // character typed removes the old text.
            field.insertTextAtCaret (juce::String::charToString (p.getAndAdvance()));
            // Runs the loop after each character, so each posted text change is handled by itself,
            // as with real typing.
            TestHelpers::runMessageLoopFor (5);
        }
        TestHelpers::runMessageLoopFor (30);
    }

    ShellModelRig rig;
    OSCcontroller* controller = nullptr;
    OSCcontrol* control = nullptr;
    std::unique_ptr<OSCcontrollerInputEditor> editor;
};

TEST_F (OSCcontrollerInputEditorTest, WithoutAnOscControlTheEditorIsDisabledAndEmpty)
{
    EXPECT_EQ (editor->getWidth(), 600);
    EXPECT_EQ (editor->getHeight(), 400);
    EXPECT_FALSE (editor->isEnabled());
    EXPECT_EQ (editor->getAddressEditor().getText(), "");
    EXPECT_TRUE (editor->getRenameButton().getToggleState()) << "true while the setting is missing";

    editor->setControl (control);
    EXPECT_TRUE (editor->isEnabled());
    // No address was set before, so this is the one a new control starts with.
    EXPECT_EQ (editor->getAddressEditor().getText(), "/Velarion");

    // A control of another kind is not edited.
    auto* midi = addController<MidiController> (rig);
    // setControl() takes any kind of control, so the editor must sort out the wrong one and let go
    // of the fader it had.
    editor->setControl (midi->createControl (VrControl::knob));
    EXPECT_FALSE (editor->isEnabled());
    EXPECT_EQ (editor->getAddressEditor().getText(), "");
    EXPECT_FALSE (editor->getLearnButton().getToggleState());
}

TEST_F (OSCcontrollerInputEditorTest, EveryKeystrokeSetsTheAddressAndTheFieldKeepsWhatWasTyped)
{
    editor->setControl (control);
    // Emptied without a notification, so the control keeps its address until the first character
    // is typed.
    editor->getAddressEditor().setText ({}, juce::dontSendNotification);

    type ("Mix");
    // The control adds the leading slash that was not typed. The field is left as it is, so the
    // caret does not jump while the user types.
    EXPECT_EQ (control->getAddress().toString(), "/Mix");
    type ("er/Fader1");
    EXPECT_EQ (control->getAddress().toString(), "/Mixer/Fader1");
    EXPECT_EQ (editor->getAddressEditor().getText(), "Mixer/Fader1");

    // Characters an address cannot hold are left out of the control's.
    type ("*");
    // "*" is a wildcard in OSC patterns and not part of an address. It stays in the field, but the
    // control's address is the same as before.
    EXPECT_EQ (control->getAddress().toString(), "/Mixer/Fader1");
    EXPECT_EQ (editor->getAddressEditor().getText(), "Mixer/Fader1*");

    // A change from elsewhere shows as the control has it.
    control->setAddress ("/Other");
    // The change message makes the editor read the address again, and now the field shows it with
    // the slash. It is delivered later, hence the wait.
    control->sendChangeMessage();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return editor->getAddressEditor().getText() == "/Other"; },
                                                   2000));
}

TEST_F (OSCcontrollerInputEditorTest, LearnNameIsTheSharedSettingAndDecidesTheLearnedName)
{
    editor->setControl (control);
    // This editor never gets a control; it shares only the setting with the first one.
    OSCcontrollerInputEditor other;
    // The setting starts as on, so the first pass switches it off and the second on again, which
    // covers both directions of the click.
    for (const bool rename : { false, true })
    {
        SCOPED_TRACE (rename ? "Learn Name on" : "Learn Name off");
        control->setName ("Fader");
        // A click flips the button, so it is made only when the state differs from the wanted one.
        if (editor->getRenameButton().getToggleState() != rename)
            editor->getRenameButton().triggerClick();
        // The default passed is the opposite of the wanted value, so a missing setting never
        // counts as a match: the value must really have been stored.
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil (
            [&] { return ProgramSettings::get().getBoolValue (SettingsKeys::renameOSCLearn, ! rename) == rename; },
            2000));

        // Another editor shows the setting once it refreshes.
        other.refreshFromControl();
        // The other editor is refreshed by hand before this check; nothing here expects it to
        // follow the click by itself.
        EXPECT_EQ (other.getRenameButton().getToggleState(), rename);

        editor->getLearnButton().triggerClick();
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return control->isLearning(); }, 2000));
        // The message is handed straight to the controller, so neither a port nor a peer is
        // needed.
        controller->oscMessageReceived (juce::OSCMessage ("/Mixer/Fader1", 0.5f));
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! editor->getLearnButton().getToggleState(); },
                                                       2000));
        EXPECT_EQ (editor->getAddressEditor().getText(), "/Mixer/Fader1");
        // With the setting on, the name is the last part of the address: "/Mixer/Fader1" gives
        // "Fader1". With it off, the name set above stays.
        EXPECT_EQ (control->getName(), rename ? "Fader1" : "Fader");
    }
}

TEST_F (OSCcontrollerInputEditorTest, AControlLearnedFromARealPeerIsEditedAndSendsBackOnItsNewAddress)
{
    if (! OscTestPeer::toolsInstalled())
        GTEST_SKIP() << "oscsend and oscdump (Debian's liblo-tools) are not installed";

    const int inPort = OscTestPeer::freePort();
    const int outPort = OscTestPeer::freePort();
    // 0 would mean that no port was found. The two ports are asked for separately, so they are
    // also checked to differ.
    ASSERT_TRUE (inPort != 0 && outPort != 0 && inPort != outPort);
    // Started before the controller is connected, so that nothing it sends can be missed.
    OscTestPeer::Dump dump (outPort);
    ASSERT_TRUE (dump.isRunning());

    controller->setHostAddress ("127.0.0.1");
    controller->setOutputPort (outPort);
    controller->setInputPort (inPort);
    ASSERT_TRUE (controller->isReceiverConnected()) << controller->getReceiverStatus();
    ASSERT_TRUE (controller->isSenderConnected()) << controller->getSenderStatus();

    editor->setControl (control);
    editor->getLearnButton().triggerClick();
    // Learning must be on before the peer sends; a message that came earlier would not be learned.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return control->isLearning(); }, 2000));

    ASSERT_TRUE (OscTestPeer::send (inPort, { "/Stage/Fader3", "f", "0.5" }));
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil (
        [&] { return editor->getAddressEditor().getText() == "/Stage/Fader3"; }, 5000));
    // SetUp removed the setting, so Learn Name is on and the control takes the last part of the
    // address.
    EXPECT_EQ (control->getName(), "Fader3");
    EXPECT_FALSE (editor->getLearnButton().getToggleState());

    // The address typed anew is the one the control answers and sends on.
    editor->getAddressEditor().selectAll();
    // The field holds "/Stage/Fader3", all of it selected, so typing replaces it. The slash is
    // left out again and added by the control.
    type ("Stage/Fader4");
    ASSERT_EQ (control->getAddress().toString(), "/Stage/Fader4");

    ASSERT_TRUE (OscTestPeer::send (inPort, { "/Stage/Fader4", "f", "0.75" }));
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return control->getValue() > 0.1f; }, 5000));

    control->setOutputValue (0.25f);
    // The line holds address, type and value as the receiving tool prints them, so it proves that
    // the new address went out over the network. All lines received are printed on a failure.
    EXPECT_TRUE (dump.waitForLine ("/Stage/Fader4 f 0.25")) << dump.lines().joinIntoString ("\n");
}
} // namespace
