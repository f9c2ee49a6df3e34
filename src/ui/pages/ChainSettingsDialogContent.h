#pragma once

#include "engine/chains/ChainSettingsData.h"
#include <juce_gui_basics/juce_gui_basics.h>

/** What the chain manager shows in its "Chain Settings" dialog until the
    chain settings page exists: a component that carries the settings in its
    properties.  The dialog (or a scripted answer) edits the properties; the
    caller reads the settings back when the dialog returns 1.

    Properties (all numbers are ints except manualDelayMs, a double):
    "addMode" (bool), "name", "colour" (ARGB), "inputChannels",
    "sideChainChannels", "outputChannels", "auxChannels" (0 = no such bus),
    "inputSourceNode", "outputDestinationNode", "firstInputChannel",
    "firstOutputChannel" (-1 = not connected), "numberOfChains",
    "delayMode", "timeAlignGroup", "manualDelayMs". */
class ChainSettingsDialogContent : public juce::Component
{
public:
    ChainSettingsDialogContent (const ChainSettingsData& settings, bool addMode);

    /** The settings as the properties now hold them; a value that is
        missing or not a number keeps what was given to the constructor,
        and channel counts are limited to what a chain takes. */
    ChainSettingsData getSettings() const;

    bool isAddMode() const;

private:
    ChainSettingsData initial;

    JUCE_DECLARE_NON_COPYABLE (ChainSettingsDialogContent)
};
