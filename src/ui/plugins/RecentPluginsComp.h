#pragma once

#include "ui/plugins/PluginGrid.h"
#include <juce_gui_basics/juce_gui_basics.h>

class PluginManager;

/** The "Recent:" column of the plug-in chooser: the recently loaded types
    that the known list still holds, newest first, one per row, five rows
    filling the height.  A click on one ends the modal state of the
    call-out box around it; the chooser then reads the grid's choice.
    Message thread only. */
class RecentPluginsComp : public juce::Component,
                          public juce::ChangeListener
{
public:
    explicit RecentPluginsComp (PluginManager* manager);
    ~RecentPluginsComp() override;

    PluginGrid& getGrid() { return grid; }
    const PluginGrid& getGrid() const { return grid; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    PluginManager* pluginManager;
    PluginGrid grid;
    juce::Label label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecentPluginsComp)
};
