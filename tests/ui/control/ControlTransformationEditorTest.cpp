// The value transform editor: the input unit and label formats of MIDI
// controls, OSC controls and assignments, typed limits, the flags shown by
// control style and inherited from a linked record, no record, snapping to
// whole MIDI steps, and a record deleted while it is shown.
#include "control/ControllerManager.h"
#include "control/midi/MidiController.h"
#include "control/osc/OSCcontroller.h"
#include "control/VrControl.h"
#include "ui/control/ControlTransformationEditor.h"
#include "ui/shell/ShellModelRig.h"
#include <gtest/gtest.h>

namespace
{
// Holds one editor and two registered controllers, one MIDI and one OSC, whose controls the tests
// create as they need them. The editor is declared last, so it is destroyed first, while the
// records it may show still exist.
class ControlTransformationEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The controllers are handed to the manager's list and not deleted here; midi and osc are
        // borrowed pointers.
        midi = new MidiController (*rig.dataModule);
        osc = new OSCcontroller (*rig.dataModule);
        rig.dataModule->getControllerManager()->getControllers().add (midi);
        rig.dataModule->getControllerManager()->getControllers().add (osc);
    }

    /** The four value labels: input low, input high, output low, output high. */
    juce::StringArray labels() const
    {
        return { editor.getInputLowLabel().getText(), editor.getInputHighLabel().getText(),
                 editor.getOutputLowLabel().getText(), editor.getOutputHighLabel().getText() };
    }

    // Acts like a finished edit: the synchronous notification runs the label's listeners before
    // the call returns, so the result can be checked on the next line.
    static void type (juce::Label& label, const juce::String& text)
    {
        label.setText (text, juce::sendNotificationSync);
    }

    ShellModelRig rig;
    MidiController* midi = nullptr;
    OSCcontroller* osc = nullptr;
    // Mutable because labels() is const while the editor's getters are not.
    mutable ControlTransformationEditor editor;
};

TEST_F (ControlTransformationEditorTest, TheInputUnitAndLabelFormatFollowWhatIsEdited)
{
    EXPECT_EQ (editor.getWidth(), 600);
    EXPECT_EQ (editor.getHeight(), 200);

    // Declared before the editor that shows it, so that it outlives that editor.
    ControllerTransformOptions assignment;
    // The lambdas run inside the loop, so both cases go through the same editor, and the second
    // proves that the label format changes from whole numbers to two decimals.
    const struct
    {
        const char* what;
        std::function<void()> show;
        juce::StringArray expected;
    } cases[] = {
        { "MIDI control", [&] { editor.setControl (midi->createControl (VrControl::knob)); },
          { "0", "127", "0.00", "1.00" } },
        { "OSC control", [&] { editor.setControl (osc->createControl (VrControl::knob)); },
          { "0.00", "127.00", "0.00", "1.00" } },
    };
    for (const auto& c : cases)
    {
        c.show();
        EXPECT_EQ (labels(), c.expected) << c.what;
        // MIDI and OSC controls share the 0 to 127 slider with whole steps; only the label text
        // differs between them.
        EXPECT_EQ (editor.getInputSlider().getMaximum(), 127.0) << c.what;
        EXPECT_EQ (editor.getInputSlider().getInterval(), 1.0) << c.what;
    }

    // A fresh editor for an assignment keeps the unit 1.
    ControlTransformationEditor forAssignment;
    forAssignment.setOptions (&assignment);
    EXPECT_EQ (forAssignment.getInputLowLabel().getText(), "0.00");
    EXPECT_EQ (forAssignment.getInputHighLabel().getText(), "1.00");
    EXPECT_EQ (forAssignment.getInputSlider().getMaximum(), 1.0);
    // An assignment brings no control and so no style that could hide a flag: all four are
    // offered.
    for (auto* toggle : { &forAssignment.getReverseButton(), &forAssignment.getToggleButton(),
                          &forAssignment.getRelativeButton(), &forAssignment.getCurveButton() })
        EXPECT_TRUE (toggle->isVisible()) << toggle->getName();
}

TEST_F (ControlTransformationEditorTest, TypedLimitsMoveTheThumbsAndAreStoredInRecordUnits)
{
    auto* control = midi->createControl (VrControl::fader);
    auto& record = control->getTransform();
    editor.setControl (control);

    type (editor.getInputHighLabel(), "64");
    EXPECT_EQ (editor.getInputSlider().getMaxValue(), 64.0);
    // The record stores fractions of the full range, so 64 is kept as 64 / 127, about 0.504.
    EXPECT_FLOAT_EQ (record.maxInpValue, 64.0f / 127.0f);
    EXPECT_EQ (editor.getInputHighLabel().getText(), "64");

    // A low value above the high thumb stops at it; the high one stays.
    type (editor.getInputLowLabel(), "100");
    EXPECT_EQ (editor.getInputSlider().getMinValue(), 64.0);
    EXPECT_EQ (editor.getInputSlider().getMaxValue(), 64.0);
    EXPECT_FLOAT_EQ (record.minInpValue, 64.0f / 127.0f);

    // Out of range and between steps: limited and rounded by the slider.
    type (editor.getInputLowLabel(), "10.4");
    // The slider's step of 1 rounds 10.4 to 10, and below its range turns 500 into 127, which is
    // stored as 1.0.
    EXPECT_EQ (editor.getInputSlider().getMinValue(), 10.0);
    type (editor.getInputHighLabel(), "500");
    EXPECT_EQ (editor.getInputSlider().getMaxValue(), 127.0);
    EXPECT_FLOAT_EQ (record.maxInpValue, 1.0f);

    // Text that is not a number changes nothing and is replaced by the value.
    for (const auto* junk : { "abc", "", "nan", "inf", "1.2.3", "-" })
    {
        type (editor.getInputLowLabel(), junk);
        EXPECT_EQ (editor.getInputSlider().getMinValue(), 10.0) << junk;
        EXPECT_EQ (editor.getInputLowLabel().getText(), "10") << junk;
    }

    type (editor.getOutputHighLabel(), "0.5");
    type (editor.getOutputLowLabel(), "-3");
    EXPECT_FLOAT_EQ (record.maxOpValue, 0.5f);
    EXPECT_FLOAT_EQ (record.minOpValue, 0.0f);
    // The labels are rewritten with the value actually taken: "-3" was limited to 0 and reads
    // "0.00", and "0.5" becomes "0.50".
    EXPECT_EQ (labels(), juce::StringArray ({ "10", "127", "0.00", "0.50" }));

    // The output slider moved directly (as a drag does).
    editor.getOutputSlider().setMinValue (0.25, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (record.minOpValue, 0.25f);
    EXPECT_EQ (editor.getOutputLowLabel().getText(), "0.25");
}

TEST_F (ControlTransformationEditorTest, FlagsShownFollowTheStyleAndHiddenOnesKeepTheirSlot)
{
    editor.setBounds (0, 0, 600, 200);
    // Collects the buttons' bounds whether they are visible or not, always in the same order, so
    // two results can be compared directly.
    const auto slots = [this]
    {
        juce::Array<juce::Rectangle<int>> result;
        for (auto* toggle : { &editor.getReverseButton(), &editor.getToggleButton(), &editor.getRelativeButton(),
                              &editor.getCurveButton() })
            result.add (toggle->getBounds());
        return result;
    };

    editor.setControl (midi->createControl (VrControl::knob));
    EXPECT_EQ (editor.getButtonBar().getBounds(), juce::Rectangle<int> (2, 24, 478, 32));
    // The knob's layout serves as the reference for all the styles below.
    const auto knobSlots = slots();

    const struct
    {
        int style;
        bool reverse, toggle, relative, curve;
    } cases[] = {
        { VrControl::knob, true, false, true, true },
        { VrControl::fader, true, false, true, true },
        { VrControl::button, true, true, false, false },
        { 7, true, true, true, true },
    };
    // The last case uses a style that is none of the three named ones, and all four flags are then
    // shown.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.style);
        editor.setControl (osc->createControl (c.style));
        EXPECT_EQ (editor.getReverseButton().isVisible(), c.reverse);
        EXPECT_EQ (editor.getToggleButton().isVisible(), c.toggle);
        EXPECT_EQ (editor.getRelativeButton().isVisible(), c.relative);
        EXPECT_EQ (editor.getCurveButton().isVisible(), c.curve);
        EXPECT_EQ (slots(), knobSlots);
    }
    // The gap between the first two buttons equals the gap between the last two, so a hidden
    // button has not made the others move up.
    EXPECT_EQ (knobSlots[1].getX() - knobSlots[0].getX(), knobSlots[3].getX() - knobSlots[2].getX());
}

TEST_F (ControlTransformationEditorTest, FlagsOfTheLinkedRecordShowAsSetAndOnlyOwnFlagsAreWritten)
{
    auto* control = midi->createControl (VrControl::knob);
    control->getTransform().reverse = true;
    control->getTransform().expCurve = true;
    ControllerTransformOptions assignment;
    // The assignment's own flags are all still off, so whatever shows as set must come from the
    // linked control.
    assignment.setLink (&control->getTransform());

    editor.setOptions (&assignment);
    EXPECT_TRUE (editor.getReverseButton().getToggleState()) << "inherited";
    EXPECT_FALSE (editor.getCurveButton().getToggleState()) << "the curve is the record's own only";

    // Clicking the inherited flag clears only the assignment's own flag.
    editor.getReverseButton().triggerClick();
    // triggerClick() works through the message loop, so nothing has happened until the loop runs.
    // The click turns the button off and writes false to the assignment; as the linked flag is
    // still true, the button then shows on again.
    TestHelpers::runMessageLoopFor (30);
    EXPECT_TRUE (editor.getReverseButton().getToggleState());
    EXPECT_FALSE (assignment.reverse);
    EXPECT_TRUE (control->getTransform().reverse);

    const struct
    {
        juce::ToggleButton* button;
        // A pointer to member lets one loop check that a button writes its own flag. Reverse is
        // left out because the link keeps it shown as on.
        bool ControllerTransformOptions::*flag;
    } toggles[] = { { &editor.getToggleButton(), &ControllerTransformOptions::toggle },
                    { &editor.getRelativeButton(), &ControllerTransformOptions::relative },
                    { &editor.getCurveButton(), &ControllerTransformOptions::expCurve } };
    for (const auto& t : toggles)
    {
        t.button->triggerClick();
        // Waiting is an assertion here: if the first click had not arrived, the second would start
        // from the wrong state and its result would mean nothing.
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return assignment.*(t.flag); }, 2000)) << t.button->getName();
        EXPECT_TRUE (t.button->getToggleState());
        t.button->triggerClick();
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! (assignment.*(t.flag)); }, 2000));
        EXPECT_FALSE (t.button->getToggleState());
    }
}

TEST_F (ControlTransformationEditorTest, WithoutARecordNothingIsStoredAnywhere)
{
    // Values unlike the defaults, so that a late write from the editor would be noticed.
    ControllerTransformOptions shownBefore;
    shownBefore.reverse = true;
    shownBefore.minOpValue = 0.3f;
    editor.setOptions (&shownBefore);
    editor.setOptions (nullptr);
    // Gives updates still pending from the first record time to run before the defaults are
    // checked.
    TestHelpers::runMessageLoopFor (30);

    EXPECT_EQ (editor.getInputSlider().getMinValue(), 0.0);
    EXPECT_EQ (editor.getInputSlider().getMaxValue(), 1.0);
    EXPECT_EQ (editor.getOutputSlider().getMinValue(), 0.0);
    EXPECT_EQ (editor.getOutputSlider().getMaxValue(), 1.0);
    EXPECT_FALSE (editor.getReverseButton().getToggleState());

    // Slider, button and label are each used once, as each could write to the record by its own
    // route.
    editor.getOutputSlider().setMinValue (0.5, juce::sendNotificationSync);
    editor.getReverseButton().triggerClick();
    type (editor.getInputHighLabel(), "0.5");
    TestHelpers::runMessageLoopFor (30);
    EXPECT_FLOAT_EQ (shownBefore.minOpValue, 0.3f);
    EXPECT_FLOAT_EQ (shownBefore.maxInpValue, 1.0f);
    EXPECT_TRUE (shownBefore.reverse);
    EXPECT_EQ (editor.getOutputLowLabel().getText(), "0.50") << "the labels still follow the sliders";
}

TEST_F (ControlTransformationEditorTest, LimitsBetweenMidiStepsSnapAndAreWrittenBack)
{
    auto* control = midi->createControl (VrControl::knob);
    auto& record = control->getTransform();
    // 10.3 and 64.7 lie between whole MIDI steps. The slider's step of 1 shows them as 10 and 65.
    record.minInpValue = 10.3f / 127.0f;
    record.maxInpValue = 64.7f / 127.0f;

    editor.setControl (control);
    EXPECT_EQ (editor.getInputSlider().getMinValue(), 10.0);
    EXPECT_EQ (editor.getInputSlider().getMaxValue(), 65.0);
    EXPECT_EQ (labels()[0], "10");
    EXPECT_EQ (labels()[1], "65");
    // The rounded limits reach the record through the message loop, so the test waits for the
    // upper one and then checks the lower one.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return record.maxInpValue == 65.0f / 127.0f; }, 2000));
    EXPECT_FLOAT_EQ (record.minInpValue, 10.0f / 127.0f);
}

TEST_F (ControlTransformationEditorTest, ARecordDeletedWhileShownIsNeverTouched)
{
    auto* control = midi->createControl (VrControl::knob);
    control->getTransform().minInpValue = 0.3f; // leaves a notification pending
    editor.setControl (control);
    // The control goes and takes its record with it while the editor still shows it and a
    // notification is waiting.
    midi->removeControl (control);

    TestHelpers::runMessageLoopFor (30);
    // After the loop has delivered what was pending, a slider, a button and a label are used, so
    // that any remaining use of the deleted record would show itself.
    editor.getInputSlider().setMinValue (5.0, juce::sendNotificationSync);
    editor.getCurveButton().triggerClick();
    type (editor.getOutputHighLabel(), "0.5");
    TestHelpers::runMessageLoopFor (30);
    // The editor has to report null once the record is gone, not an old pointer.
    EXPECT_EQ (editor.getOptions(), nullptr);
    EXPECT_EQ (editor.getControl(), nullptr);
}
} // namespace
