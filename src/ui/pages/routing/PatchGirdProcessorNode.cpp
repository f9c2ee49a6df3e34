/*
 * Ties a strip header to a weakly held processor: its name, colour and channel count are read
 * live, while channel sets and bus names come from the copy bindTo takes, so each getter checks
 * the pointer first.
 */
#include "ui/pages/routing/PatchGirdProcessorNode.h"

PatchGirdProcessorNode::PatchGirdProcessorNode (int id, int sideToUse, AudioCore* core)
    : PatchGridNode (id, sideToUse, core)
{
}

PatchGirdProcessorNode::~PatchGirdProcessorNode()
{
    // The processor was handed a plain pointer to this header, so the registration has to end
    // before the header does.
    unbind();
}

// Rebinding leaves the bounds alone; the strip has to run layoutNodes afterwards for a different
// channel count to change the header's length.
void PatchGirdProcessorNode::bindTo (VrProcessorBase* newProcessor)
{
    if (auto* old = processor.get(); old != nullptr && old != newProcessor)
        old->removeProcessorListener (this);

    processor = newProcessor;

    if (newProcessor != nullptr)
        newProcessor->addProcessorListener (this);

    copyBusLayout (newProcessor);
    repaint();
}

juce::String PatchGirdProcessorNode::getChannelName (int channel, int busIndex, bool isInput)
{
    auto* p = processor.get();
    if (p == nullptr)
        return {};

    const auto& layout = isInput ? inputLayout : outputLayout;
    const auto& names = isInput ? inputBusNames : outputBusNames;
    if (! juce::isPositiveAndBelow (busIndex, layout.size()))
        return {};

    return makeChannelLabel (p->getName(), names[busIndex], busIndex, layout.getReference (busIndex).size(), channel);
}

juce::Colour PatchGirdProcessorNode::getNodeColour()
{
    auto* p = processor.get();
    return p != nullptr ? p->getColour() : juce::Colours::transparentBlack;
}

int PatchGirdProcessorNode::getNumChannels()
{
    auto* p = processor.get();
    if (p == nullptr)
        return 0;
    return isSourceSide() ? p->getTotalNumOutputChannels() : p->getTotalNumInputChannels();
}

void PatchGirdProcessorNode::processorChannelsChanged (VrProcessorBase* p)
{
    if (p == processor.get())
        PatchGridNode::processorChannelsChanged (p);
}
