#pragma once

#include "engine/midi/MidiFilterEntry.h"
#include "engine/processors/VrProcessorBase.h"

/** The message filters of a processor's MIDI rules: while filterEnabled is
    on, every message that matches an entry is removed from the block.

    The list is changed on the message thread only, through these
    operations: each change hands a new, immutable list of the entries to
    the audio thread, and an entry taken out of the list is freed only once
    the audio thread can no longer be reading it.  The numbers inside an
    entry may be edited in place (see MidiFilterEntry). */
class MidiMessageFilter
{
public:
    explicit MidiMessageFilter (VrProcessorBase::MidiProperties& owner) noexcept : owner (owner) {}

    /** Appends a copy of the entry and returns the copy; no change message. */
    MidiFilterEntry* addEntry (const MidiFilterEntry& entry);

    /** Removes (and in time frees) the entry at index; nothing for an index
        outside the list. */
    void removeEntry (int index);

    /** Replaces the list with copies of the given entries. */
    void setEntries (const juce::OwnedArray<MidiFilterEntry>& newEntries);

    void clearEntries();

    int getNumEntries() const noexcept { return entries.size(); }
    MidiFilterEntry* getEntry (int index) const noexcept { return entries[index]; }
    const juce::OwnedArray<MidiFilterEntry>& getEntries() const noexcept { return entries; }

    /** Counts the removals and replacements of entries (an added entry
        moves no other): an entry found at an index stays the one at that
        index while the count stays the same.  A freed entry's address may
        be taken by a new one, so the count, not the address, tells. */
    juce::uint32 getRemovalCount() const noexcept { return removals; }

    VrProcessorBase::MidiProperties& owner;
    std::atomic<bool> filterEnabled { false };

private:
    juce::OwnedArray<MidiFilterEntry> entries;
    juce::uint32 removals = 0;

    JUCE_DECLARE_NON_COPYABLE (MidiMessageFilter)
};
