// A MIDI controller in a whole rig: MIDI ports of a test port system feed
// the MIDI input devices, a control drives a hosted plug-in's parameter, and
// the feedback leaves through a MIDI output device's node with the next
// block, or at once on every output.
#include "control/ControlTestDoubles.h"
#include "support/HostedRig.h"
#include "engine/AudioCore.h"
#include "plugins/TestPlugins.h"
#include "control/midi/MidiControl.h"
#include "control/midi/MidiController.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/midi/MidiHandler.h"
#include "engine/midi/MidiInputDevice.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include "support/TestMidiPortSystem.h"
#include <gtest/gtest.h>

namespace
{
using Msg = juce::MidiMessage;

class MidiControllerRig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (HostedRig::gainType(), nullptr) << "the gain test plug-in is not built";
        rig.start();
        dataModule = rig.dataModule.get();

        auto& midi = dataModule->getAudioCore()->getMidiHandler();
        midi.removeAllInputDevices();
        midi.removeAllOutputDevices();
        pad = midi.addInputDevice (0, -1, "", true);
        lights = midi.addOutputDevice (0, -1, "", true);
        other = midi.addOutputDevice (1, -1, "", true);
        ASSERT_TRUE (pad != nullptr && lights != nullptr && other != nullptr);

        manager = dataModule->getControllerManager();
        controller = new MidiController (*dataModule);
        manager->getControllers().add (controller);
        knob = static_cast<MidiControl*> (controller->createControl (VrControl::knob));

        plugin = rig.addGain();
        ASSERT_NE (plugin, nullptr);
        gain = TestPlugins::findParameter (*plugin->getPlugin(), "Gain");
        ASSERT_NE (gain, nullptr);
        manager->getActiveMap()->addAssignment (knob, plugin->getControllableId(), gain->getParameterIndex());
    }

    void TearDown() override { rig.stop(); }

    void render (int blocks) { rig.renderSilence (blocks); }

    /** The control learns the message as it arrives at the Pad port. */
    void learn (const Msg& message)
    {
        knob->setLearning (true);
        ASSERT_EQ (ports.inject (0, message), 1);
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! knob->isLearning(); }));
    }

    TemporaryAppDataFolder appData;
    ScriptedPrompts prompts;
    TestMidiPortSystem ports { { "Pad" }, { "Lights", "Other" } };
    HostedRig rig;
    DataModule* dataModule = nullptr;
    ControllerManager* manager = nullptr;
    MidiInputDevice* pad = nullptr;
    MidiOutputDevice* lights = nullptr;
    MidiOutputDevice* other = nullptr;
    MidiController* controller = nullptr;
    MidiControl* knob = nullptr;
    PluginContainer* plugin = nullptr;
    juce::AudioProcessorParameter* gain = nullptr;
};
} // namespace

TEST_F (MidiControllerRig, AControllerMovesAHostedParameterAndFeedbackLeavesWithTheNextBlock)
{
    controller->setInputDevice ((int) pad->getDeviceId());
    controller->setOutputDevice ((int) lights->getDeviceId());
    learn (Msg::controllerEvent (1, 7, 0));

    ports.inject (0, Msg::controllerEvent (1, 7, 64));
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return std::abs (gain->getValue() - 64.0f / 127.0f) < 1.0e-4f; }));
    EXPECT_EQ (ports.getNumSent (0), 0) << "no echo of the control's own movement";

    // A change made on the plug-in goes back as the learned controller.
    gain->setValueNotifyingHost (0.25f);
    TestHelpers::runMessageLoopFor (50);
    EXPECT_EQ (ports.getNumSent (0), 0) << "waits in the node's queue for a block";
    render (4);
    ASSERT_TRUE (ports.waitForSent (0, 1));
    const auto sent = ports.getSent (0);
    EXPECT_TRUE (sent.back().message.isController());
    EXPECT_EQ (sent.back().message.getControllerNumber(), 7);
    EXPECT_EQ (sent.back().message.getControllerValue(), 32);
    EXPECT_EQ (ports.getNumSent (1), 0);

    // Another input device is not listened to.
    auto* second = dataModule->getAudioCore()->getMidiHandler().addInputDevice (-1, -1, "Second", true);
    ASSERT_NE (second, nullptr);
    EXPECT_FALSE (second->hasMidiListener (controller));
}

TEST_F (MidiControllerRig, FeedbackToAllOutputsLeavesAtOnce)
{
    controller->setInputDevice (MidiController::allDevices);
    controller->setOutputDevice (MidiController::allDevices);
    learn (Msg::noteOn (2, 40, (juce::uint8) 90));

    gain->setValueNotifyingHost (1.0f);
    ASSERT_TRUE (ports.waitForSent (0, 1));
    ASSERT_TRUE (ports.waitForSent (1, 1));
    for (int output : { 0, 1 })
    {
        const auto message = ports.getSent (output).back().message;
        EXPECT_TRUE (message.isNoteOn());
        EXPECT_EQ (message.getNoteNumber(), 40);
        EXPECT_EQ (message.getVelocity(), 127);
    }
}

// Devices made anew (the options page, a project's device set-up) start
// without listeners; the controller registers again when the MIDI handler
// reports the change.  Feedback to an output device that went is dropped.
TEST_F (MidiControllerRig, DevicesMadeAnewAreHeardAndAGoneOutputIsLeftAlone)
{
    auto& midi = dataModule->getAudioCore()->getMidiHandler();
    const int padId = (int) pad->getDeviceId();
    controller->setInputDevice (padId);
    controller->setOutputDevice ((int) lights->getDeviceId());
    learn (Msg::controllerEvent (1, 7, 0));

    midi.removeInputDevice (0);
    auto* again = midi.addInputDevice (0, padId, "", true);
    ASSERT_NE (again, nullptr);
    ASSERT_EQ ((int) again->getDeviceId(), padId);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return again->hasMidiListener (controller); }));

    ports.inject (0, Msg::controllerEvent (1, 7, 127));
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return std::abs (gain->getValue() - 1.0f) < 1.0e-4f; }));

    midi.removeOutputDevice (0);
    TestHelpers::runMessageLoopFor (50);
    gain->setValueNotifyingHost (0.5f);
    render (4);
    TestHelpers::runMessageLoopFor (50);
    EXPECT_EQ (ports.getNumSent (0), 0);
    EXPECT_EQ (ports.getNumSent (1), 0);

    // A removed controller leaves its input.
    MidiListener* asListener = controller;
    manager->removeController (controller);
    EXPECT_FALSE (again->hasMidiListener (asListener));
}
