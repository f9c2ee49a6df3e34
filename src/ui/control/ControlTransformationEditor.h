#pragma once

#include "engine/processors/ControllerTransformOptions.h"
#include "ui/look/LiquidButtonBar.h"
#include <juce_gui_basics/juce_gui_basics.h>

class VrControl;

/** Edits one value transform in place: the input and output ranges on two
    two-value sliders with an editable value label at each end, and the
    flags Reverse, Toggle, Relative and Logarithmic Curve in a button bar.

    Two uses: a control's own transform (setControl, which also sets the
    input unit to the MIDI range 0..127 and shows the flags that fit the
    control's style), and a control assignment's transform (setOptions
    alone: input unit 1, all flags shown).  The input slider works in its
    own unit M (its maximum); the record holds 0..1.  An assignment's record
    is linked to its control's, and a flag set in the linked record is shown
    as set.

    Every edit is written into the record at once.  The editor does not own
    the record and holds it weakly: a record deleted while it is shown (its
    assignment or control removed) leaves the editor inert.  600 x 200;
    message thread only. */
class ControlTransformationEditor : public juce::Component,
                                    public juce::Slider::Listener,
                                    public juce::Button::Listener,
                                    public juce::Label::Listener
{
public:
    ControlTransformationEditor();
    ~ControlTransformationEditor() override;

    /** Shows the record (null for none) and reformats the value labels. */
    void setOptions (ControllerTransformOptions* newOptions);
    ControllerTransformOptions* getOptions() const noexcept { return options.get(); }

    /** Prepares the editor for a control's own transform: remembers the
        control, sets isMidiControl from its controller, the input unit to
        0..127 in steps of 1, shows Toggle only for buttons and Relative and
        Logarithmic Curve only for other styles, then shows its transform.
        Null clears the control and the record. */
    void setControl (VrControl* control);
    VrControl* getControl() const noexcept { return control.get(); }

    /** Whole-number input labels (a MIDI control) instead of two decimals. */
    bool isMidiControl = false;

    /** Called after each edit that changed the record (a control's own
        record also marks its control edited).  Showing a record is no
        edit. */
    std::function<void()> onEdited;

    void resized() override;
    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;

    juce::Slider& getInputSlider() noexcept { return inputSlider; }
    juce::Slider& getOutputSlider() noexcept { return outputSlider; }
    juce::ToggleButton& getReverseButton() noexcept { return reverseButton; }
    juce::ToggleButton& getToggleButton() noexcept { return toggleButton; }
    juce::ToggleButton& getRelativeButton() noexcept { return relativeButton; }
    juce::ToggleButton& getCurveButton() noexcept { return curveButton; }
    LiquidButtonBar& getButtonBar() noexcept { return buttonBar; }
    juce::Label& getInputLowLabel() noexcept { return inputLowLabel; }
    juce::Label& getInputHighLabel() noexcept { return inputHighLabel; }
    juce::Label& getOutputLowLabel() noexcept { return outputLowLabel; }
    juce::Label& getOutputHighLabel() noexcept { return outputHighLabel; }

private:
    void updateValueLabels();
    double inputUnit() const;
    void recordEdited();

    juce::WeakReference<ControllerTransformOptions> options;
    juce::WeakReference<VrControl> control;

    juce::Label headLabel;
    LiquidButtonBar buttonBar;
    juce::ToggleButton reverseButton, toggleButton, relativeButton, curveButton;
    juce::Label inputCaption, inputHint, inputLowLabel, inputHighLabel;
    juce::Slider inputSlider;
    juce::Label outputCaption, outputHint, outputLowLabel, outputHighLabel;
    juce::Slider outputSlider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlTransformationEditor)
};
