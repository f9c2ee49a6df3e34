// The settings panels of MIDI and OSC controllers: the new-controller
// dialog's defaults, filling from a controller, OK applying (and only OK),
// Cancel, "Save To File", port fields that are not ports, and reconnecting
// only what changed.
#include "ControlUiTestSupport.h"
#include "control/ControllerManager.h"
#include "control/midi/MidiController.h"
#include "control/osc/OSCcontroller.h"
#include "engine/midi/MidiHandler.h"
#include "ui/control/ControllerUiFactory.h"
#include "ui/control/MidiControllerSettings.h"
#include "ui/control/OSCcontrollerSettings.h"
#include "ui/shell/ShellModelRig.h"
#include <gtest/gtest.h>

using ControlUiTestSupport::ModalFrame;

namespace
{
// Checks the MIDI and OSC settings panels by editing their fields, closing them and comparing the
// controller before and after. Each fixture adds a controller to the rig's manager and opens its
// panel through ControllerUiFactory, while the new-controller tests construct a panel with no
// controller attached. A ModalFrame around the panel supplies the dialog result: 1 for OK, 0 for
// Cancel. Clicks and change messages arrive asynchronously, so tests run the message loop before
// they look at the effects. This helper turns a combo box into "text=id" strings, so one
// comparison covers order, names and ids.
juce::StringArray itemsOf (juce::ComboBox& box)
{
    juce::StringArray items;
    for (int i = 0; i < box.getNumItems(); ++i)
        items.add (box.getItemText (i) + "=" + juce::String (box.getItemId (i)));
    return items;
}

class MidiControllerSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto& midi = rig.core->getMidiHandler();
        // The lists are emptied first, so the expected box contents do not depend on the devices
        // of the machine running the test.
        midi.removeAllInputDevices();
        midi.removeAllOutputDevices();
        // Inputs and outputs get one enabled and one disabled device each; the disabled ones,
        // "Pads" and "Lights", must not be offered in the boxes.
        ASSERT_NE (midi.addInputDevice (0, 10, "Keys", true), nullptr);
        ASSERT_NE (midi.addInputDevice (1, 11, "Pads", false), nullptr);
        ASSERT_NE (midi.addOutputDevice (0, 64, "Synth", true), nullptr);
        ASSERT_NE (midi.addOutputDevice (1, 65, "Lights", false), nullptr);

        controller = new MidiController (*rig.dataModule);
        rig.dataModule->getControllerManager()->getControllers().add (controller);
        controller->setName ("Faderport");
    }

    std::unique_ptr<MidiControllerSettings> openSettings()
    {
        auto component = ControllerUiFactory::createSettingsComponent (*controller, *rig.dataModule);
        auto* panel = dynamic_cast<MidiControllerSettings*> (component.get());
        EXPECT_NE (panel, nullptr);
        // Ownership passes from the base pointer to the typed one. The release comes after the
        // cast, so the panel has a single owner when it is returned.
        component.release();
        return std::unique_ptr<MidiControllerSettings> (panel);
    }

    ShellModelRig rig;
    // Refers to the controller in the manager's list; a test that removes the controller has to
    // clear this pointer too.
    MidiController* controller = nullptr;
};

TEST_F (MidiControllerSettingsTest, ANewControllerDialogShowsDefaultsAndOkChangesNothing)
{
    MidiControllerSettings panel (rig.dataModule.get(), false);
    EXPECT_EQ (panel.getWidth(), 400);
    EXPECT_EQ (panel.getHeight(), 300);
    EXPECT_EQ (panel.getNameEditor().getText(), "New Midi Controller");
    EXPECT_FALSE (panel.getSaveButton().isVisible());
    // "No Device Selected" has the id -1 because JUCE reserves 0 for a box with no selection.
    EXPECT_EQ (itemsOf (panel.getInputBox()),
               juce::StringArray ({ "No Device Selected=-1", "Keys=10", "All input devices=10001" }));
    EXPECT_EQ (itemsOf (panel.getOutputBox()),
               juce::StringArray ({ "No Device Selected=-1", "Synth=64", "All output devices=10001" }));
    // Id 0 means that no item is chosen yet, which differs from choosing the "No Device Selected"
    // item.
    EXPECT_EQ (panel.getInputBox().getSelectedId(), 0);
    EXPECT_EQ (panel.getOutputBox().getSelectedId(), 0);

    // The caller reads the fields after the dialog returned 1.
    panel.getNameEditor().setText ("Keys Controller", juce::sendNotificationSync);
    panel.getInputBox().setSelectedId (10, juce::sendNotificationSync);
    ModalFrame frame (panel);
    panel.getOkCancelButtons().okButton.triggerClick();
    EXPECT_EQ (frame.waitForResult(), 1);
    EXPECT_EQ (panel.getControllerName(), "Keys Controller");
    EXPECT_EQ (panel.getInputDeviceId(), 10);
    // The output box was never touched, so its id is still 0.
    EXPECT_EQ (panel.getOutputDeviceId(), 0);
    EXPECT_EQ (controller->getName(), "Faderport") << "no controller is attached";
}

TEST_F (MidiControllerSettingsTest, SettingsShowTheControllerAndOnlyOkAppliesThem)
{
    controller->setInputDevice (MidiController::allDevices);
    controller->setOutputDevice (64);

    auto panel = openSettings();
    EXPECT_TRUE (panel->getSaveButton().isVisible());
    EXPECT_EQ (panel->getNameEditor().getText(), "Faderport");
    EXPECT_EQ (panel->getInputBox().getText(), "All input devices");
    EXPECT_EQ (panel->getOutputBox().getText(), "Synth");

    // Edits and Cancel leave the controller as it was.
    {
        panel->getNameEditor().setText ("Renamed", juce::sendNotificationSync);
        panel->getInputBox().setSelectedId (10, juce::sendNotificationSync);
        // The frame lives in this inner block so that it is gone before the panel it refers to is
        // replaced below.
        ModalFrame frame (*panel);
        panel->getOkCancelButtons().cancelButton.triggerClick();
        EXPECT_EQ (frame.waitForResult(), 0);
        EXPECT_EQ (controller->getName(), "Faderport");
        EXPECT_EQ (controller->getInputDeviceId(), MidiController::allDevices);
    }

    // OK writes the name (with a change message) and the devices.
    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } counter;
    controller->addChangeListener (&counter);

    panel = openSettings();
    panel->getNameEditor().setText ("Renamed", juce::sendNotificationSync);
    panel->getInputBox().setSelectedId (10, juce::sendNotificationSync);
    // 10001 is the id of the "All output devices" item and reaches the controller as
    // MidiController::allDevices.
    panel->getOutputBox().setSelectedId (10001, juce::sendNotificationSync);
    EXPECT_EQ (controller->getName(), "Faderport") << "nothing is written while editing";
    ModalFrame frame (*panel);
    panel->getOkCancelButtons().okButton.triggerClick();
    EXPECT_EQ (frame.waitForResult(), 1);
    EXPECT_EQ (controller->getName(), "Renamed");
    EXPECT_EQ (controller->getInputDeviceId(), 10);
    EXPECT_EQ (controller->getOutputDeviceId(), MidiController::allDevices);
    // Change messages are delivered through the message loop, so the count cannot be checked
    // straight after OK; the wait ends after 2000 ms at the latest.
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return counter.count > 0; }, 2000));
    // The counter is local, while the controller outlives this test body and would keep a pointer
    // to it.
    controller->removeChangeListener (&counter);
}

TEST_F (MidiControllerSettingsTest, ADisabledDeviceShowsAnEmptyBoxAndOkClearsIt)
{
    controller->setInputDevice (11); // "Pads", disabled
    // Device 11 is not among the box's items, so there is nothing to select and the id reads 0. OK
    // then writes that 0 over the stored 11.
    auto panel = openSettings();
    EXPECT_EQ (panel->getInputBox().getSelectedId(), 0);
    EXPECT_EQ (panel->getInputBox().getText(), "");

    ModalFrame frame (*panel);
    panel->getOkCancelButtons().okButton.triggerClick();
    EXPECT_EQ (frame.waitForResult(), 1);
    EXPECT_EQ (controller->getInputDeviceId(), 0);
}

TEST_F (MidiControllerSettingsTest, SaveToFileWritesTheControllerWhereChosen)
{
    const auto file = rig.appData.getHome().getChildFile ("Faderport.ctrl2");
    // The file answer is set before the click, because the save asks for a file when the click is
    // handled.
    rig.prompts.replyFile (file);
    auto panel = openSettings();
    panel->getSaveButton().triggerClick();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return file.existsAsFile(); }, 3000));
    EXPECT_EQ (rig.prompts.getAsked().back().title, "Save Controller");

    // Nothing happens in the new-controller dialog.
    MidiControllerSettings fresh (rig.dataModule.get(), true);
    // The handler is called directly on a panel without a controller; an unchanged number of
    // prompts shows that it returned without asking for a file.
    const auto asked = rig.prompts.getAsked().size();
    fresh.buttonClicked (&fresh.getSaveButton());
    EXPECT_EQ (rig.prompts.getAsked().size(), asked);
}

TEST_F (MidiControllerSettingsTest, OkAfterTheControllerWasDeletedOnlyCloses)
{
    // The panel is opened while the controller still exists, so it has to cope with losing it
    // afterwards: OK still closes with 1 but has nothing to write to.
    auto panel = openSettings();
    rig.dataModule->getControllerManager()->removeController (controller);
    controller = nullptr;
    ModalFrame frame (*panel);
    panel->getOkCancelButtons().okButton.triggerClick();
    EXPECT_EQ (frame.waitForResult(), 1);
}

//==============================================================================
class OSCcontrollerSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        controller = new OSCcontroller (*rig.dataModule);
        rig.dataModule->getControllerManager()->getControllers().add (controller);
        controller->setName ("Tablet");
    }

    std::unique_ptr<OSCcontrollerSettings> openSettings()
    {
        auto component = ControllerUiFactory::createSettingsComponent (*controller, *rig.dataModule);
        auto* panel = dynamic_cast<OSCcontrollerSettings*> (component.get());
        EXPECT_NE (panel, nullptr);
        // As in the MIDI fixture, the base pointer gives up ownership once the cast is done.
        component.release();
        return std::unique_ptr<OSCcontrollerSettings> (panel);
    }

    /** Opens the settings, types the fields and presses OK. */
    void applyFields (const juce::String& host, const juce::String& inPort, const juce::String& outPort)
    {
        auto panel = openSettings();
        panel->getAddressEditor().setText (host, juce::sendNotificationSync);
        panel->getInputPortEditor().setText (inPort, juce::sendNotificationSync);
        panel->getOutputPortEditor().setText (outPort, juce::sendNotificationSync);
        // Declared after the panel, so it is destroyed before the panel it frames.
        ModalFrame frame (*panel);
        panel->getOkCancelButtons().okButton.triggerClick();
        // A failed ASSERT leaves this helper but not the calling test, so callers check the
        // controller's state themselves.
        ASSERT_EQ (frame.waitForResult(), 1);
    }

    ShellModelRig rig;
    OSCcontroller* controller = nullptr;
};

TEST_F (OSCcontrollerSettingsTest, ANewControllerDialogShowsDefaultsAndReconnectDoesNothing)
{
    OSCcontrollerSettings panel (rig.dataModule.get(), false);
    EXPECT_EQ (panel.getWidth(), 400);
    EXPECT_EQ (panel.getHeight(), 300);
    EXPECT_EQ (panel.getNameEditor().getText(), "New OSC Controller");
    EXPECT_EQ (panel.getAddressEditor().getText(), "");
    EXPECT_EQ (panel.getInputPort(), 8000);
    EXPECT_EQ (panel.getOutputPort(), 8001);
    EXPECT_FALSE (panel.getSaveButton().isVisible());
    EXPECT_FALSE (panel.getReceiveStatusLabel().isVisible());
    EXPECT_FALSE (panel.getSendStatusLabel().isVisible());

    // Without a controller there is nothing to reconnect: the status labels stay hidden, and the
    // fixture's own controller is not touched.
    panel.buttonClicked (&panel.getReconnectButton());
    EXPECT_FALSE (panel.getReceiveStatusLabel().isVisible());
    EXPECT_FALSE (controller->isReceiverConnected());
}

TEST_F (OSCcontrollerSettingsTest, PortFieldsReadOnlyWholePortNumbers)
{
    // Valid ports run from 1 to 65535, and spaces around the number are ignored. Anything else
    // reads as 0: "8000abc" is not cut down to 8000, "70000" must not wrap to 70000 - 65536 =
    // 4464, and the last case does not even fit a 32-bit integer.
    const struct
    {
        const char* text;
        int port;
    } cases[] = {
        { "9000", 9000 }, { " 9001 ", 9001 }, { "1", 1 },     { "65535", 65535 }, { "abc", 0 },   { "0", 0 },
        { "70000", 0 },   { "65536", 0 },     { "-8000", 0 }, { "8000abc", 0 },   { "", 0 },      { "99999999999", 0 },
    };

    OSCcontrollerSettings panel (rig.dataModule.get(), false);
    for (const auto& c : cases)
    {
        // No notification is sent, so the getters have to read the text as it stands in the
        // editors.
        panel.getInputPortEditor().setText (c.text, juce::dontSendNotification);
        panel.getOutputPortEditor().setText (c.text, juce::dontSendNotification);
        EXPECT_EQ (panel.getInputPort(), c.port) << "\"" << c.text << "\"";
        EXPECT_EQ (panel.getOutputPort(), c.port) << "\"" << c.text << "\"";
    }
}

TEST_F (OSCcontrollerSettingsTest, APortThatIsNotAPortConnectsNothingAndTheStatusSaysSo)
{
    const int inPort = OscTestPeer::freePort();
    const int outPort = OscTestPeer::freePort();
    // Port 0 counts as "no port", so the working connection needed first could not be made with
    // it.
    ASSERT_NE (inPort, 0);

    // Connects properly first, so that the bad values below have to take down a live connection
    // and not merely fail to open one.
    applyFields ("127.0.0.1", juce::String (inPort), juce::String (outPort));
    ASSERT_TRUE (controller->isReceiverConnected()) << controller->getReceiverStatus();
    ASSERT_TRUE (controller->isSenderConnected()) << controller->getSenderStatus();
    {
        auto panel = openSettings();
        EXPECT_TRUE (panel->getReceiveStatusLabel().isVisible());
        EXPECT_EQ (panel->getReceiveStatusLabel().getText(), "Controller > Velarion: Listening");
        EXPECT_EQ (panel->getSendStatusLabel().getText(), "Velarion > Controller : Connected");
        // The label's colour carries the state as well: this one while listening, white when not
        // connected.
        EXPECT_EQ (panel->getReceiveStatusLabel().findColour (juce::Label::textColourId), juce::Colour (0xff99eb3f));
    }

    // Text that is no number, zero and a number above 65535 all end up stored as port 0.
    for (const auto* bad : { "abc", "0", "70000" })
    {
        SCOPED_TRACE (bad);
        applyFields ("127.0.0.1", bad, bad);
        EXPECT_EQ (controller->getInputPort(), 0);
        EXPECT_EQ (controller->getOutputPort(), 0);
        EXPECT_FALSE (controller->isReceiverConnected());
        EXPECT_FALSE (controller->isSenderConnected());

        // A fresh panel is filled from the controller, so the field shows the stored "0" and not
        // the text that was typed.
        auto panel = openSettings();
        EXPECT_EQ (panel->getInputPortEditor().getText(), "0");
        EXPECT_TRUE (panel->getReceiveStatusLabel().getText().startsWith ("Controller > Velarion: Not Connected"));
        EXPECT_TRUE (panel->getReceiveStatusLabel().getText().contains ("No input port is set"));
        EXPECT_TRUE (panel->getSendStatusLabel().getText().startsWith ("Velarion > Controller : Not Connected"));
        EXPECT_EQ (panel->getReceiveStatusLabel().findColour (juce::Label::textColourId), juce::Colours::white);

        // Back to working ports for the next case.
        applyFields ("127.0.0.1", juce::String (inPort), juce::String (outPort));
        // Each pass has to start from a working connection, or the next bad value would prove
        // nothing.
        ASSERT_TRUE (controller->isReceiverConnected()) << controller->getReceiverStatus();
    }
}

TEST_F (OSCcontrollerSettingsTest, OkReconnectsOnlyWhatChangedAndReconnectUsesTheStoredSettings)
{
    // The input port is held elsewhere when the controller first connects.
    const int inPort = OscTestPeer::freePort();
    ASSERT_NE (inPort, 0);
    // While the rival holds the port, the controller stores its settings but cannot open its
    // receiver.
    auto rival = OscTestPeer::bindExclusively (inPort, {});
    ASSERT_NE (rival, nullptr);
    applyFields ("127.0.0.1", juce::String (inPort), "0");
    ASSERT_FALSE (controller->isReceiverConnected());
    // The port is free from here on, so a new attempt would succeed. A receiver that stays down
    // after OK therefore shows that no attempt was made.
    rival.reset();

    // OK with the same values does not reconnect: the receiver stays down.
    {
        auto panel = openSettings();
        // The name is the one edit; host and ports keep their stored values, so OK has no reason
        // to reconnect.
        panel->getNameEditor().setText ("Tablet 2", juce::sendNotificationSync);
        ModalFrame frame (*panel);
        panel->getOkCancelButtons().okButton.triggerClick();
        ASSERT_EQ (frame.waitForResult(), 1);
        EXPECT_EQ (controller->getName(), "Tablet 2");
        EXPECT_FALSE (controller->isReceiverConnected());
    }

    // "Reconnect" connects with the controller's settings, not the fields,
    // and shows the result.
    auto panel = openSettings();
    EXPECT_TRUE (panel->getReceiveStatusLabel().getText().startsWith ("Controller > Velarion: Not Connected"));
    // Port 1 is typed but not applied. If Reconnect read the fields, the controller's input port
    // would become 1 instead of staying at inPort.
    panel->getInputPortEditor().setText ("1", juce::sendNotificationSync);
    panel->getReconnectButton().triggerClick();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return controller->isReceiverConnected(); }, 3000));
    EXPECT_EQ (controller->getInputPort(), inPort);
    // The panel that was already open has to update its label after the reconnect, without being
    // opened again.
    EXPECT_EQ (panel->getReceiveStatusLabel().getText(), "Controller > Velarion: Listening");
}
} // namespace
