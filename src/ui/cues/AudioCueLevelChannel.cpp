/*
 * Links one fader to the master level or to a channel pair in a cue's level matrix. A fader move
 * looks the matrix up from the weakly held cue, writes the gain and renews the dB caption. In the
 * other direction setLevel shows a gain handed in by the owner without writing anything, so the
 * owner has to call it when the matrix changes from elsewhere.
 */
#include "ui/cues/AudioCueLevelChannel.h"

#include "cues/audio/AudioCue.h"
#include "cues/audio/AudioFadeCue.h"
#include "ui/cues/levelToDbText.h"

#include <cmath>

namespace
{
void setUpLevelCaption (juce::Label& label, const juce::String& name, const juce::String& text)
{
    label.setName (name);
    label.setComponentID (name);
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (13.0f).withTypefaceStyle ("Regular"));
    label.setJustificationType (juce::Justification::centred);
    label.setEditable (false, false, false);
}
} // namespace

AudioCueLevelChannel::AudioCueLevelChannel (int index, DataModule* dm, Cue* c)
    : channelIndex (index), dataModule (dm), cue (c)
{
    fader.setName ("masterFader");
    fader.setComponentID ("masterFader");
    fader.setSliderStyle (juce::Slider::LinearVertical);
    fader.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    fader.setRange (0.0, 2.0, 0.0);
    // The travel is (gain / 2) to the power 0.3: gain 1.0 sits at 0.5^0.3, about 0.81, and gain
    // 0.1 at about 0.41, which leaves quiet levels plenty of room.
    fader.setSkewFactor (0.3);
    fader.setTooltip ("Master Volume");
    fader.setDoubleClickReturnValue (true, 1.0);
    fader.addListener (this);
    addAndMakeVisible (fader);

    setUpLevelCaption (valueLabel, "valueLabel", "-12.0");
    addAndMakeVisible (valueLabel);
    setUpLevelCaption (channelLabel, "channelLabel", "Master");
    channelLabel.setTooltip ("Volume");
    addAndMakeVisible (channelLabel);

    setSize (600, 400);
}

AudioCueLevelChannel::~AudioCueLevelChannel()
{
    fader.removeListener (this);
}

AudioCueLevelMatrix* AudioCueLevelChannel::findEditedLevels (Cue* c)
{
    // A null cue fails both casts and gives null, so callers can pass an expired weak reference
    // directly.
    if (auto* audioCue = dynamic_cast<AudioCue*> (c))
        return &audioCue->getLevels();
    if (auto* fadeCue = dynamic_cast<AudioFadeCue*> (c))
        return &fadeCue->getLevels();
    return nullptr;
}

void AudioCueLevelChannel::setLevel (double gain)
{
    // A level read from a damaged file may be anything: the fader shows what
    // it can, the caption tells the stored value.
    const double shown = std::isfinite (gain) ? juce::jlimit (0.0, 2.0, gain) : 0.0;
    // No notification, because sliderValueChanged would write the limited value into the matrix. A
    // stored gain of 3.5 puts the fader at 2.0 and stays 3.5 in the cue.
    fader.setValue (shown, juce::dontSendNotification);
    valueLabel.setText (levelToDbText (gain), juce::dontSendNotification);
}

void AudioCueLevelChannel::setChannelName (const juce::String& name)
{
    channelLabel.setText (name, juce::dontSendNotification);
    fader.setTooltip ("Output " + name);
}

void AudioCueLevelChannel::sliderValueChanged (juce::Slider* slider)
{
    if (slider != &fader)
        return;

    auto* levels = findEditedLevels (cue.get());
    if (levels == nullptr)
        return;

    const double value = fader.getValue();
    // The master index is a marker, not a channel, so no pair strip may be given 100 as its first
    // channel.
    if (channelIndex == masterChannel)
    {
        levels->setMasterLevel (value);
    }
    else
    {
        // A strip with index 4 writes channels 4 and 5, which makes both equal even if they
        // differed before.
        levels->setChannelLevel (channelIndex, (float) value);
        levels->setChannelLevel (channelIndex + 1, (float) value);
    }

    valueLabel.setText (levelToDbText (value), juce::dontSendNotification);
}

void AudioCueLevelChannel::resized()
{
    const int w = getWidth(), h = getHeight();
    channelLabel.setBounds (0, 0, w, 10);
    // In a strip 52 wide the fader starts at 10 and is 32 wide. It ends 27 above the bottom, clear
    // of the value caption.
    fader.setBounds (juce::roundToInt (0.1961 * w), 13, juce::roundToInt (0.6078 * w), h - 40);
    valueLabel.setBounds (0, h - 16, w, 16);
}
