#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The "Global Snapshots" page of the program options, two groups of radio
    buttons: whether a recall bypasses plug-ins the snapshot holds no data
    for ("gsDoBypassWhenNoData"), and how a newly added plug-in is filtered
    in the existing snapshots ("defaultGsFilterState": "UnFiltered",
    "Filtered" or "Chain").

    The page shows the stored values (a filter text other than the three
    selects no filter button) and a click stores the chosen value, saved
    after the file's own delay.  Message thread only. */
class GlobalSnapshotsOptions : public juce::Component,
                               public juce::Button::Listener
{
public:
    GlobalSnapshotsOptions();
    ~GlobalSnapshotsOptions() override;

    void buttonClicked (juce::Button*) override;
    void resized() override;

    static constexpr int filterGroup = 1;
    static constexpr int bypassGroup = 2;

private:
    juce::Label titleLabel, bypassQuestion;
    juce::ToggleButton leaveAsIs, bypass;
    juce::Label filterQuestion;
    juce::ToggleButton filterUnFiltered, filterFiltered, filterChain;

    juce::Array<juce::Button*> getRadios();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalSnapshotsOptions)
};
