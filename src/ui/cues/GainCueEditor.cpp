/*
 * Edits the two gains and the mute flag of a gain change cue. The cue holds the state and the
 * controls only mirror it: refreshFromCue() copies cue to controls without notifying, while the
 * listener callbacks copy controls to cue. Choosing a processor runs the longest path, from
 * processor to cue to controls. Each path looks the cue up again and does nothing if it is not
 * there.
 */
#include "ui/cues/GainCueEditor.h"

#include "cues/actions/GainChangeCue.h"
#include "engine/processors/VrProcessorBase.h"
#include "ui/cues/ProcessorCueEditorParts.h"
#include "look/ColourPalette.h"
#include "look/EmbeddedImages.h"

using namespace ProcessorCueEditorParts;

namespace
{
void setUpGainKnob (juce::Slider& knob, juce::Colour fill)
{
    knob.setComponentID (knob.getName());
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // An interval of 0.0 leaves the knob continuous, with no snapping to steps.
    knob.setRange (0.0, 4.0, 0.0);
    // 1.0 (0 dB) at the middle of the travel.
    knob.setSkewFactorFromMidPoint (1.0);
    knob.setDoubleClickReturnValue (true, 1.0);
    knob.setColour (juce::Slider::rotarySliderFillColourId, fill);
}
} // namespace

GainCueEditor::GainCueEditor (Cue& c, DataModule& dm) : PluginCueEditorContentBase (c, dm)
{
    setUpProcessorCombo (comboPlugin);
    setUpLabel (processorLabel);
    addAndMakeVisible (comboPlugin);
    addAndMakeVisible (processorLabel);

    setUpGainKnob (inputGainSlider, colourInputBlue);
    setUpGainKnob (outputGainSlider, colourOutputOrange);

    for (auto* label : { &labelInputGain, &labelOutputGain, &labelInputGainValue, &labelOutputGainValue })
    {
        setUpLabel (*label);
        label->setColour (juce::Label::textColourId, juce::Colours::white);
        addAndMakeVisible (label);
    }

    for (auto* knob : { &inputGainSlider, &outputGainSlider })
    {
        addAndMakeVisible (knob);
        knob->addListener (this);
    }

    setUpStateButton (audioMuteButton, "audioMuteButton", EmbeddedImages::AudioMuteIcon,
                      &EmbeddedImages::AudioMuteOnIcon, audioMuteTooltip(), colourAlertPink);
    addAndMakeVisible (audioMuteButton);
    audioMuteButton.addListener (this);

    comboPlugin.addListener (this);
    setSize (600, 400);
    // Comes last, as it needs the knob ranges set: a value set earlier would be limited to the
    // slider's default range.
    refreshFromCue();
}

// Null when the base class has no cue or the cue is of another type, so callers must test the
// result.
GainChangeCue* GainCueEditor::getGainCue() const
{
    return dynamic_cast<GainChangeCue*> (getCue());
}

// Converts with 20 * log10 (gain), to two decimals: 2.0 gives "6.02dB" and the top of the knobs'
// range, 4.0, gives "12.04dB". Zero is caught first because its logarithm is minus infinity.
juce::String GainCueEditor::gainToDecibelText (double gain)
{
    if (gain <= 0.0)
        return "-oodB";

    return juce::String (20.0 * std::log10 (gain), 2) + "dB";
}

void GainCueEditor::refreshFromCue()
{
    auto* cue = getGainCue();
    if (cue == nullptr)
        return;

    fillProcessorCombo (comboPlugin, cue, true);
    inputGainSlider.setValue (cue->inputGain.load(), juce::dontSendNotification);
    outputGainSlider.setValue (cue->outputGain.load(), juce::dontSendNotification);
    audioMuteButton.setToggleState (cue->audioMute, juce::dontSendNotification);
    labelInputGainValue.setText (gainToDecibelText (inputGainSlider.getValue()), juce::dontSendNotification);
    labelOutputGainValue.setText (gainToDecibelText (outputGainSlider.getValue()), juce::dontSendNotification);
}

// Needs both a cue and a selected processor. If either is missing, the cue's gains and mute stay
// as they are.
void GainCueEditor::getCurrentSettings()
{
    auto* cue = getGainCue();
    auto* processor = getSelectedProcessor (comboPlugin);
    if (cue == nullptr || processor == nullptr)
        return;

    cue->inputGain = processor->getInputGain();
    cue->outputGain = processor->getOutputGain();
    cue->audioMute = processor->isAudioMuted();
    refreshFromCue();
}

void GainCueEditor::comboBoxChanged (juce::ComboBox* comboBox)
{
    auto* cue = getGainCue();
    if (comboBox != &comboPlugin || cue == nullptr)
        return;

    // The target is set first, then the new processor's values are taken over. With nothing
    // selected the target call gets null and the values in the cue are kept.
    cue->setTargetProcessor (getSelectedProcessor (comboPlugin), true);
    getCurrentSettings();
}

void GainCueEditor::sliderValueChanged (juce::Slider* slider)
{
    auto* cue = getGainCue();
    if (cue == nullptr)
        return;

    const auto value = slider->getValue();

    // No change message while a knob moves: the cue list would repaint on
    // every step of a drag.
    if (slider == &inputGainSlider)
    {
        // The read-out is updated here by hand, because refreshFromCue() is not run during a drag.
        cue->inputGain = (float) value;
        labelInputGainValue.setText (gainToDecibelText (value), juce::dontSendNotification);
    }
    else if (slider == &outputGainSlider)
    {
        cue->outputGain = (float) value;
        labelOutputGainValue.setText (gainToDecibelText (value), juce::dontSendNotification);
    }
}

void GainCueEditor::buttonClicked (juce::Button* button)
{
    auto* cue = getGainCue();
    if (button != &audioMuteButton || cue == nullptr)
        return;

    // The new state is derived from the cue's flag, not from the button's toggle state.
    cue->audioMute = ! cue->audioMute;
    cue->sendChangeMessage();
}

void GainCueEditor::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff2e2e2e));
    // The frame spans x 6 to 314 and y 54 to 127, around the knobs, their labels and the mute
    // button. Those are placed at fixed positions in resized(), so the two methods must be changed
    // together.
    g.drawRoundedRectangle (6.0f, 54.0f, 308.0f, 73.0f, 10.0f, 2.0f);
}

void GainCueEditor::resized()
{
    processorLabel.setBounds (0, 0, 150, 15);
    comboPlugin.setBounds (0, 15, 306, 24);

    inputGainSlider.setBounds (16, 64, 52, 52);
    labelInputGain.setBounds (70, 72, 70, 15);
    labelInputGainValue.setBounds (70, 90, 70, 15);
    outputGainSlider.setBounds (146, 64, 52, 52);
    labelOutputGain.setBounds (200, 72, 70, 15);
    labelOutputGainValue.setBounds (200, 90, 70, 15);
    audioMuteButton.setBounds (268, 71, 40, 40);
}
