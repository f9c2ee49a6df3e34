#pragma once

#include "ui/cues/PluginCueEditorContentBase.h"
#include "ui/look/IconButton.h"

class GainChangeCue;

/** The page of a gain change cue: the "Processor:" selector (every plug-in
    and chain), an input and an output gain knob (linear 0..4, 1.0 at the
    middle of the travel, double-click back to 1.0) with dB read-outs, and
    the audio mute button.  The knobs write the cue while they move without
    a change message; the mute button inverts the cue's flag and sends one.
    Choosing a processor copies its present gains and mute into the cue.
    Message thread only. */
class GainCueEditor : public PluginCueEditorContentBase,
                      public juce::Button::Listener,
                      public juce::ComboBox::Listener,
                      public juce::Slider::Listener
{
public:
    GainCueEditor (Cue& cue, DataModule& dataModule);

    void refreshFromCue() override;
    void getCurrentSettings() override;
    void comboBoxChanged (juce::ComboBox* comboBox) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** "0.00dB" for 1.0, "-6.02dB" for 0.5, "-oodB" for 0 or less. */
    static juce::String gainToDecibelText (double gain);

    juce::ComboBox& getProcessorCombo() noexcept { return comboPlugin; }

    juce::Slider inputGainSlider { "inputGainSlider" };
    juce::Slider outputGainSlider { "outputGainSlider" };
    juce::Label labelInputGainValue { "labelInputGainValue", "0.0 db" };
    juce::Label labelOutputGainValue { "labelOutputGainValue", "0.0 db" };
    IconButton audioMuteButton { "audioMuteButton", {} };

private:
    GainChangeCue* getGainCue() const;

    ProcessorComboBox comboPlugin;
    juce::Label processorLabel { "new label", "Processor:" };
    juce::Label labelInputGain { "labelInputGain", "Input Gain" };
    juce::Label labelOutputGain { "labelOutputGain", "Output Gain" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainCueEditor)
};
