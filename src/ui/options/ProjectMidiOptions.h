#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;
class GraphProcessor;

/** The "Midi" page of the project options: MIDI clock synchronisation.
    The clock source is chosen among the enabled MIDI inputs ("No Device
    Selected" for none), the offset in samples (-441000 to 441000) is where
    playback starts on the clock's start message, and "Apply Average"
    smooths the clock tempo.

    The page reads the live values of the audio core and its graph player
    when it is built and writes each change straight into them; switching
    the average on also forgets the clock tempos collected so far.  The
    writes send no change message, so they do not mark the project as
    modified; the project stores them at its next save.  Without an audio
    core the controls are disabled.  Message thread only. */
class ProjectMidiOptions : public juce::Component,
                           public juce::ComboBox::Listener,
                           public juce::Slider::Listener,
                           public juce::Button::Listener
{
public:
    explicit ProjectMidiOptions (DataModule& dataModule);
    ~ProjectMidiOptions() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox*) override;
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;

    static constexpr int maximumOffset = 441000;
    static constexpr juce::uint32 frameColour = 0xff9c9c9c;

private:
    DataModule& dataModule;
    juce::Label clockLabel;
    juce::ComboBox clockDevice;
    juce::Label sourceLabel;
    juce::Slider offsetSlider;
    juce::Label offsetLabel;
    juce::Label noteLabel;
    juce::ToggleButton averageButton;

    GraphProcessor* getPlayer() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectMidiOptions)
};
