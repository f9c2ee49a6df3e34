#pragma once

#include "engine/processors/processorSettingsContainer.h"

class SnapshotFilter;

/** The settings of a signal chain: what every processor has, plus the
    chain's colour, bus layout and latency alignment, and the order of its
    plug-ins.  The project file keeps one in every "ChainSettings" node and
    a global snapshot keeps one per chain.

    Stored form; unlike the processor part, the chain's own values go on
    the given node itself:

        <node>                       ChainADCgroup, DelayMode (int),
                                     ChainColour (hex string), ManualDelayMs
                                     (double), ChainInputCount,
                                     ChainOutputCount, SideChainCount, AuxCount
            ProcessorSettingsContainer   (see processorSettingsContainer)
            ProcessorOrder
                plug                 id (int64), type (plug-in type id)

    Message thread only. */
class ChainSettingsContainer : public processorSettingsContainer
{
public:
    ChainSettingsContainer();
    ~ChainSettingsContainer() override;

    /** The longest manual delay: the delay line holds one second. */
    static constexpr float maxManualDelayMs = 1000.0f;

    /** The processor part, the chain's properties on the node itself, and
        the plug-in order.  An invalid node is left alone. */
    void writeToValueTree (juce::ValueTree& node) const override;

    /** Reads what writeToValueTree writes; the older single count
        "ChainIOcount" is still read.  Every value is checked before any is
        taken: an invalid node, an unusable processor part, a colour that is
        not hexadecimal, a delay mode other than 0..2, a group, plug-in id or
        channel count that is not a whole number within int, or a delay that
        is not a number fails and leaves the container as it was.  A manual
        delay outside 0..maxManualDelayMs and a channel count outside
        0..ChainSettingsData::maxBusChannels are limited to their range and
        listed in getCorrections.  Without a "ProcessorOrder" child the
        stored order is kept; without a processor part the chain's own part
        is read all the same, and the container holds no processor part
        (applyTo then leaves the chain's id, name and processor state
        alone). */
    juce::Result readFromValueTree (const juce::ValueTree& node) override;

    /** The processor part; then, for a chain: colour, bus layout (when one
        is held) and manual delay.  Delay mode, time-align group and plug-in
        order are left alone. */
    void applyTo (VrProcessorBase* processor, bool restoreIdentity) override;

    /** The processor part; then, for a chain, its settings and the ids and
        type ids of its plug-ins in chain order. */
    void captureFrom (VrProcessorBase* processor) override;

    /** The global-snapshot recall of one chain: unless "chainSettings" is
        excluded its manual delay, time-align group and delay mode; unless
        "chainOrder" is excluded its plug-ins are put back in the stored
        order (ids no longer in the chain are skipped); with the program
        setting "gsDoBypassWhenNoData" on, plug-ins the snapshot does not
        know are bypassed and disabled; then the processor part under the
        filter, never touching isolate.  Colour and bus layout are never
        recalled.  Anything but a chain is ignored. */
    virtual void recall (VrProcessorBase* chain, const SnapshotFilter& filter);

    /** Whether the stored plug-in order lists this processor id. */
    bool containsProcessor (int processorId) const;

    //==========================================================================
    struct OrderEntry
    {
        int processorId = 0;
        juce::String pluginTypeId;

        bool operator== (const OrderEntry& other) const
        {
            return processorId == other.processorId && pluginTypeId == other.pluginTypeId;
        }
    };

    juce::Colour colour { (juce::uint32) 0 };
    juce::Array<juce::AudioChannelSet> inputBuses;
    juce::Array<juce::AudioChannelSet> outputBuses;
    int delayMode = 0;
    int timeAlignGroup = 0;
    float manualDelayMs = 0.0f;
    juce::Array<OrderEntry> processorOrder;

    JUCE_DECLARE_NON_COPYABLE (ChainSettingsContainer)
};
