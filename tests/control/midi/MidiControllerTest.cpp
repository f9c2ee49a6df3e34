// The MIDI controller on its own: messages arrive as the MIDI thread hands
// them over and are dispatched by the 50 ms timer; learning, values,
// feedback messages and the stored form.
#include "control/ControlTestDoubles.h"
#include "control/midi/MidiControl.h"
#include "control/midi/MidiController.h"
#include "engine/ids/ControllableIds.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>

namespace
{
using Msg = juce::MidiMessage;

// Tests make controls with add(), feed messages with receive(), and read from an OutputRecorder
// what a control passed on. The controller is declared after rig because it is built on the rig's
// data module and has to go before it.
struct MidiControllerFixture : ::testing::Test
{
    TemporaryAppDataFolder appData;
    ControlRig rig;
    MidiController controller { *rig.dataModule };

    MidiControl& add (int style, OutputRecorder& recorder)
    {
        auto* control = static_cast<MidiControl*> (controller.createControl (style));
        control->addListener (&recorder);
        return *control;
    }

    /** Hands the messages over as the MIDI thread does and lets the timer
        dispatch them (all of them, in the tick that empties the queue). */
    void receive (std::initializer_list<Msg> messages)
    {
        // The timer runs on the message thread, which is this one, so nothing is dispatched
        // between these calls: the whole list waits in the queue and is taken in order. Tests with
        // several messages count on that.
        for (const auto& m : messages)
            controller.handleMidiMessage (nullptr, m);
        EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([this] { return controller.getNumQueued() == 0; }))
            << "the controller's timer never took the messages";
    }

    // MidiMessage has no operator==, so messages are compared by their raw bytes, which leaves the
    // time stamp out.
    static std::vector<juce::uint8> bytesOf (const Msg& m)
    {
        return { m.getRawData(), m.getRawData() + m.getRawDataSize() };
    }
};
} // namespace

TEST_F (MidiControllerFixture, NewControlsAreNamedByStyleAndMatchNothing)
{
    OutputRecorder heard;
    // Style 7 is none of the three named ones and gets the general name. Only the fader, style 1,
    // starts with expCurve set, which is why the fader test squares its values.
    const std::pair<int, const char*> styles[] = { { 0, "Knob" }, { 1, "Fader" }, { 2, "Button" }, { 7, "Control" } };
    for (auto [style, name] : styles)
    {
        auto& control = add (style, heard);
        EXPECT_EQ (control.getName(), name);
        EXPECT_EQ (control.getControlStyle(), style);
        EXPECT_EQ (control.getTransform().expCurve, style == 1);
        // F0 F7 is a system exclusive message with nothing in it; a control holds it until it has
        // learned something.
        EXPECT_EQ (bytesOf (control.getLearnedMessage()), (std::vector<juce::uint8> { 0xf0, 0xf7 }));
    }

    receive ({ Msg::controllerEvent (1, 7, 64), Msg::noteOn (1, 60, (juce::uint8) 100) });
    EXPECT_TRUE (heard.moves.empty());
    EXPECT_EQ (controller.getTypeName(), "Midi Controller");
    EXPECT_EQ (controller.getShortTypeName(), "MIDI");
}

TEST_F (MidiControllerFixture, AFaderFollowsItsControllerAndChannelOnly)
{
    OutputRecorder heard;
    auto& fader = add (VrControl::fader, heard);
    fader.setLearning (true);

    // The learning message gives its value too: 100 / 127, squared.
    receive ({ Msg::controllerEvent (2, 7, 100) });
    EXPECT_FALSE (fader.isLearning());
    ASSERT_EQ (heard.moves.size(), 1u);
    EXPECT_NEAR (heard.moves[0], std::pow (100.0f / 127.0f, 2.0f), 1.0e-6f);

    heard.moves.clear();
    // Each of the first three differs from the learned message in one point: channel 3 instead of
    // 2, controller 8 instead of 7, a note instead of a controller. Only the fourth may move the
    // fader, to (64 / 127) squared, about 0.254.
    receive ({ Msg::controllerEvent (3, 7, 64), Msg::controllerEvent (2, 8, 64), Msg::noteOn (2, 7, (juce::uint8) 64),
               Msg::controllerEvent (2, 7, 64) });
    ASSERT_EQ (heard.moves.size(), 1u);
    EXPECT_NEAR (heard.moves[0], std::pow (64.0f / 127.0f, 2.0f), 1.0e-6f);
}

TEST_F (MidiControllerFixture, AButtonFromANoteOnTakesItsVelocityAsTheTopOfItsRange)
{
    OutputRecorder heard;
    auto& button = add (VrControl::button, heard);
    button.setLearning (true);
    receive ({ Msg::noteOn (1, 60, (juce::uint8) 100) });

    // The learned velocity becomes the input value that counts as fully on. A later 100 / 127,
    // about 0.787, therefore gives 1.0.
    EXPECT_FLOAT_EQ (button.getTransform().maxInpValue, 100.0f / 127.0f);
    EXPECT_FALSE (button.getTransform().toggle);

    heard.moves.clear();
    // A button learned from a note-on also hears the note-off of the same note, and a note-on with
    // velocity 0, which MIDI treats as a release. Note 61 matches nothing, so four messages give
    // three moves.
    receive ({ Msg::noteOn (1, 60, (juce::uint8) 100), Msg::noteOff (1, 60), Msg::noteOn (1, 60, (juce::uint8) 0),
               Msg::noteOn (1, 61, (juce::uint8) 100) });
    EXPECT_EQ (heard.moves, (std::vector<float> { 1.0f, 0.0f, 0.0f })); // MaxOpValue, MinOpValue twice
}

TEST_F (MidiControllerFixture, AButtonFromAProgramChangeTogglesOnThatProgramOnly)
{
    OutputRecorder heard;
    TestControllable target ("Target", &rig.manager);
    rig.manager.known.add (&target);
    auto& button = add (VrControl::button, heard);
    rig.manager.getActiveMap()->addAssignment (&button, "Target", 1);

    button.setLearning (true);
    receive ({ Msg::programChange (1, 5) });
    EXPECT_TRUE (button.getTransform().toggle);
    // The learning message counts as the first press. The control sends 1.0; the on and off state
    // is read from the parameter, which goes to 1 here and back to 0 on the next matching press.
    EXPECT_EQ (heard.moves, (std::vector<float> { 1.0f }));
    EXPECT_EQ (target.values[1], 1.0f) << "flipped on";

    heard.moves.clear();
    receive ({ Msg::programChange (1, 6), Msg::programChange (2, 5) });
    EXPECT_TRUE (heard.moves.empty()) << "another program, another channel";
    receive ({ Msg::programChange (1, 5) });
    EXPECT_EQ (target.values[1], 0.0f) << "flipped off";
    heard.moves.clear();

    // A knob learned from a program change follows the program number.
    OutputRecorder knobHeard;
    auto& knob = add (VrControl::knob, knobHeard);
    // Setting the message directly skips the learning, so no value is sent. For a knob the program
    // is the position, 127 / 127 = 1.0, and need not equal the learned 5.
    knob.setLearnedMessage (Msg::programChange (1, 5));
    receive ({ Msg::programChange (1, 127) });
    EXPECT_EQ (knobHeard.moves, (std::vector<float> { 1.0f }));
    EXPECT_EQ (heard.moves, (std::vector<float> {})) << "program 127 is not the button's";
}

TEST_F (MidiControllerFixture, TimingAndTimeCodeNeverEndALearn)
{
    OutputRecorder heardA, heardB;
    auto& a = add (VrControl::knob, heardA);
    auto& b = add (VrControl::knob, heardB);
    a.setLearning (true);
    b.setLearning (true);

    const juce::uint8 fullFrame[] = { 0xf0, 0x7f, 0x7f, 0x01, 0x01, 0x20, 0x00, 0x00, 0x00, 0xf7 };
    // Any one of these taken as learned would end the learning before the controller message below
    // arrives.
    receive ({ Msg (0xf8), Msg (0xfe), Msg (0xff), Msg (0xf1, 0x10), Msg (0xf2, 0x00, 0x10), Msg (fullFrame, 10) });
    EXPECT_TRUE (a.isLearning());
    EXPECT_TRUE (b.isLearning());

    // Both controls learn the first usable message, and both take its value.
    receive ({ Msg::controllerEvent (1, 20, 127), Msg::controllerEvent (1, 21, 0) });
    EXPECT_FALSE (a.isLearning());
    EXPECT_FALSE (b.isLearning());
    // Controller 21 comes in the same batch, after learning has ended, so it neither replaces
    // controller 20 nor moves anything; each recorder holds the single value 127 / 127.
    EXPECT_EQ (bytesOf (a.getLearnedMessage()), bytesOf (Msg::controllerEvent (1, 20, 127)));
    EXPECT_EQ (bytesOf (b.getLearnedMessage()), bytesOf (Msg::controllerEvent (1, 20, 127)));
    EXPECT_EQ (heardA.moves, (std::vector<float> { 1.0f }));
    EXPECT_EQ (heardB.moves, (std::vector<float> { 1.0f }));
}

TEST_F (MidiControllerFixture, PitchBendIsAFourteenBitPositionBothWays)
{
    OutputRecorder heard;
    auto& bend = add (VrControl::knob, heard);
    bend.setLearnedMessage (Msg::pitchWheel (3, 0));

    // Matching compares the first data byte, the LSB: bends with the learned
    // LSB 0 count, others (and other channels) do not.
    receive ({ Msg::pitchWheel (3, 8192), Msg::pitchWheel (3, 16256), Msg::pitchWheel (3, 0), Msg::pitchWheel (3, 8193),
               Msg::pitchWheel (4, 8192) });
    // A bend is MSB * 128 + LSB: 8192, 16256 and 0 have the LSB 0 and count. 8193 has the LSB 1,
    // and the last is on channel 4, so three of the five remain. The first is 8192 / 16383, about
    // 0.50003, hence the tolerance below.
    ASSERT_EQ (heard.moves.size(), 3u);
    EXPECT_NEAR (heard.moves[0], 0.5f, 1.0e-4f);
    EXPECT_FLOAT_EQ (heard.moves[1], 16256.0f / 16383.0f);
    EXPECT_FLOAT_EQ (heard.moves[2], 0.0f);

    // 0.5 * 16383 is 8191.5, rounded up to 8192, which is LSB 0x00 and MSB 0x40. Feedback uses the
    // full range, so its LSB may differ from the learned 0, as 0x7f does in the next line.
    EXPECT_EQ (bytesOf (bend.createOutputMessage (0.5f)), (std::vector<juce::uint8> { 0xe2, 0x00, 0x40 }));
    EXPECT_EQ (bytesOf (bend.createOutputMessage (1.0f)), (std::vector<juce::uint8> { 0xe2, 0x7f, 0x7f }));
}

TEST_F (MidiControllerFixture, FeedbackMessagesFollowTheLearnedOne)
{
    struct Case
    {
        Msg learned;
        float value;
        std::vector<juce::uint8> feedback;
    };
    // The status byte and the note or controller number come from the learned message, and the
    // value fills the last byte, rounded to the nearest: 0.5 * 127 = 63.5 gives 64, and 0.25 gives
    // 31.75 and so 32. A program change has one data byte, so 0.1 gives program 13 in place of 9.
    // Channel pressure and 0xf8 give the empty message. NaN needs a result of its own, since
    // converting it to an integer is undefined in C++.
    const Case cases[] = {
        { Msg::controllerEvent (2, 7, 10), 0.5f, { 0xb1, 7, 64 } },
        { Msg::controllerEvent (16, 1, 10), 1.0f, { 0xbf, 1, 127 } },
        { Msg::noteOn (1, 60, (juce::uint8) 100), 0.25f, { 0x90, 60, 32 } },
        { Msg::noteOff (5, 61, (juce::uint8) 64), 1.0f, { 0x84, 61, 127 } },
        { Msg::programChange (3, 9), 0.1f, { 0xc2, 13 } },
        { Msg::channelPressureChange (1, 10), 0.5f, { 0xf0, 0xf7 } },
        { Msg (0xf8), 0.5f, { 0xf0, 0xf7 } },
        // Values outside 0..1, as no parameter should give, stay in range.
        { Msg::controllerEvent (1, 7, 10), 1.5f, { 0xb0, 7, 127 } },
        { Msg::noteOn (1, 60, (juce::uint8) 100), -0.5f, { 0x90, 60, 0 } },
        { Msg::controllerEvent (1, 7, 10), std::numeric_limits<float>::quiet_NaN(), { 0xb0, 7, 0 } },
    };
    OutputRecorder heard;
    auto& control = add (VrControl::knob, heard);
    for (const auto& c : cases)
    {
        control.setLearnedMessage (c.learned);
        EXPECT_EQ (bytesOf (control.createOutputMessage (c.value)), c.feedback) << c.learned.getDescription();
        EXPECT_EQ (bytesOf (control.getLearnedMessage()), bytesOf (c.learned)) << "the learned message stays";
    }
}

TEST_F (MidiControllerFixture, TheTreeKeepsDevicesAndLearnedMessages)
{
    OutputRecorder heard;
    auto& knob = add (VrControl::knob, heard);
    knob.setLearnedMessage (Msg::controllerEvent (4, 11, 0));
    add (VrControl::button, heard); // keeps the empty message
    controller.setName ("Pads");
    // The test makes no device with this id: the controller has to keep and store the id whether
    // or not a device answers to it.
    controller.setInputDevice (12);
    controller.setOutputDevice (MidiController::allDevices);

    juce::ValueTree tree (ControllableIds::VRController);
    controller.saveToTree (tree);
    EXPECT_EQ (tree[ControllableIds::ControllerType].toString(), "Midi Controller");
    EXPECT_EQ ((int) tree[ControllableIds::MidiInputId], 12);
    EXPECT_EQ ((int) tree[ControllableIds::MidiOutputId], MidiController::allDevices);

    auto* copy = dynamic_cast<MidiController*> (rig.manager.createControllerFromTree (tree, true));
    ASSERT_NE (copy, nullptr) << "the manager knows the kind";
    EXPECT_EQ (copy->getName(), "Pads");
    EXPECT_EQ (copy->getInputDeviceId(), 12);
    EXPECT_EQ (copy->getOutputDeviceId(), MidiController::allDevices);
    ASSERT_EQ (copy->getControls().size(), 2);
    auto* knobCopy = static_cast<MidiControl*> (copy->getControls()[0]);
    EXPECT_EQ (bytesOf (knobCopy->getLearnedMessage()), bytesOf (Msg::controllerEvent (4, 11, 0)));
    EXPECT_EQ (bytesOf (static_cast<MidiControl*> (copy->getControls()[1])->getLearnedMessage()),
               (std::vector<juce::uint8> { 0xf0, 0xf7 }));
}

// A damaged file must not give a learned message that matching or feedback
// would read past.
TEST_F (MidiControllerFixture, DamagedMidiDataLoadsAsTheEmptyMessage)
{
    const std::pair<std::vector<juce::uint8>, std::vector<juce::uint8>> cases[] = {
        { { 0xb0 }, { 0xf0, 0xf7 } },                  // fewer than 2 bytes
        { { 0xb0, 7 }, { 0xf0, 0xf7 } },               // cut short
        { { 0xb0, 0x87, 0x40 }, { 0xf0, 0xf7 } },      // a data byte of 0x80 or more
        { { 0x12, 0x34, 0x56 }, { 0xf0, 0xf7 } },      // no status byte
        { { 0xf0, 0x01, 0x02 }, { 0xf0, 0xf7 } },      // system exclusive without its end
        { { 0x91, 60, 100 }, { 0x91, 60, 100 } },      // whole
        { { 0xf0, 0x7e, 0x01, 0xf7 }, { 0xf0, 0x7e, 0x01, 0xf7 } },
    };
    OutputRecorder heard;
    auto& control = add (VrControl::knob, heard);
    for (const auto& [stored, learned] : cases)
    {
        // Each case starts from a whole message, B0 01 01, which is none of the expected results.
        // Without it, a load that merely ignored damaged data would leave F0 F7 standing and pass
        // unnoticed.
        control.setLearnedMessage (Msg::controllerEvent (1, 1, 1));
        juce::ValueTree tree ("HardwareControl");
        tree.setProperty (ControllableIds::MidiData, juce::var (stored.data(), stored.size()), nullptr);
        control.loadFromTree (tree);
        EXPECT_EQ (bytesOf (control.getLearnedMessage()), learned);
    }

    // Without "MidiData" the learned message stays.
    control.loadFromTree (juce::ValueTree ("HardwareControl"));
    // This is the message the last case of the table left behind, so that case has to stay the
    // last.
    EXPECT_EQ (bytesOf (control.getLearnedMessage()), (std::vector<juce::uint8> { 0xf0, 0x7e, 0x01, 0xf7 }));
}
