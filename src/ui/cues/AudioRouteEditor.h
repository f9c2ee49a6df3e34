#pragma once

#include "ui/cues/PluginCueEditorContentBase.h"
#include "ui/plugins/AudioPatchComponent.h"

class AudioRouteCue;

/** The page of an audio route cue: the "Processor:" selector (stand-alone
    plug-ins and chains) and the audio patch component bound to the cue's
    stored patch, so the columns show and edit what the cue will recall,
    not the live routing.  Choosing a processor makes it the target and
    captures its present audio connections into the cue.  A deleted cue
    sends nothing: the page looks for it a few times a second and then lets
    the columns go, which would otherwise edit the freed patch.  Message
    thread only. */
class AudioRouteEditor : public PluginCueEditorContentBase,
                         public juce::ComboBox::Listener,
                         private juce::Timer
{
public:
    AudioRouteEditor (Cue& cue, DataModule& dataModule);
    ~AudioRouteEditor() override;

    void refreshFromCue() override;
    void getCurrentSettings() override;
    void comboBoxChanged (juce::ComboBox* comboBox) override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    juce::ComboBox& getProcessorCombo() noexcept { return comboPlugin; }
    AudioPatchComponent& getPatchComponent() noexcept { return patchComponent; }

private:
    AudioRouteCue* getRouteCue() const;
    void timerCallback() override;

    ProcessorComboBox comboPlugin;
    juce::Label processorLabel { "new label", "Processor:" };
    AudioPatchComponent patchComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioRouteEditor)
};
