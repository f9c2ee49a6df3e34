#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;

/** The "Auto Save" page of the program options: auto-save on or off, the
    minutes between backups (1 to 60) and the number of copies kept (1 to
    10), as "autoSaveEnable", "autoSaveInterval" and "autoSaveCount".

    The toggle stores its state and switches the project's auto-save on or
    off; a slider stores its whole value and restarts the auto-save, which,
    when it is on, starts over with the new interval and copy count.
    Message thread only. */
class AutoSaveOptions : public juce::Component,
                        public juce::Slider::Listener,
                        public juce::Button::Listener
{
public:
    explicit AutoSaveOptions (DataModule& dataModule);
    ~AutoSaveOptions() override;

    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;

private:
    DataModule& dataModule;
    juce::ToggleButton enableButton;
    juce::Label intervalLabel;
    juce::Slider intervalSlider;
    juce::Label copiesLabel;
    juce::Slider copiesSlider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutoSaveOptions)
};
