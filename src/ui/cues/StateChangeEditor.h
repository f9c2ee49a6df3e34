#pragma once

#include "ui/cues/PluginCueEditorContentBase.h"
#include "ui/look/IconButton.h"

class PluginStateCue;

/** The page of a plug-in state cue: the "Processor:" selector (every
    plug-in and chain) and four buttons for the flags the cue sets (power,
    bypass, audio mute, MIDI mute).  A click inverts the cue's flag; the
    buttons never toggle themselves and always show the cue.  Choosing a
    processor copies its present flags into the cue.  Message thread only. */
class StateChangeEditor : public PluginCueEditorContentBase,
                          public juce::Button::Listener,
                          public juce::ComboBox::Listener
{
public:
    StateChangeEditor (Cue& cue, DataModule& dataModule);

    void refreshFromCue() override;
    void getCurrentSettings() override;
    void comboBoxChanged (juce::ComboBox* comboBox) override;
    void buttonClicked (juce::Button* button) override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    juce::ComboBox& getProcessorCombo() noexcept { return comboPlugin; }

    IconButton powerButton { "powerButton", {} };
    IconButton bypassButton { "bypassButton", {} };
    IconButton audioMuteButton { "audioMuteButton", {} };
    IconButton midiMuteButton { "midiMuteButton", {} };

private:
    PluginStateCue* getStateCue() const;

    ProcessorComboBox comboPlugin;
    juce::Label processorLabel { "new label", "Processor:" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StateChangeEditor)
};
