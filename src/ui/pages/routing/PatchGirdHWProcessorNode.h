#pragma once

#include "ui/pages/routing/PatchGridNode.h"

/** The header of the audio interface in a patch grid strip: the hardware
    inputs (node 1) as source rows or the hardware outputs (node 2) as
    destination columns, with the channel labels the user gave them. */
class PatchGirdHWProcessorNode : public PatchGridNode
{
public:
    PatchGirdHWProcessorNode (int nodeId, int side, AudioCore* core);

    /** Re-reads the hardware processor's bus layout and channel labels. */
    void refreshChannelNames();

    juce::String getChannelName (int channel, int busIndex, bool isInput) override;
    juce::Colour getNodeColour() override;
    int getNumChannels() override;

private:
    juce::AudioProcessor* findHardwareProcessor() const;

    juce::StringArray channelNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchGirdHWProcessorNode)
};
