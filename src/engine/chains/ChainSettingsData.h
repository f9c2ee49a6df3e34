#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The settings of a signal chain as one record: what the chain settings
    dialog edits, what the chain manager hands to new chains and what a
    chain gives out and applies. */
struct ChainSettingsData
{
    /** Widest bus a chain takes: counts read from files are limited to it,
        so that no stored number can ask for huge buffers. */
    static constexpr int maxBusChannels = 64;

    juce::uint32 colour = 0xff000000;
    juce::Array<juce::AudioChannelSet> inputBuses { juce::AudioChannelSet::stereo() };
    juce::Array<juce::AudioChannelSet> outputBuses { juce::AudioChannelSet::stereo() };
    int inputSourceNode = 0;
    int outputDestinationNode = 0;
    int firstInputChannel = -1;  // -1: not connected
    int firstOutputChannel = -1; // -1: not connected
    int numberOfChains = 1;
    juce::String name;
    int delayMode = 0; // 0 none, 1 time-align group, 2 manual
    int timeAlignGroup = 0;
    float manualDelayMs = 0.0f;

    /** The framework's canonical set for that many channels (discrete where
        there is none), the count first limited to 0..maxBusChannels. */
    static juce::AudioChannelSet channelSetFor (int numChannels);

    /** The same set, or a narrower one when it is wider than maxBusChannels. */
    static juce::AudioChannelSet limited (const juce::AudioChannelSet& set);

    /** Reads the bus layout from a "ChainSettings" tree: the older single
        count "ChainIOcount" (at least 1) gives one bus each way; else
        "ChainInputCount", "ChainOutputCount", "SideChainCount" and
        "AuxCount" (each 1 when missing), the last two adding a second bus
        when above 0.  Every count is limited to maxBusChannels. */
    void readBusCounts (const juce::ValueTree& tree);

    /** Writes the four counts. */
    void writeBusCounts (juce::ValueTree& tree) const;
};
