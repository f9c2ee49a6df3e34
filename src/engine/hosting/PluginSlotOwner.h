#pragma once

#include <juce_core/juce_core.h>

class ProcessorChain;

/** What a plug-in slot needs of the signal chain that runs it: the chain's
    name for the slot's display name, and a word when the slot's latency
    changed so that the chain recomputes its own.  ProcessorChain implements
    it, so that hosting stays below the chains.  Message thread only. */
class PluginSlotOwner
{
public:
    virtual ~PluginSlotOwner() = default;

    /** The chain itself. */
    virtual ProcessorChain* asProcessorChain() noexcept = 0;

    /** The chain's name. */
    virtual juce::String getSlotOwnerName() const = 0;

    /** A slot's latency changed. */
    virtual void updateLatency() = 0;
};
