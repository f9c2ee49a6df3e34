#pragma once

#include "ui/cues/AudioCueThumbnail.h"
#include "ui/cues/CueEditorContentBase.h"
#include "ui/look/IconButton.h"

class AudioCue;

/** The "Source" tab of an audio cue: the file ("Audio File" opens a file
    chooser through the prompt service), a play/pause button that previews
    the cue through its player (or fires the cue when it has none), the
    waveform with its markers, the start and end times, and the loop and
    stop-others toggles.

    The start and end times can be typed (as hours:minutes:seconds:hundredths
    or as seconds) and are held like dragged markers.  Every edit goes
    straight into the cue, and the tab follows the cue's change messages.
    Message thread only; the cue is held weakly. */
class AudioCueSourceEditor : public CueEditorContentBase,
                             public juce::Button::Listener,
                             public juce::Label::Listener
{
public:
    AudioCueSourceEditor (Cue& cue, DataModule& dataModule);
    ~AudioCueSourceEditor() override;

    void refreshFromCue() override;
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;
    void resized() override;

    /** Playing and not paused: what the play/pause button shows. */
    static bool isPreviewPlaying (const AudioCue& cue);

    juce::TextButton& getFileButton() noexcept { return fileButton; }
    juce::Label& getPathLabel() noexcept { return pathLabel; }
    IconButton& getPlayStopButton() noexcept { return playStopButton; }
    AudioCueThumbnail& getThumbnail() noexcept { return thumbnail; }
    juce::Label& getStartTimeLabel() noexcept { return startTime; }
    juce::Label& getEndTimeLabel() noexcept { return endTime; }
    juce::ToggleButton& getLoopToggle() noexcept { return loopToggle; }
    juce::ToggleButton& getStopOthersToggle() noexcept { return stopOthersToggle; }

private:
    AudioCue* getAudioCue() const;
    void preview (AudioCue& cue);

    juce::TextButton fileButton;
    juce::Label pathLabel;
    IconButton playStopButton { "Play/Stop", "Play/Stop" };
    AudioCueThumbnail thumbnail;
    juce::Label startCaption, endCaption, startTime, endTime;
    juce::ToggleButton loopToggle, stopOthersToggle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioCueSourceEditor)
};
