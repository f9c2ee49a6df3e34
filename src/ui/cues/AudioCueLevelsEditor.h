#pragma once

#include "ui/cues/AudioCueLevelChannel.h"
#include "ui/cues/AudioCueTargetPicker.h"
#include "ui/cues/CueEditorContentBase.h"

class AudioCueLevelMatrix;

/** The "Levels" tab of an audio cue (its own output levels) and of a fade
    audio cue (the audio cue to fade, "Stop cue after fade", and the levels
    to fade to): a master strip and eight strips for the output pairs 1/2 to
    15/16.

    Choosing a fade target copies the target's present levels into the fade
    cue, as the starting point for the levels to fade to.  The tab follows the cue's
    change messages and those of the matrix it shows, so every view of the
    levels agrees.  Message thread only. */
class AudioCueLevelsEditor : public CueEditorContentBase,
                             public juce::Button::Listener,
                             public juce::ComboBox::Listener
{
public:
    static constexpr int numChannelStrips = 8;

    AudioCueLevelsEditor (Cue& cue, DataModule& dataModule, bool fadeCue);
    ~AudioCueLevelsEditor() override;

    void refreshFromCue() override;
    /** The master strip shows the master level, strip k channel level 2k. */
    void setLevels (const AudioCueLevelMatrix& levels);

    void comboBoxChanged (juce::ComboBox* comboBox) override;
    void buttonClicked (juce::Button* button) override;
    void resized() override;

    AudioCueLevelChannel& getMasterStrip() noexcept { return masterStrip; }
    AudioCueLevelChannel& getChannelStrip (int index) noexcept { return *strips[index]; }
    AudioCueTargetPicker& getTargetPicker() noexcept { return targetPicker; }
    juce::Label& getTargetLabel() noexcept { return targetLabel; }
    juce::ToggleButton& getStopAfterFadeButton() noexcept { return stopAfterFadeButton; }

private:
    /** Listens to the matrix now shown (and no other). */
    void followLevels (AudioCueLevelMatrix* levels);

    const bool isFadeCue;
    juce::OwnedArray<AudioCueLevelChannel> strips;
    AudioCueLevelChannel masterStrip;
    AudioCueTargetPicker targetPicker { "cmbTarget" };
    juce::Label targetLabel;
    juce::ToggleButton stopAfterFadeButton;
    juce::WeakReference<AudioCueLevelMatrix> followed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioCueLevelsEditor)
};
