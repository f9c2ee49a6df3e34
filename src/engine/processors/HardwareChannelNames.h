#pragma once

#include <juce_core/juce_core.h>

/** Where the hardware nodes find the names the user sees for the audio
    interface's channels (the audio core: device names or user labels). */
class HardwareChannelNames
{
public:
    virtual ~HardwareChannelNames() = default;

    /** The name of a device channel; empty when the index is outside the list. */
    virtual juce::String getInputChannelName (int channel) const = 0;
    virtual juce::String getOutputChannelName (int channel) const = 0;
};
