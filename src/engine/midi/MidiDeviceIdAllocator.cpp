/*
 * Searches a range of ids for a free one and records what it gives out, so repeated requests to
 * one allocator cannot get the same id. A stored id takes the same test first and falls back on
 * the search.
 */
#include "engine/midi/MidiDeviceIdAllocator.h"

MidiDeviceIdAllocator::MidiDeviceIdAllocator (IsIdInUse predicate) : isIdInUse (std::move (predicate))
{
}

bool MidiDeviceIdAllocator::isFree (int id) const
{
    return handedOut.count (id) == 0 && ! (isIdInUse != nullptr && isIdInUse (id));
}

MidiDeviceIdAllocator::Result MidiDeviceIdAllocator::allocateNew (Kind kind, int searchFrom)
{
    const auto first = firstIdOf (kind);
    const auto last = lastIdOf (kind);
    const auto start = juce::jlimit (first, last, searchFrom);

    for (int i = 0; i <= last - first; ++i)
    {
        // The search wraps inside the range: inputs searched from 60 reach 10 + 53 % 54 = 63 at i
        // = 3 and go on at 10 + 54 % 54 = 10 at i = 4.
        const auto id = first + (start - first + i) % (last - first + 1);
        if (isFree (id))
        {
            handedOut.insert (id);
            return { id, {} };
        }
    }

    const auto what = kind == Kind::input ? juce::String ("MIDI input") : juce::String ("MIDI output");
    return { -1, "No more " + what + " devices can be added: all the ids " + juce::String (first) + " to "
                     + juce::String (last) + " of " + what + " devices are in use." };
}

MidiDeviceIdAllocator::Result MidiDeviceIdAllocator::allocateStored (Kind kind, juce::int64 storedId)
{
    Result result;
    // The range test comes first, so the cast to int cannot cut off a large stored number.
    if (isInRange (kind, storedId) && isFree ((int) storedId))
    {
        handedOut.insert ((int) storedId);
        result = { (int) storedId, {} };
    }
    else
    {
        result = allocateNew (kind);
    }

    storedIds.emplace (std::make_pair (kind, storedId), result.id); // the first device stored with it wins
    return result;
}

int MidiDeviceIdAllocator::getIdForStoredId (Kind kind, juce::int64 storedId) const
{
    const auto found = storedIds.find ({ kind, storedId });
    return found != storedIds.end() ? found->second : -1;
}
