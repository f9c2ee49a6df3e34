#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <utility>
#include <vector>

/** The "General" page of the program options: opening the last project at
    start-up, resetting the audio device after a load, forcing plug-in
    snapshots between plug-in types, the two plug-in window settings and the
    number of taps that tap tempo averages ("MaxTapCount").

    A click on a toggle stores its state in the program settings and saves
    the file at once; the slider stores its value, which the file saves
    after its own delay.  The reset toggle comes up with notification, so a
    page that shows it on has also stored it as on.  Message thread only. */
class GenericProgramOptions : public juce::Component,
                              public juce::Button::Listener,
                              public juce::Slider::Listener
{
public:
    GenericProgramOptions();
    ~GenericProgramOptions() override;

    void resized() override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;

private:
    juce::Label genericLabel;
    juce::ToggleButton openLastProject, resetAudioDevice, forceSnapshots;
    juce::Label pluginWindowLabel;
    juce::ToggleButton openPluginWindows, pluginWindowsToTop;
    juce::Label tapLabel, tapHint;
    juce::Slider tapCount;

    /** Each toggle with the settings key it stores. */
    std::vector<std::pair<juce::ToggleButton*, juce::String>> toggleKeys;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericProgramOptions)
};
