#pragma once

#include "cues/list/Cue.h"
#include <juce_gui_basics/juce_gui_basics.h>

class AudioCueLevelMatrix;
class DataModule;

/** One fader strip of the levels tab of an audio cue or a fade audio cue:
    the master level (channel index masterChannel) or the level of a pair of
    output channels (index = the pair's first, 0-based, channel).

    The fader runs from 0 to 2 (linear gain, skewed so that unity sits at
    about four fifths of the travel); a double-click returns it to 1.0.
    Moving it writes the level into the cue's own matrix (an audio cue) or
    into the levels a fade cue fades to; a pair strip writes both channels
    of its pair.  The matrix holds atomics, which the cue's player reads on
    the audio thread.  Message thread only; the cue is held weakly. */
class AudioCueLevelChannel : public juce::Component,
                             public juce::Slider::Listener
{
public:
    static constexpr int masterChannel = 100;

    AudioCueLevelChannel (int channelIndex, DataModule* dataModule, Cue* cue);
    ~AudioCueLevelChannel() override;

    /** Shows the gain on the fader (without notification) and its caption. */
    void setLevel (double gain);
    /** The channel caption, and "Output " + name as the fader's tooltip. */
    void setChannelName (const juce::String& name);

    void sliderValueChanged (juce::Slider* slider) override;
    void resized() override;

    int getChannelIndex() const noexcept { return channelIndex; }
    juce::Slider& getFader() noexcept { return fader; }
    juce::Label& getValueLabel() noexcept { return valueLabel; }
    juce::Label& getChannelLabel() noexcept { return channelLabel; }

    /** The matrix a strip writes for this cue: an audio cue's own levels, a
        fade cue's target levels, else null. */
    static AudioCueLevelMatrix* findEditedLevels (Cue* cue);

private:
    const int channelIndex;
    DataModule* dataModule;
    juce::WeakReference<Cue> cue;

    juce::Slider fader;
    juce::Label valueLabel, channelLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioCueLevelChannel)
};
