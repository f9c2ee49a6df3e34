/*
 * Translates between stored channel counts and the channel sets of a chain's buses. In both lists
 * index 0 is the main bus and index 1 the side chain or aux bus. Only sizes are stored, so reading
 * rebuilds each set from its count and does not recover a special speaker arrangement.
 */
#include "engine/chains/ChainSettingsData.h"
#include "engine/ids/ProjectIds.h"

juce::AudioChannelSet ChainSettingsData::channelSetFor (int numChannels)
{
    numChannels = juce::jlimit (0, maxBusChannels, numChannels);
    if (numChannels == 0)
        return juce::AudioChannelSet::disabled();

    auto set = juce::AudioChannelSet::canonicalChannelSet (numChannels);
    return set.size() == numChannels ? set : juce::AudioChannelSet::discreteChannels (numChannels);
}

juce::AudioChannelSet ChainSettingsData::limited (const juce::AudioChannelSet& set)
{
    return set.size() > maxBusChannels ? channelSetFor (maxBusChannels) : set;
}

void ChainSettingsData::readBusCounts (const juce::ValueTree& tree)
{
    const auto count = [&] (const juce::Identifier& id)
    {
        const auto value = tree.getProperty (id, 1);
        double n = 1.0;
        if (value.isDouble() || value.isInt() || value.isInt64() || value.isBool())
            n = (double) value;
        else if (value.isString())
        {
            // Chain files are XML, where every count comes back as text.
            const auto text = value.toString().trim();
            // Other text keeps the default of 1; getDoubleValue would turn a word into 0.
            if (text.isNotEmpty() && text.containsOnly ("0123456789.+-eE"))
                n = text.getDoubleValue();
        }
        // Limited as a double before the cast, so 1e12 gives 64 without overflowing int; 2.7 is
        // cut to 2.
        return std::isfinite (n) ? (int) juce::jlimit (0.0, (double) maxBusChannels, n) : 1;
    };

    inputBuses.clear();
    outputBuses.clear();

    // hasProperty is needed because count gives 1 for a missing key, which would send every tree
    // down this branch.
    if (tree.hasProperty (ProjectIds::ChainIOcount) && count (ProjectIds::ChainIOcount) >= 1)
    {
        inputBuses.add (channelSetFor (count (ProjectIds::ChainIOcount)));
        outputBuses.add (channelSetFor (count (ProjectIds::ChainIOcount)));
        return;
    }

    inputBuses.add (channelSetFor (count (ProjectIds::ChainInputCount)));
    outputBuses.add (channelSetFor (count (ProjectIds::ChainOutputCount)));

    if (const int side = count (ProjectIds::SideChainCount); side > 0)
        inputBuses.add (channelSetFor (side));

    if (const int aux = count (ProjectIds::AuxCount); aux > 0)
        outputBuses.add (channelSetFor (aux));
}

void ChainSettingsData::writeBusCounts (juce::ValueTree& tree) const
{
    // A bus that does not exist is written as 0. Left out, it would be read back as 1 and add a
    // mono bus.
    const auto size = [] (const juce::Array<juce::AudioChannelSet>& buses, int index)
    { return juce::isPositiveAndBelow (index, buses.size()) ? buses.getReference (index).size() : 0; };

    tree.setProperty (ProjectIds::ChainInputCount, size (inputBuses, 0), nullptr);
    tree.setProperty (ProjectIds::ChainOutputCount, size (outputBuses, 0), nullptr);
    tree.setProperty (ProjectIds::SideChainCount, size (inputBuses, 1), nullptr);
    tree.setProperty (ProjectIds::AuxCount, size (outputBuses, 1), nullptr);
}
