/*
 * Changes the list of filter entries and has the owner publish the rules after each change.
 * Entries taken out travel with the publish call instead of being deleted here, because the audio
 * thread may still be reading them.
 */
#include "engine/processors/MidiMessageFilter.h"
#include "engine/processors/VrProcessorBaseMidiProperties.h"

MidiFilterEntry* MidiMessageFilter::addEntry (const MidiFilterEntry& entry)
{
    auto* added = entries.add (new MidiFilterEntry (entry));
    owner.publishRules();
    return added;
}

void MidiMessageFilter::removeEntry (int index)
{
    if (! juce::isPositiveAndBelow (index, entries.size()))
        return;

    std::vector<std::unique_ptr<MidiFilterEntry>> removed;
    removed.emplace_back (entries.removeAndReturn (index));
    ++removals;
    owner.publishRules (std::move (removed));
}

void MidiMessageFilter::setEntries (const juce::OwnedArray<MidiFilterEntry>& newEntries)
{
    std::vector<std::unique_ptr<MidiFilterEntry>> removed;
    // Taking from the end spares shifting the remaining entries.
    while (! entries.isEmpty())
        removed.emplace_back (entries.removeAndReturn (entries.size() - 1));

    for (auto* entry : newEntries)
        entries.add (new MidiFilterEntry (*entry));
    // One replacement counts once, even if the old list was empty.
    ++removals;

    owner.publishRules (std::move (removed));
}

void MidiMessageFilter::clearEntries()
{
    setEntries ({});
}
