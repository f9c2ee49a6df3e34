/*
 * Edits a ControllerTransformOptions record through sliders, typed numbers and toggles. setControl
 * fits the toggles and the input range to a control and then calls setOptions, which copies the
 * record into the widgets. Edits flow back through sliderValueChanged and buttonClicked, which
 * write the record and report through recordEdited; a typed number takes the same path, because
 * labelTextChanged moves the slider. Input limits are stored as fractions from 0 to 1 but shown in
 * slider units, so both directions must use inputUnit; output limits are not scaled.
 */
#include "ui/control/ControlTransformationEditor.h"
#include "control/midi/MidiController.h"
#include "control/VrControl.h"
#include <cmath>
#include <optional>

namespace
{
juce::Font labelFont (float height)
{
    return juce::Font (height, juce::Font::plain).withTypefaceStyle ("Regular");
}

void setUpTransformLabel (juce::Label& label, const juce::String& name, const juce::String& text, float fontHeight,
                 juce::Justification justification)
{
    label.setName (name);
    label.setComponentID (name);
    label.setText (text, juce::dontSendNotification);
    label.setFont (labelFont (fontHeight));
    label.setJustificationType (justification);
    label.setEditable (false, false, false);
}

void setUpValueLabel (juce::Label& label, const juce::String& name, const juce::String& text)
{
    setUpTransformLabel (label, name, text, 15.0f, juce::Justification::centredLeft);
    // A single or a double click opens the editor, and the final false means that losing the focus
    // keeps the typed text instead of discarding it.
    label.setEditable (true, true, false);
    label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
}

void setUpTransformToggle (juce::ToggleButton& toggle, const juce::String& name, const juce::String& text,
                  const juce::String& tooltip)
{
    toggle.setName (name);
    toggle.setComponentID (name);
    toggle.setButtonText (text);
    toggle.setTooltip (tooltip);
    // The button flips its state before it calls its listeners, so buttonClicked can read the new
    // state directly.
    toggle.setClickingTogglesState (true);
}

void setUpTransformSlider (juce::Slider& slider, const juce::String& name, const juce::String& tooltip)
{
    slider.setName (name);
    slider.setComponentID (name);
    slider.setTooltip (tooltip);
    slider.setSliderStyle (juce::Slider::TwoValueHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // An interval of 0 means no steps. This stays so for the output slider, while setControl gives
    // the input slider another range.
    slider.setRange (0.0, 1.0, 0.0);
}

/** A whole number in its shortest form ("64"); anything else as it
    stands. */
juce::String wholeNumberText (double value)
{
    // 64.0 becomes "64", while 64.5 falls through to the plain conversion. The finite test comes
    // first, and the size limit keeps the cast inside the range of a 64-bit integer.
    if (std::isfinite (value) && value == std::floor (value) && std::abs (value) < 1.0e15)
        return juce::String ((juce::int64) value);
    return juce::String (value);
}

/** A typed number: optional sign, digits with at most one decimal point;
    nothing for anything else. */
std::optional<double> parseNumber (const juce::String& text)
{
    const auto t = text.trim();
    auto digits = t.startsWithChar ('-') || t.startsWithChar ('+') ? t.substring (1) : t;

    // Checked by hand because getDoubleValue turns unreadable text into 0, which would look like a
    // real limit. "-.5" and "12." pass; an empty text, "-", "1.2.3", "1e3" and "0,5" do not.
    if (digits.isEmpty() || ! digits.containsOnly ("0123456789.") || digits.indexOfChar ('.') != digits.lastIndexOfChar ('.')
        || ! digits.containsAnyOf ("0123456789"))
        return std::nullopt;

    // Read from t, not from digits, so that the sign counts.
    return t.getDoubleValue();
}

// Tells whether a flag is on in the record itself or in the record it is linked to. The member
// pointer lets one function serve reverse, toggle and relative.
bool linkedFlag (const ControllerTransformOptions& options, bool ControllerTransformOptions::*flag)
{
    if (options.*flag)
        return true;
    if (auto* link = options.getLink())
        return link->*flag;
    return false;
}
} // namespace

ControlTransformationEditor::ControlTransformationEditor()
{
    const auto left = juce::Justification::centredLeft;
    const auto right = juce::Justification::centredRight;

    setUpTransformLabel (headLabel, "headLabel", "Transformation:", 18.0f, left);
    addAndMakeVisible (headLabel);

    buttonBar.setName ("buttonBar");
    buttonBar.setComponentID ("buttonBar");
    addAndMakeVisible (buttonBar);

    setUpTransformToggle (reverseButton, "reverseButton", "Reverse", "Invert the input value of the controller");
    setUpTransformToggle (toggleButton, "toggleButton", "Toggle",
                 "Toggle the controlled value each time the control is triggered");
    setUpTransformToggle (relativeButton, "relativeButton", "Relative",
                 "Uses the relative change of value not absolute value. This will add and substract to the "
                 "controlled parameter");
    setUpTransformToggle (curveButton, "curveButton", "Logarithmic Curve",
                 "Applies a \"curve\" to knobs and faders, to make them respond better to dB and frequency values.");
    for (auto* toggle : { &reverseButton, &toggleButton, &relativeButton, &curveButton })
    {
        toggle->addListener (this);
        buttonBar.addAndMakeVisible (*toggle);
    }

    setUpTransformLabel (inputCaption, "inputLimitLabel", "Input Limit:", 15.0f, left);
    addAndMakeVisible (inputCaption);
    setUpTransformLabel (inputHint, "inputLimitLabel", "The input limit specifies the used range of the control", 12.0f, right);
    addAndMakeVisible (inputHint);
    setUpValueLabel (inputLowLabel, "labelInputLo", "0.0");
    addAndMakeVisible (inputLowLabel);
    setUpTransformSlider (inputSlider, "inputLimitSlider", "Limit the control's input range");
    addAndMakeVisible (inputSlider);
    setUpValueLabel (inputHighLabel, "labelInputHi", "1.0");
    addAndMakeVisible (inputHighLabel);

    setUpTransformLabel (outputCaption, "outputLimitLabel", "Output Limit:", 15.0f, left);
    addAndMakeVisible (outputCaption);
    setUpTransformLabel (outputHint, "inputLimitLabel", "The output limit specifies the range of the controlled parameter ",
                12.0f, right);
    addAndMakeVisible (outputHint);
    setUpValueLabel (outputLowLabel, "labelOutputLo", "0.0");
    addAndMakeVisible (outputLowLabel);
    setUpTransformSlider (outputSlider, "outputLimitSlider", "Limit the output range of the control");
    outputSlider.setColour (juce::Slider::thumbColourId, juce::Colour (0xff42c86e));
    addAndMakeVisible (outputSlider);
    setUpValueLabel (outputHighLabel, "labelOutputHi", "1.0");
    addAndMakeVisible (outputHighLabel);

    // The listeners are added after the set-up above, so the starting values do not arrive as
    // edits.
    inputSlider.addListener (this);
    outputSlider.addListener (this);
    for (auto* label : { &inputLowLabel, &inputHighLabel, &outputLowLabel, &outputHighLabel })
        label->addListener (this);

    setSize (600, 200);
}

ControlTransformationEditor::~ControlTransformationEditor()
{
    inputSlider.removeListener (this);
    outputSlider.removeListener (this);
    for (auto* toggle : { &reverseButton, &toggleButton, &relativeButton, &curveButton })
        toggle->removeListener (this);
    for (auto* label : { &inputLowLabel, &inputHighLabel, &outputLowLabel, &outputHighLabel })
        label->removeListener (this);
}

void ControlTransformationEditor::resized()
{
    const int w = getWidth();
    headLabel.setBounds (2, 0, 150, 24);
    // At the default width of 600 this is 478.02, rounded to 478.
    buttonBar.setBounds (2, 24, juce::roundToInt (w * 0.7967), 32);
    buttonBar.resized(); // slots are kept for hidden toggles too

    inputCaption.setBounds (4, 66, 150, 24);
    inputHint.setBounds (w - 368, 66, 362, 24);
    inputLowLabel.setBounds (4, 90, 42, 40);
    // The slider leaves 54 on either side for the value labels: at a width of 600 it runs from 54
    // to 546, between labels at 4 to 46 and 554 to 596. The output row repeats this 64 lower.
    inputSlider.setBounds (54, 90, w - 108, 40);
    inputHighLabel.setBounds (w - 46, 90, 42, 40);

    outputCaption.setBounds (4, 130, 150, 24);
    outputHint.setBounds (w - 368, 130, 362, 24);
    outputLowLabel.setBounds (4, 154, 42, 40);
    outputSlider.setBounds (54, 154, w - 108, 40);
    outputHighLabel.setBounds (w - 46, 154, 42, 40);
}

double ControlTransformationEditor::inputUnit() const
{
    // The factor between a stored fraction and a slider position: 1 until a control has been set,
    // 127 afterwards. The tiny lower bound keeps sliderValueChanged from dividing by zero.
    return juce::jmax (1.0e-9, inputSlider.getMaximum());
}

void ControlTransformationEditor::setControl (VrControl* newControl)
{
    control = newControl;

    if (newControl == nullptr)
    {
        // The input range and isMidiControl stay as the last control left them, so after a control
        // the neutral display runs from 0 to 127.
        setOptions (nullptr);
        return;
    }

    // This affects only how updateValueLabels writes the input limits; the slider range below is
    // the same for every control.
    isMidiControl = dynamic_cast<MidiController*> (newControl->getOwner()) != nullptr;
    // Must come before setOptions, which takes its scale from the slider's maximum. The step of 1
    // makes the input limits whole numbers.
    inputSlider.setRange (0.0, 127.0, 1.0);

    const int style = newControl->getControlStyle();
    const bool isButton = style == VrControl::button;
    const bool isKnobOrFader = style == VrControl::knob || style == VrControl::fader;
    // A button shows Reverse and Toggle; a knob or fader shows Reverse, Relative and Logarithmic
    // Curve; a control of any other style shows all four.
    toggleButton.setVisible (! isKnobOrFader);
    relativeButton.setVisible (! isButton);
    curveButton.setVisible (! isButton);
    // Called directly, since the bar's size has not changed and JUCE would not lay it out by
    // itself.
    buttonBar.resized();

    setOptions (&newControl->getTransform());
}

void ControlTransformationEditor::setOptions (ControllerTransformOptions* newOptions)
{
    options = newOptions;
    const double unit = inputUnit();

    if (newOptions != nullptr)
    {
        // A stored maximum of 64/127 is shown as 64. The notification arrives later in
        // sliderValueChanged, which compares it with the record before treating it as an edit.
        inputSlider.setMinAndMaxValues (newOptions->minInpValue * unit, newOptions->maxInpValue * unit,
                                        juce::sendNotificationAsync);
        outputSlider.setMinAndMaxValues (newOptions->minOpValue, newOptions->maxOpValue, juce::sendNotificationAsync);

        reverseButton.setToggleState (linkedFlag (*newOptions, &ControllerTransformOptions::reverse),
                                      juce::dontSendNotification);
        toggleButton.setToggleState (linkedFlag (*newOptions, &ControllerTransformOptions::toggle),
                                     juce::dontSendNotification);
        relativeButton.setToggleState (linkedFlag (*newOptions, &ControllerTransformOptions::relative),
                                       juce::dontSendNotification);
        // Unlike the other three flags, the curve is read from this record alone, without the
        // link.
        curveButton.setToggleState (newOptions->expCurve, juce::dontSendNotification);
    }
    else
    {
        // The neutral transform: the whole input and output ranges.
        inputSlider.setMinAndMaxValues (0.0, unit, juce::dontSendNotification);
        outputSlider.setMinAndMaxValues (0.0, 1.0, juce::dontSendNotification);

        for (auto* toggle : { &reverseButton, &toggleButton, &relativeButton, &curveButton })
            toggle->setToggleState (false, juce::dontSendNotification);
    }

    updateValueLabels();
}

void ControlTransformationEditor::updateValueLabels()
{
    // A position of 64 reads "64" for a MIDI control and "64.00" for another one.
    const auto inputText = [this] (double value)
    { return isMidiControl ? wholeNumberText (value) : juce::String (value, 2); };

    // The labels are set without notification, as otherwise labelTextChanged would take the
    // displayed text for typed input; rounded to two decimals, it could shift an output limit.
    inputLowLabel.setText (inputText (inputSlider.getMinValue()), juce::dontSendNotification);
    inputHighLabel.setText (inputText (inputSlider.getMaxValue()), juce::dontSendNotification);
    outputLowLabel.setText (juce::String (outputSlider.getMinValue(), 2), juce::dontSendNotification);
    outputHighLabel.setText (juce::String (outputSlider.getMaxValue(), 2), juce::dontSendNotification);
}

void ControlTransformationEditor::sliderValueChanged (juce::Slider* slider)
{
    if (auto* record = options.get())
    {
        // Showing a record notifies too (asynchronously): only a value that
        // moved is an edit.
        const auto store = [] (float& field, double value) {
            // The value is narrowed to float before the comparison, because the field is a float.
            // A limit of 64 gives 64/127 as a double, which differs slightly from the stored
            // float; compared unnarrowed, merely showing the record would count as an edit.
            const auto stored = (float) juce::jlimit (0.0, 1.0, value);
            const bool moved = stored != field;
            field = stored;
            return moved;
        };
        bool moved = false;
        if (slider == &inputSlider)
        {
            const double unit = inputUnit();
            // The callback does not say which thumb moved, so both ends are stored. |= runs both
            // calls, whereas || would skip the second store once the first had reported a change.
            moved |= store (record->maxInpValue, inputSlider.getMaxValue() / unit);
            moved |= store (record->minInpValue, inputSlider.getMinValue() / unit);
        }
        else if (slider == &outputSlider)
        {
            moved |= store (record->maxOpValue, outputSlider.getMaxValue());
            moved |= store (record->minOpValue, outputSlider.getMinValue());
        }
        if (moved)
            recordEdited();
    }

    // Also runs without a record, so the labels follow the thumbs in that case too.
    updateValueLabels();
}

void ControlTransformationEditor::buttonClicked (juce::Button* button)
{
    auto* record = options.get();
    if (record == nullptr)
        return;

    const bool state = button->getToggleState();

    if (button == &reverseButton)
        record->reverse = state;
    else if (button == &toggleButton)
        record->toggle = state;
    else if (button == &relativeButton)
        record->relative = state;
    else if (button == &curveButton)
        record->expCurve = state;
    else
        return;

    recordEdited();
    // Reads the flags back from the record. A toggle that the link holds on therefore lights up
    // again after being switched off: its own flag is now false, but linkedFlag still finds the
    // other one true.
    setOptions (record);
}

void ControlTransformationEditor::recordEdited()
{
    // setOptions can be given a record without any control being set; then onEdited alone reports
    // the change.
    if (auto* c = control.get())
        c->markEdited();
    if (onEdited != nullptr)
        onEdited();
}

void ControlTransformationEditor::labelTextChanged (juce::Label* label)
{
    // Text that is not a number is dropped; the label shows the slider again.
    if (const auto value = parseNumber (label->getText()))
    {
        // The number is in slider units, so 64 in an input label means position 64, not a
        // fraction. The slider clips it to its range and rounds it to its step: 200 becomes 127.
        // With nudging off, a low limit stops at the high one, so 100 typed against a high limit
        // of 64 gives 64. The synchronous notification stores the result in the record before the
        // call returns.
        if (label == &inputLowLabel)
            inputSlider.setMinValue (*value, juce::sendNotificationSync, false);
        else if (label == &inputHighLabel)
            inputSlider.setMaxValue (*value, juce::sendNotificationSync, false);
        else if (label == &outputLowLabel)
            outputSlider.setMinValue (*value, juce::sendNotificationSync, false);
        else if (label == &outputHighLabel)
            outputSlider.setMaxValue (*value, juce::sendNotificationSync, false);
    }

    // Needed even after a valid number: if clipping leaves the slider where it was, no callback
    // comes, and the label would keep the typed text.
    updateValueLabels();
}
