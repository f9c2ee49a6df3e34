// The controllers window end to end on a whole rig: a MIDI controller made
// in its dialog learns a knob from injected MIDI, an OSC controller learns
// from oscsend, each control is mapped in the map editor to a hosted gain
// plug-in and moves it, heard in the rig's output.  A map duplicated in
// the map list is recalled by a cue as itself, not as its source.
#include "ControllerWindowRig.h"
#include "control/osc/OSCcontrol.h"
#include "control/OscTestPeer.h"
#include "cues/actions/ControllerMapCue.h"
#include "cues/list/CueList.h"
#include "cues/list/CueListManager.h"
#include "engine/AudioCore.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/midi/MidiHandler.h"
#include "engine/midi/MidiInputDevice.h"
#include "plugins/TestPlugins.h"
#include "support/TestMidiPortSystem.h"
#include "ui/control/ControllerMapListComp.h"
#include "ui/control/MidiControllerSettings.h"
#include "ui/control/NewControllerMenu.h"
#include "ui/control/OSCcontrollerSettings.h"
#include "ui/look/IconButton.h"

using namespace ControllerWindowTesting;

namespace
{
// Adds to the window rig a hosted gain plug-in wired from the left input to the left output, so a
// moved control can be checked twice: in the plug-in's parameter and in the rendered sound. The
// MIDI and OSC tests make a controller, call addKnobAndLearn, then mapToGain, and only then send
// the values that should move the gain.
class ControllersRigTest : public ControllerWindowRig
{
protected:
    void SetUp() override
    {
        ControllerWindowRig::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to stop by
        // itself before it touches the rig.
        if (IsSkipped())
            return;
        ASSERT_NE (HostedRig::gainType(), nullptr) << "the gain test plug-in is not built";
        gain = rig.addGain();
        ASSERT_NE (gain, nullptr);
        gainParameter = TestPlugins::findParameter (*gain->getPlugin(), "Gain");
        ASSERT_NE (gainParameter, nullptr);

        // Left input through the gain to the left output.
        ASSERT_TRUE (rig.router->addConnection (Router::hardwareInputNodeId, HostedRig::idOf (gain), 0, 0, 0));
        ASSERT_TRUE (rig.router->addConnection (HostedRig::idOf (gain), Router::hardwareOutputNodeId, 0, 0, 0));
    }

    /** Adds a knob to the editor's controller and lets it learn from what
        send delivers. */
    VrControl* addKnobAndLearn (const std::function<void()>& send)
    {
        // Works for a controller whose newest control sits in row 0, as a first knob does. If
        // selecting that row shows another control, the result is null instead of a knob that was
        // never taught.
        editor().setMapMode (false);
        editor().getAddKnobButton().triggerClick();
        settle();
        auto* controller = editor().getCurrentController();
        auto* knob = controller != nullptr ? controller->getControls().getLast() : nullptr;
        if (knob == nullptr || rowItem (0) == nullptr)
            return nullptr;
        editor().getListBox().selectRow (0); // the user picks the new knob
        if (editor().getMapEditor().getControl() != knob)
            return nullptr;

        rowItem (0)->getLearnButton().triggerClick();
        // The knob must be listening before anything is sent, or the message would pass by
        // unlearned. Neither wait's result is checked: after a timeout the knob is still returned,
        // so callers test isLearning() themselves.
        TestHelpers::runMessageLoopUntil ([knob] { return knob->isLearning(); });
        send();
        TestHelpers::runMessageLoopUntil ([knob] { return ! knob->isLearning(); });
        settle();
        return knob;
    }

    /** Maps the selected control to the plug-in's gain with a click on the
        row's "Map" box. */
    void mapToGain()
    {
        // A single click on the mode button, counting on the map mode having been switched off by
        // addKnobAndLearn.
        editor().getModeButton().triggerClick();
        settle();
        tree().rebuild();
        // A std::function, because the lambda has to call itself by name. Each item is opened
        // before its sub-items are counted, so children that are created on opening are visited
        // too.
        std::function<void (juce::TreeViewItem&)> open = [&open] (juce::TreeViewItem& item) {
            item.setOpen (true);
            for (int i = 0; i < item.getNumSubItems(); ++i)
                open (*item.getSubItem (i));
        };
        open (*tree().getRootItem());
        settle();
        auto* row = treeRow (gain->getControllableId(), gainParameter->getParameterIndex());
        // A failure here leaves only this helper, and the calling test runs on. The MIDI test
        // therefore asks the map for the assignment afterwards.
        ASSERT_NE (row, nullptr);
        clickRow (tree(), *row, 20);
    }

    bool gainReaches (float value)
    {
        // The value arrives while the message loop runs, so it is polled, and a timeout gives
        // false. The tolerance of 0.001 is well below one MIDI step (1/127, about 0.008), so a
        // neighbouring controller value does not pass.
        return TestHelpers::runMessageLoopUntil ([&] { return std::abs (gainParameter->getValue() - value) < 1.0e-3f; });
    }

    /** The rig's output for an input of 0.5. */
    float heard() { return rig.render().first; }

    PluginContainer* gain = nullptr;
    // Its value is normalised, 0 to 1, the same range in which the tests state what they expect.
    juce::AudioProcessorParameter* gainParameter = nullptr;
};
} // namespace

TEST_F (ControllersRigTest, AMidiKnobLearnedFromInjectedMidiMovesTheGainHeardInTheRig)
{
    // Has to exist before the input device is added: device 0 is then the port "Pad", the one that
    // inject (0, ...) feeds.
    TestMidiPortSystem ports { { "Pad" }, {} };
    auto& midi = rig.dataModule->getAudioCore()->getMidiHandler();
    midi.removeAllInputDevices();
    auto* pad = midi.addInputDevice (0, -1, "", true);
    ASSERT_NE (pad, nullptr);

    NewControllerMenu menu (&manager, rig.dataModule.get());
    // The answer is queued before the dialog is asked for. It picks the input by its device id,
    // and returning 1 accepts the dialog.
    rig.prompts.replyDialog ([pad] (juce::Component& dialog) {
        auto& settings = dynamic_cast<MidiControllerSettings&> (dialog);
        settings.getNameEditor().setText ("Pad");
        settings.getInputBox().setSelectedId ((int) pad->getDeviceId());
        return 1;
    });
    menu.newMidiController();
    settle();
    auto* controller = dynamic_cast<MidiController*> (editor().getCurrentController());
    ASSERT_NE (controller, nullptr);
    EXPECT_EQ (controller->getInputDeviceId(), (int) pad->getDeviceId());

    // Teaches controller 7 on channel 1. Nothing is mapped yet, so this message cannot move the
    // gain.
    auto* knob = addKnobAndLearn ([&] { ports.inject (0, juce::MidiMessage::controllerEvent (1, 7, 0)); });
    ASSERT_NE (knob, nullptr);
    EXPECT_FALSE (knob->isLearning());
    EXPECT_FALSE (rowItem (0)->getLearnButton().getToggleState()) << "learned: the button goes off";

    mapToGain();
    ASSERT_TRUE (manager.getActiveMap()->hasAssignment (knob, gain->getControllableId(), gainParameter->getParameterIndex()));

    ports.inject (0, juce::MidiMessage::controllerEvent (1, 7, 127));
    ASSERT_TRUE (gainReaches (1.0f));
    EXPECT_NEAR (heard(), 0.5f, 1.0e-3f);

    ports.inject (0, juce::MidiMessage::controllerEvent (1, 7, 32));
    // The 7-bit value is divided by 127: 32 becomes about 0.252, and the input of 0.5 is then
    // heard at about 0.126.
    ASSERT_TRUE (gainReaches (32.0f / 127.0f));
    EXPECT_NEAR (heard(), 0.5f * 32.0f / 127.0f, 1.0e-3f);
    EXPECT_NEAR (rowItem (0)->getLastValue(), 32.0f / 127.0f, 1.0e-3f) << "the row's value bar follows";

    // Another controller number is not the learned one.
    ports.inject (0, juce::MidiMessage::controllerEvent (1, 8, 127));
    // Nothing is expected to happen, so there is no condition to poll and a fixed time is waited.
    // Had the 127 been accepted, the gain would have gone to 1.0, far from 0.252.
    TestHelpers::runMessageLoopFor (150);
    EXPECT_NEAR (gainParameter->getValue(), 32.0f / 127.0f, 1.0e-3f);
}

TEST_F (ControllersRigTest, AnOscKnobLearnedFromOscsendMovesTheGainHeardInTheRig)
{
    if (! OscTestPeer::toolsInstalled())
        GTEST_SKIP() << "oscsend and oscdump (Debian's liblo-tools) are not installed";
    const int port = OscTestPeer::freePort();
    ASSERT_NE (port, 0);

    NewControllerMenu menu (&manager, rig.dataModule.get());
    rig.prompts.replyDialog ([port] (juce::Component& dialog) {
        auto& settings = dynamic_cast<OSCcontrollerSettings&> (dialog);
        settings.getNameEditor().setText ("Tablet");
        settings.getAddressEditor().setText ("127.0.0.1");
        // The controller listens on the same port to which the test sends below.
        settings.getInputPortEditor().setText (juce::String (port));
        return 1;
    });
    menu.newOscController();
    settle();
    auto* controller = dynamic_cast<OSCcontroller*> (editor().getCurrentController());
    ASSERT_NE (controller, nullptr);
    // Checked before the first send, since a message sent while nobody listens would be lost and
    // show up only as a learn timeout.
    ASSERT_TRUE (controller->isReceiverConnected()) << controller->getReceiverStatus();

    // The result of this send is dropped. If it fails, the knob is still learning and the check
    // below stops the test.
    auto* knob = addKnobAndLearn ([port] { OscTestPeer::send (port, { "/Mixer/Volume", "f", "0.0" }); });
    ASSERT_NE (knob, nullptr);
    ASSERT_FALSE (knob->isLearning());
    // The cast relies on the controller having been proved an OSCcontroller above.
    EXPECT_EQ (static_cast<OSCcontrol*> (knob)->getAddress(), "/Mixer/Volume");

    mapToGain();
    ASSERT_TRUE (OscTestPeer::send (port, { "/Mixer/Volume", "f", "0.25" }));
    ASSERT_TRUE (gainReaches (0.25f));
    // The float is used as it comes, without scaling: 0.5 times 0.25 is 0.125.
    EXPECT_NEAR (heard(), 0.125f, 1.0e-3f);

    ASSERT_TRUE (OscTestPeer::send (port, { "/Mixer/Other", "f", "1.0" }));
    TestHelpers::runMessageLoopFor (150);
    EXPECT_NEAR (gainParameter->getValue(), 0.25f, 1.0e-3f) << "another address is not the knob";
}

TEST_F (ControllersRigTest, ADuplicatedMapIsRecalledByACueAsItselfNotAsItsSource)
{
    // One map exists at the start and is the active one, hence two after the first duplicate and
    // three after the second.
    auto* source = manager.getActiveMap();
    source->setName ("Verse");
    auto* knob = addMidiController ("Pad")->createControl (VrControl::knob);
    source->addAssignment (knob, gain->getControllableId(), gainParameter->getParameterIndex());

    ControllerMapListComp list (manager);
    list.getListBox().selectRow (0);
    list.duplicateSelectedMap();
    ASSERT_EQ (manager.getMaps().size(), 2);
    auto* copy = manager.getMaps()[1];
    EXPECT_EQ (copy->getName(), "Verse Copy");
    EXPECT_NE (copy->getMapId(), source->getMapId()) << "cues and snapshots find maps by id";
    EXPECT_EQ (copy->countAssignmentsForControl (knob), 1) << "the same bindings";
    EXPECT_EQ (manager.getActiveMap(), source) << "a copy is not made active";

    copy->setName ("Chorus"); // told apart from its own copy below

    auto& cues = rig.dataModule->getCueListManager();
    cues.startTick();
    auto* cueList = cues.addNewCueList();
    // Makes a new cue for each call and hands it to the list. True means that the cue was fired
    // and stopped running before the timeout; which map became active is left to the caller to
    // check.
    const auto fire = [&] (int mapId) {
        auto* cue = new ControllerMapCue();
        cue->setRecallId (mapId);
        cueList->insertCue (cue, -1, false);
        return cueList->fireCue (cue, false)
               && TestHelpers::runMessageLoopUntil ([cue] { return ! cue->isRunningFlagSet(); });
    };

    // The copy goes first because the source is still active: recalling the source now would prove
    // nothing. Going back to the source afterwards shows that both ids are told apart.
    ASSERT_TRUE (fire (copy->getMapId()));
    EXPECT_EQ (manager.getActiveMap(), copy);
    ASSERT_TRUE (fire (source->getMapId()));
    EXPECT_EQ (manager.getActiveMap(), source);

    // The copy of a copy is a third map, again with an id of its own.
    list.getListBox().selectRow (1);
    list.duplicateSelectedMap();
    ASSERT_EQ (manager.getMaps().size(), 3);
    auto* third = manager.getMaps()[2];
    EXPECT_EQ (third->getName(), "Chorus Copy");
    // The source is active again at this point, so a recall that found the wrong map would show.
    ASSERT_TRUE (fire (third->getMapId()));
    EXPECT_EQ (manager.getActiveMap(), third);
    // Empties the cue lists while the controllers and maps that the cues refer to still exist.
    cues.clear();
}
