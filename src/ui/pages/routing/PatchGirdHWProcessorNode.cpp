/*
 * Gives the patch grid the channel names, count and colour of a hardware node, found in the router
 * by node id. refreshChannelNames() copies the bus layout and caches the names that
 * getChannelName() reads, so it has to run again when the channels change. getNumChannels() asks
 * the processor afresh on each call.
 */
#include "ui/pages/routing/PatchGirdHWProcessorNode.h"

#include "engine/AudioCore.h"
#include "engine/routing/Router.h"
#include "look/ColourPalette.h"

PatchGirdHWProcessorNode::PatchGirdHWProcessorNode (int id, int sideToUse, AudioCore* core)
    : PatchGridNode (id, sideToUse, core)
{
    refreshChannelNames();
}

juce::AudioProcessor* PatchGirdHWProcessorNode::findHardwareProcessor() const
{
    if (audioCore == nullptr)
        return nullptr;
    auto* node = audioCore->getRouter().getNodeForId ((juce::uint32) getNodeId());
    return node != nullptr ? node->getProcessor() : nullptr;
}

void PatchGirdHWProcessorNode::refreshChannelNames()
{
    auto* hardware = findHardwareProcessor();
    copyBusLayout (hardware);

    channelNames.clearQuick();
    if (hardware != nullptr)
    {
        // A processor was found, so audioCore cannot be null here.
        auto& router = audioCore->getRouter();
        const bool inputs = getNodeId() == (int) Router::hardwareInputNodeId;
        // The hardware input node feeds the graph, so its channels are the processor's outputs;
        // for the output node they are its inputs.
        const int count = inputs ? hardware->getTotalNumOutputChannels() : hardware->getTotalNumInputChannels();
        for (int c = 0; c < count; ++c)
            channelNames.add (inputs ? router.getHardwareInputName (c) : router.getHardwareOutputName (c));
    }
    repaint();
}

juce::String PatchGirdHWProcessorNode::getChannelName (int channel, int busIndex, bool isInput)
{
    if (getNodeId() != (int) Router::hardwareInputNodeId && getNodeId() != (int) Router::hardwareOutputNodeId)
        return {};

    // Channels count on from bus to bus: the labels are the interface's.
    const auto& layout = isInput ? inputLayout : outputLayout;
    // Turns a channel within a bus into an index over all buses: channel 1 of bus 2, after buses
    // of 2 and 6 channels, is 1 + 2 + 6 = 9. An index past the names gives an empty string.
    int index = channel;
    for (int b = 0; b < busIndex && b < layout.size(); ++b)
        index += layout.getReference (b).size();
    return channelNames[index];
}

juce::Colour PatchGirdHWProcessorNode::getNodeColour()
{
    if (getNodeId() == (int) Router::hardwareInputNodeId)
        return colourInputBlue;
    if (getNodeId() == (int) Router::hardwareOutputNodeId)
        return colourOutputOrange;
    return juce::Colours::transparentBlack;
}

int PatchGirdHWProcessorNode::getNumChannels()
{
    auto* hardware = findHardwareProcessor();
    if (hardware == nullptr)
        return 0;
    return isSourceSide() ? hardware->getTotalNumOutputChannels() : hardware->getTotalNumInputChannels();
}
