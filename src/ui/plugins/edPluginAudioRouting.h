#pragma once

#include "ui/plugins/AudioPatchComponent.h"
#include "ui/plugins/PluginEditorBase.h"

class DataModule;
class PluginWindowManager;

/** The content of the "Audio" dock panel: the input and output gain knobs
    of the selected processor (plug-in or chain) with their values in dB,
    which may also be typed, and the channel columns of the processor that
    is routed (a plug-in's chain when the plug-in sits in one).

    The knobs write to the processor only when their value differs from
    the processor's gain, and the processor's changes never move a knob the
    user is dragging, so knob and processor cannot drive each other in a
    loop.  Message thread only; the audio threads ramp to the gains. */
class edPluginAudioRouting : public PluginEditorBase,
                             public juce::Component,
                             public juce::Button::Listener,
                             public juce::Slider::Listener,
                             public juce::Label::Listener
{
public:
    edPluginAudioRouting (PluginWindowManager* windowManager, DataModule* dataModule);
    ~edPluginAudioRouting() override;

    void updateContent() override;
    void showEmpty() override;
    void processorAttached() override {}
    void processorDetached() override {}
    void refresh() override { PluginEditorBase::refresh(); }
    void processorChanged (VrProcessorBase*) override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void sliderValueChanged (juce::Slider* slider) override;
    void labelTextChanged (juce::Label* label) override;
    void processorChannelsChanged (VrProcessorBase*) override { updateContent(); }
    void buttonClicked (juce::Button*) override {}

    /** "0.00dB" for unity, "-oodB" for silence. */
    static juce::String gainText (double gain);
    /** The linear gain of a typed dB text; 0 at -100 dB or less. */
    static double gainFromText (const juce::String& text);

    juce::Slider inputGainSlider { "inputGainSlider" };
    juce::Slider outputGainSlider { "outputGainSlider" };
    juce::Label labelInputGain { "labelInputGain" };
    juce::Label labelOutputGain { "labelOutputGain" };
    juce::Label labelInputGainValue { "labelInputGainValue" };
    juce::Label labelOutputGainValue { "labelOutputGainValue" };
    juce::Viewport viewport { "viewport" };
    AudioPatchComponent audioPatch;

private:
    void setKnobsFromProcessor();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (edPluginAudioRouting)
};
