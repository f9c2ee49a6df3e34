#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;

/** The "General" page of the project options: the solo mode of the listen
    buttons, listening through the listen bus or solo in place.  It shows
    the current project's mode and a click writes it straight into the
    project options, which the data module reads at every solo or listen
    action and the project stores as "useSIPmode".  Message thread only. */
class GenericProjectOptions : public juce::Component,
                              public juce::Button::Listener
{
public:
    explicit GenericProjectOptions (DataModule& dataModule);
    ~GenericProjectOptions() override;

    void buttonClicked (juce::Button*) override;

    static constexpr int soloModeGroup = 1;

private:
    DataModule& dataModule;
    juce::Label soloModeLabel;
    juce::ToggleButton listenButton, soloInPlaceButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericProjectOptions)
};
