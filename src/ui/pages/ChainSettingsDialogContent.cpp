/*
 * Carries chain settings through a dialog as component properties. The constructor writes the
 * fields of the given record into the property set, code that runs the dialog may rewrite them,
 * and getSettings turns them back into a record. It starts from the copy kept in initial and
 * replaces a field when its property is usable. Bus layouts travel as plain channel counts.
 */
#include "ui/pages/ChainSettingsDialogContent.h"
#include <cmath>

namespace
{
int channelsOf (const juce::Array<juce::AudioChannelSet>& buses, int index)
{
    return index < buses.size() ? buses.getReference (index).size() : 0;
}

// Strings and other types give the fallback; a bool counts as 0 or 1.
int intOr (const juce::NamedValueSet& properties, const char* key, int fallback)
{
    const auto* value = properties.getVarPointer (key);
    if (value == nullptr || ! (value->isInt() || value->isInt64() || value->isDouble() || value->isBool()))
        return fallback;

    const double number = *value;
    // Checked before the cast, because converting NaN or an out-of-range double to int is
    // undefined. What passes is cut towards zero, so 2.9 gives 2.
    if (! std::isfinite (number) || number < (double) std::numeric_limits<int>::min()
        || number > (double) std::numeric_limits<int>::max())
        return fallback;

    return (int) number;
}
} // namespace

ChainSettingsDialogContent::ChainSettingsDialogContent (const ChainSettingsData& settings, bool addMode)
    : initial (settings)
{
    setSize (400, 300);

    auto& p = getProperties();
    p.set ("addMode", addMode);
    p.set ("name", settings.name);
    // Stored as 64 bits, since an opaque ARGB value such as 0xff000000 does not fit a signed int.
    p.set ("colour", (juce::int64) settings.colour);
    p.set ("inputChannels", channelsOf (settings.inputBuses, 0));
    p.set ("sideChainChannels", channelsOf (settings.inputBuses, 1));
    p.set ("outputChannels", channelsOf (settings.outputBuses, 0));
    p.set ("auxChannels", channelsOf (settings.outputBuses, 1));
    p.set ("inputSourceNode", settings.inputSourceNode);
    p.set ("outputDestinationNode", settings.outputDestinationNode);
    p.set ("firstInputChannel", settings.firstInputChannel);
    p.set ("firstOutputChannel", settings.firstOutputChannel);
    p.set ("numberOfChains", settings.numberOfChains);
    p.set ("delayMode", settings.delayMode);
    p.set ("timeAlignGroup", settings.timeAlignGroup);
    p.set ("manualDelayMs", (double) settings.manualDelayMs);
}

bool ChainSettingsDialogContent::isAddMode() const
{
    return getProperties()["addMode"];
}

ChainSettingsData ChainSettingsDialogContent::getSettings() const
{
    const auto& p = getProperties();
    ChainSettingsData s = initial;

    if (const auto* name = p.getVarPointer ("name"))
        s.name = name->toString();

    // A plain int is taken too: -16777216 widens to 64 bits and narrows back to 0xff000000.
    if (const auto* colour = p.getVarPointer ("colour"); colour != nullptr && (colour->isInt() || colour->isInt64()))
        s.colour = (juce::uint32) (juce::int64) *colour;

    // Builds one or two buses from the counts. The main bus gets at least one channel, and the
    // second is left out at 0 or less: counts 0 and 2 ask channelSetFor for 1 and 2 channels.
    const auto buses = [&p] (const char* mainKey, const char* secondKey, const juce::Array<juce::AudioChannelSet>& old)
    {
        juce::Array<juce::AudioChannelSet> result;
        const int main = intOr (p, mainKey, channelsOf (old, 0));
        const int second = intOr (p, secondKey, channelsOf (old, 1));
        result.add (ChainSettingsData::channelSetFor (juce::jmax (1, main)));
        if (second > 0)
            result.add (ChainSettingsData::channelSetFor (second));
        return result;
    };

    s.inputBuses = buses ("inputChannels", "sideChainChannels", initial.inputBuses);
    s.outputBuses = buses ("outputChannels", "auxChannels", initial.outputBuses);
    s.inputSourceNode = intOr (p, "inputSourceNode", s.inputSourceNode);
    s.outputDestinationNode = intOr (p, "outputDestinationNode", s.outputDestinationNode);
    s.firstInputChannel = juce::jmax (-1, intOr (p, "firstInputChannel", s.firstInputChannel));
    s.firstOutputChannel = juce::jmax (-1, intOr (p, "firstOutputChannel", s.firstOutputChannel));
    s.numberOfChains = juce::jmax (0, intOr (p, "numberOfChains", s.numberOfChains));
    s.delayMode = intOr (p, "delayMode", s.delayMode);
    s.timeAlignGroup = intOr (p, "timeAlignGroup", s.timeAlignGroup);

    // A negative, NaN or infinite delay is ignored and the initial one stays.
    if (const auto* delay = p.getVarPointer ("manualDelayMs"); delay != nullptr && (delay->isDouble() || delay->isInt()))
        if (const double ms = *delay; std::isfinite (ms) && ms >= 0.0)
            s.manualDelayMs = (float) ms;

    return s;
}
