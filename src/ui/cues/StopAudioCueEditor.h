#pragma once

#include "ui/cues/AudioCueTargetPicker.h"
#include "ui/cues/CueEditorContentBase.h"

/** The "Stop Audio Cue" tab of a stop audio cue: picks the audio cue, or
    the group whose audio cues are stopped, from the cue's own list (each
    group listed before its cues).  Message thread only. */
class StopAudioCueEditor : public CueEditorContentBase,
                           public juce::ComboBox::Listener
{
public:
    StopAudioCueEditor (Cue& cue, DataModule& dataModule);
    ~StopAudioCueEditor() override;

    void refreshFromCue() override;
    void comboBoxChanged (juce::ComboBox* comboBox) override;
    void resized() override;

    AudioCueTargetPicker& getTargetPicker() noexcept { return targetPicker; }
    juce::Label& getCaption() noexcept { return caption; }

private:
    juce::Label caption;
    AudioCueTargetPicker targetPicker { "targetCombo" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StopAudioCueEditor)
};
