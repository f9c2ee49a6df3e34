/*
 * Carries a chain's settings between a live chain, the fields of this container and a ValueTree.
 * captureFrom fills the fields from a chain and writeToValueTree stores them; readFromValueTree
 * checks a stored tree completely before it changes a field. From the fields, applyTo and recall
 * each push a different part back to a chain: applyTo the colour, buses and manual delay, recall
 * the three delay values and the plug-in order. The base class handles the processor part in each
 * of these steps, and the chain part follows or surrounds it.
 */
#include "engine/chains/ChainSettingsContainer.h"
#include "engine/chains/ChainSettingsData.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/chains/ProcessorChain.h"
#include "base/ProgramSettings.h"
#include "engine/ids/ProjectIds.h"
#include "engine/ids/SettingsKeys.h"
#include "engine/ids/SnapshotFilterIds.h"
#include "engine/processors/SnapshotFilter.h"
#include "base/XmlFileReader.h"
#include <cmath>
#include <limits>

namespace
{
/** A stored whole number: void reads as 0 (a missing key), numbers are
    taken when whole and within int; text only when it is one
    (XmlFileReader::parseInt), so " ", "+" or "2x" are refused. */
bool readInt (const juce::var& value, int& result)
{
    if (value.isVoid())
    {
        result = 0;
        return true;
    }

    if (value.isString())
        return XmlFileReader::parseInt (value.toString(), result);

    if (! (value.isInt() || value.isInt64() || value.isDouble() || value.isBool()))
        return false;

    // The range is tested as a double, before the cast to int, as casting an out-of-range double
    // is undefined. So 2.0 gives 2, while 2.5, 3000000000 and infinity are refused and result
    // keeps its value.
    const auto number = (double) value;
    if (! std::isfinite (number) || number != std::floor (number) || number < (double) std::numeric_limits<int>::min()
        || number > (double) std::numeric_limits<int>::max())
        return false;

    result = (int) number;
    return true;
}

// Reads the ARGB hex text that Colour::toString gives, so "ff336699" is an opaque blue. A missing
// property has no digits at all; it passes both tests and reads as transparent black.
bool readColour (const juce::var& value, juce::Colour& result)
{
    const auto text = value.toString().trim();
    // getHexValue32 skips characters that are not hex digits, so without this test "12xy34" would
    // be taken as 1234.
    if (! text.containsOnly ("0123456789abcdefABCDEF"))
        return false;

    // more than eight significant digits would not fit 32 bits
    if (text.trimCharactersAtStart ("0").length() > 8)
        return false;

    result = juce::Colour ((juce::uint32) text.getHexValue32());
    return true;
}
} // namespace

ChainSettingsContainer::ChainSettingsContainer() = default;
ChainSettingsContainer::~ChainSettingsContainer() = default;

//==============================================================================
void ChainSettingsContainer::writeToValueTree (juce::ValueTree& node) const
{
    if (! node.isValid())
        return;

    processorSettingsContainer::writeToValueTree (node);

    node.setProperty (ProjectIds::ChainADCgroup, timeAlignGroup, nullptr);
    // The text has no leading zeros (0x00ff0000 is written as "ff0000"), which is why readColour
    // accepts fewer than eight digits.
    node.setProperty (ProjectIds::ChainColour, colour.toString(), nullptr);
    node.setProperty (ProjectIds::DelayMode, delayMode, nullptr);
    node.setProperty (ProjectIds::ManualDelayMs, (double) manualDelayMs, nullptr);

    // Used only for its bus count writer. Both lists are replaced, so the stereo buses a new
    // record starts with never reach the tree.
    ChainSettingsData buses;
    buses.inputBuses = inputBuses;
    buses.outputBuses = outputBuses;
    buses.writeBusCounts (node);

    // Appended even when it has no entries: reading takes an empty order as the stored order, but
    // a missing child as no order at all.
    juce::ValueTree order (ProjectIds::ProcessorOrder);
    for (const auto& entry : processorOrder)
    {
        juce::ValueTree plug (ProjectIds::plug);
        plug.setProperty (ProjectIds::id, (juce::int64) entry.processorId, nullptr);
        plug.setProperty (ProjectIds::type, entry.pluginTypeId, nullptr);
        order.appendChild (plug, nullptr);
    }
    node.appendChild (order, nullptr);
}

juce::Result ChainSettingsContainer::readFromValueTree (const juce::ValueTree& node)
{
    if (! node.isValid())
        return juce::Result::fail ("The tree holds no chain settings.");

    // Everything is checked before anything is taken.
    int storedGroup = 0, storedMode = 0;
    if (! readInt (node[ProjectIds::ChainADCgroup], storedGroup))
        return juce::Result::fail ("The chain settings carry an unusable time-align group.");

    if (! readInt (node[ProjectIds::DelayMode], storedMode) || ! juce::isPositiveAndNotGreaterThan (storedMode, 2))
        return juce::Result::fail ("The chain settings carry an unknown delay mode.");

    // Notes on limited values wait here until the whole read has succeeded.
    juce::StringArray limited;
    double storedDelay = 0.0;
    if (! readNumber (node[ProjectIds::ManualDelayMs], storedDelay))
        return juce::Result::fail ("The chain settings carry a manual delay that is not a number.");

    // A stored 1500 becomes 1000 and a stored -5 becomes 0, each with a note. A value already in
    // range compares equal and leaves no note.
    if (const auto delay = juce::jlimit (0.0, (double) maxManualDelayMs, storedDelay); delay != storedDelay)
    {
        limited.add (correction ("ManualDelayMs", storedDelay, delay));
        storedDelay = delay;
    }

    juce::Colour storedColour;
    if (! readColour (node[ProjectIds::ChainColour], storedColour))
        return juce::Result::fail ("The chain settings carry a colour that is not hexadecimal.");

    // Chain files are XML, where every count comes back as text: the counts
    // are handed to the bus reader as numbers, so a stereo chain stays stereo.
    juce::ValueTree counts (node.getType());
    for (auto* countId : { &ProjectIds::ChainIOcount, &ProjectIds::ChainInputCount, &ProjectIds::ChainOutputCount,
                           &ProjectIds::SideChainCount, &ProjectIds::AuxCount })
    {
        // A missing count is left out and not set to 0, so that readBusCounts can apply its own
        // default and can tell whether the older single count is there.
        if (! node.hasProperty (*countId))
            continue;

        double count = 0.0;
        if (! readNumber (node[*countId], count) || count != std::floor (count))
            return juce::Result::fail ("The chain settings carry a channel count that is not a whole number.");

        // The whole-number test comes first, so 2.5 fails the read, while 70 is merely cut to 64
        // and noted.
        if (const auto inRange = juce::jlimit (0.0, (double) ChainSettingsData::maxBusChannels, count); inRange != count)
        {
            limited.add (correction (countId->toString(), count, inRange));
            count = inRange;
        }

        counts.setProperty (*countId, count, nullptr);
    }

    ChainSettingsData buses;
    buses.readBusCounts (counts);

    juce::Array<OrderEntry> storedOrder;
    // Without the child this is an invalid tree: the loop runs zero times, and the isValid test
    // further down keeps the order already held.
    const auto order = node.getChildWithName (ProjectIds::ProcessorOrder);
    for (const auto& plug : order)
    {
        OrderEntry entry;
        if (! readInt (plug[ProjectIds::id], entry.processorId))
            return juce::Result::fail ("The chain settings list a plug-in with an unusable id.");

        entry.pluginTypeId = plug[ProjectIds::type].toString();
        storedOrder.add (entry);
    }

    // The processor part changes nothing when it fails.
    if (const auto result = processorSettingsContainer::readFromValueTree (node); result.failed())
        return result;

    // From here on nothing can fail, so notes and fields change together.
    corrections.addArray (limited);

    timeAlignGroup = storedGroup;
    delayMode = storedMode;
    manualDelayMs = (float) storedDelay;
    colour = storedColour;
    inputBuses = buses.inputBuses;
    outputBuses = buses.outputBuses;

    if (order.isValid())
        processorOrder = storedOrder;

    return juce::Result::ok();
}

//==============================================================================
void ChainSettingsContainer::applyTo (VrProcessorBase* processor, bool restoreIdentity)
{
    processorSettingsContainer::applyTo (processor, restoreIdentity);

    auto* chain = dynamic_cast<ProcessorChain*> (processor);
    if (chain == nullptr)
        return;

    chain->setColour (colour);

    // A container that never held a layout must not take every bus away.
    if (! inputBuses.isEmpty() && ! outputBuses.isEmpty())
    {
        juce::AudioProcessor::BusesLayout layout;
        for (const auto& set : inputBuses)
            layout.inputBuses.add (ChainSettingsData::limited (set));
        for (const auto& set : outputBuses)
            layout.outputBuses.add (ChainSettingsData::limited (set));
        chain->setBusesLayoutAndRebuild (layout);
    }

    // This stores the value in the chain but moves its delay line only if the chain is already in
    // manual mode. A caller that also wants the stored mode sets it afterwards, as
    // ProcessorChain::readFromValueTree does.
    chain->setManualDelayMs (manualDelayMs);
}

void ChainSettingsContainer::captureFrom (VrProcessorBase* processor)
{
    processorSettingsContainer::captureFrom (processor);

    auto* chain = dynamic_cast<ProcessorChain*> (processor);
    jassert (chain != nullptr);
    if (chain == nullptr)
        return;

    ChainSettingsData settings;
    chain->getChainSettings (settings);
    colour = juce::Colour (settings.colour);
    inputBuses = settings.inputBuses;
    outputBuses = settings.outputBuses;
    delayMode = settings.delayMode;
    timeAlignGroup = settings.timeAlignGroup;
    manualDelayMs = settings.manualDelayMs;

    // Sized first because setUnchecked does no bounds check; this also drops surplus entries of an
    // earlier capture.
    processorOrder.resize (chain->getNumPlugins());
    for (int i = 0; i < chain->getNumPlugins(); ++i)
    {
        auto* slot = chain->getPlugin (i);
        processorOrder.setUnchecked (i, { slot->getProcessorId(), slot->getPluginIdentifier() });
    }
}

void ChainSettingsContainer::recall (VrProcessorBase* processor, const SnapshotFilter& filter)
{
    auto* chain = dynamic_cast<ProcessorChain*> (processor);
    jassert (processor == nullptr || chain != nullptr);
    if (chain == nullptr)
        return;

    if (! filter.isAspectFiltered (SnapshotFilterIds::chainSettings))
    {
        // Delay and group go in before the mode, because setDelayMode acts on the values the chain
        // holds at that moment: mode 2 applies the manual delay, mode 1 lines up the group.
        chain->setManualDelayMs (manualDelayMs);
        chain->setTimeAlignGroup (timeAlignGroup);
        chain->setDelayMode (delayMode);
    }

    if (! filter.isAspectFiltered (SnapshotFilterIds::chainOrder))
    {
        // Entries of plug-ins that are not in the chain (a plug-in missing
        // on this system) take no place: the others keep their order.
        int place = 0;
        // With the stored ids 7, 9, 4 and a chain holding 4, 7, the 7 moves to place 0, 9 is not
        // found and uses no place, and 4 goes to place 1. Plug-ins the stored order does not list
        // end up behind the placed ones.
        for (const auto& entry : processorOrder)
        {
            for (int j = 0; j < chain->getNumPlugins(); ++j)
            {
                if (auto* slot = chain->getPlugin (j); slot->getProcessorId() == entry.processorId)
                {
                    // The scan must stop after the move, since movePlugin reorders the very list
                    // that j runs over.
                    chain->movePlugin (place++, slot);
                    break;
                }
            }
        }
    }

    if (ProgramSettings::get().getBoolValue (SettingsKeys::gsDoBypassWhenNoData, SettingsKeys::Defaults::gsDoBypassWhenNoData))
    {
        for (int j = 0; j < chain->getNumPlugins(); ++j)
        {
            auto* slot = chain->getPlugin (j);
            // Tested against the stored order even when the filter excludes restoring that order.
            if (! containsProcessor (slot->getProcessorId()))
            {
                slot->setBypassed (true, true);
                slot->setProcessingEnabled (false, true);
            }
        }
    }

    applyStateTo (chain, filter, false);
}

bool ChainSettingsContainer::containsProcessor (int processorId) const
{
    for (const auto& entry : processorOrder)
        if (entry.processorId == processorId)
            return true;

    return false;
}
