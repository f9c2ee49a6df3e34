#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <utility>
#include <vector>

/** The "Messages" page of the program options: whether to confirm plug-in
    snapshot updates and plug-in replacements, to offer saving the project
    when it is closed, and to show tooltips.

    A click stores the toggle's state in the program settings (saved after
    the file's own delay).  All four come up with notification, so each one
    shown on has also stored itself as on.  The tooltip setting takes effect
    when the dialog closes.  Message thread only. */
class MessagesOptions : public juce::Component,
                        public juce::Button::Listener
{
public:
    MessagesOptions();
    ~MessagesOptions() override;

    void resized() override;
    void buttonClicked (juce::Button*) override;

private:
    juce::Label messagesLabel;
    juce::ToggleButton confirmSnapshotUpdate, confirmReplacement, saveOnClose, showToolTips;

    /** Each toggle with the settings key it stores. */
    std::vector<std::pair<juce::ToggleButton*, juce::String>> toggleKeys;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessagesOptions)
};
