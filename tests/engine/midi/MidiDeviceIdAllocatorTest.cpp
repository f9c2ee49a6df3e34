/*
 * Checks how ids are handed out to MIDI devices: inputs get 10 to 63, outputs 64 to 157. A
 * predicate tells the allocator which ids are in use elsewhere, and the allocator itself remembers
 * what it has given. Stored ids are kept when they fit and are free, otherwise replaced, and the
 * replacement can be looked up later by the stored id. New ids come from a search that wraps round
 * within the range, and a full range gives an error instead of an id.
 */
#include "engine/midi/MidiDeviceIdAllocator.h"
#include <gtest/gtest.h>
#include <set>

namespace
{
using Kind = MidiDeviceIdAllocator::Kind;

// Both ends are included, so range (10, 12) gives 10, 11 and 12.
std::set<int> range (int first, int last)
{
    std::set<int> ids;
    for (int id = first; id <= last; ++id)
        ids.insert (id);
    return ids;
}
} // namespace

TEST (MidiDeviceIdAllocator, GivesStoredIdsOnlyInsideTheirRangeAndWhenFree)
{
    struct Case
    {
        const char* what;
        Kind kind;
        juce::int64 stored;
        std::set<int> inUse; // ids of other graph nodes
        int expected;
    };

    // A stored id outside its kind's range falls back to a free one inside it: output 2 is below
    // 64, and 64 is in use, so 65 is given. The in-use sets matter only for ids inside the range.
    const Case cases[] = {
        { "input id kept", Kind::input, 12, { 1, 2, 10 }, 12 },
        { "output id kept", Kind::output, 100, { 64, 65 }, 100 },
        { "highest input id kept", Kind::input, 63, {}, 63 },
        { "highest output id kept", Kind::output, 157, {}, 157 },
        { "hardware input node id", Kind::input, 1, { 1, 2 }, 10 },
        { "hardware output node id", Kind::output, 2, { 1, 2, 64 }, 65 },
        { "listen bus id", Kind::output, 158, { 158 }, 64 },
        { "audio-cue engine id", Kind::input, 159, { 159 }, 10 },
        { "a chain's id", Kind::input, 1712345678, { 1712345678 }, 10 },
        { "an input id in the output range", Kind::input, 64, {}, 10 },
        { "an output id in the input range", Kind::output, 63, {}, 64 },
        { "an id used by another device", Kind::input, 11, { 10, 11 }, 12 },
        { "negative", Kind::output, -5, {}, 64 },
        { "beyond 32 bits", Kind::input, (juce::int64) 1 << 40, {}, 10 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        MidiDeviceIdAllocator allocator ([&] (int id) { return c.inUse.count (id) > 0; });
        const auto result = allocator.allocateStored (c.kind, c.stored);
        EXPECT_TRUE (result.wasOk());
        EXPECT_EQ (result.id, c.expected);
        // The look-up uses the id as it was stored, even one that could never be given, so links
        // written with the old id can be translated.
        EXPECT_EQ (allocator.getIdForStoredId (c.kind, c.stored), c.expected);
    }
}

TEST (MidiDeviceIdAllocator, NewIdsTakeTheFirstFreeIdFromWhereTheSearchStarts)
{
    struct Case
    {
        const char* what;
        Kind kind;
        int searchFrom;
        std::set<int> inUse;
        int expected;
    };

    // A search start of -1 means no preference. From 62 with 62 and 63 taken, the search reaches
    // the end of the input range and goes on at 10. A start outside the range, such as 3 or 200
    // for an output, counts from the range's first id.
    const Case cases[] = {
        { "first input", Kind::input, -1, {}, 10 },
        { "gap between inputs", Kind::input, -1, { 10, 11, 13 }, 12 },
        { "first output", Kind::output, -1, { 10, 11 }, 64 },
        { "from the port's own id", Kind::input, 12, { 12 }, 13 },
        { "search from below the output range", Kind::output, 3, {}, 64 },
        { "wraps round to the range's start", Kind::input, 62, { 62, 63 }, 10 },
        { "search start beyond the range", Kind::output, 200, range (64, 156), 157 },
        { "the last free input", Kind::input, -1, range (10, 62), 63 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        MidiDeviceIdAllocator allocator ([&] (int id) { return c.inUse.count (id) > 0; });
        EXPECT_EQ (allocator.allocateNew (c.kind, c.searchFrom).id, c.expected);
    }
}

TEST (MidiDeviceIdAllocator, RefusesWhenTheRangeIsFullWithAClearMessage)
{
    for (auto kind : { Kind::input, Kind::output })
    {
        // Every id of the kind is in use: 54 for inputs, 94 for outputs.
        const auto full = range (MidiDeviceIdAllocator::firstIdOf (kind), MidiDeviceIdAllocator::lastIdOf (kind));
        MidiDeviceIdAllocator allocator ([&] (int id) { return full.count (id) > 0; });

        const auto result = allocator.allocateNew (kind);
        EXPECT_FALSE (result.wasOk());
        EXPECT_TRUE (result.error.contains (kind == Kind::input ? "MIDI input" : "MIDI output"));
        EXPECT_TRUE (result.error.contains (juce::String (MidiDeviceIdAllocator::firstIdOf (kind))));

        // 20 lies inside the input range but outside the output range; both ways end in a refusal,
        // which must leave no mapping behind for the look-up.
        const auto stored = allocator.allocateStored (kind, 20);
        EXPECT_FALSE (stored.wasOk());
        EXPECT_FALSE (stored.error.isEmpty());
        EXPECT_EQ (allocator.getIdForStoredId (kind, 20), -1);
    }
}

// Reading a stored set-up: ids are handed out before the nodes exist, so the
// allocator must not give one id twice, and thru links follow remapped outputs.
TEST (MidiDeviceIdAllocator, ABatchNeverRepeatsAnIdAndRemapsStoredIds)
{
    const std::set<int> graph { 1, 2, 64, 158, 159 }; // a chain standing on 64
    MidiDeviceIdAllocator allocator ([&] (int id) { return graph.count (id) > 0; });

    EXPECT_EQ (allocator.allocateStored (Kind::output, 64).id, 65);  // taken by the chain
    EXPECT_EQ (allocator.allocateStored (Kind::output, 65).id, 66);  // 65 went to the first
    EXPECT_EQ (allocator.allocateStored (Kind::output, 65).id, 67);  // a duplicate in the file
    EXPECT_EQ (allocator.allocateStored (Kind::output, 90).id, 90);

    EXPECT_EQ (allocator.getIdForStoredId (Kind::output, 64), 65);
    EXPECT_EQ (allocator.getIdForStoredId (Kind::output, 65), 66); // the first device stored as 65
    EXPECT_EQ (allocator.getIdForStoredId (Kind::output, 90), 90);
    EXPECT_EQ (allocator.getIdForStoredId (Kind::output, 91), -1);
    // Inputs and outputs are mapped separately, so the output stored as 90 is not found as an
    // input.
    EXPECT_EQ (allocator.getIdForStoredId (Kind::input, 90), -1);

    // 54 stored inputs: every one gets a distinct input id; the 55th is refused.
    std::set<int> inputIds;
    // Only 10, 11 and 12 are ever asked for. The first three calls get them; the fourth asks for
    // 10 again and must get another id, and so on until 63 is used up.
    for (int i = 0; i < 54; ++i)
        inputIds.insert (allocator.allocateStored (Kind::input, 10 + i % 3).id);
    EXPECT_EQ (inputIds, range (10, 63));
    EXPECT_FALSE (allocator.allocateNew (Kind::input).wasOk());
}

TEST (MidiDeviceIdAllocator, WorksWithoutAPredicate)
{
    // With no predicate, no id counts as taken elsewhere, but those already given still do, hence
    // 10 and then 11.
    MidiDeviceIdAllocator allocator (nullptr);
    EXPECT_EQ (allocator.allocateNew (Kind::input).id, 10);
    EXPECT_EQ (allocator.allocateNew (Kind::input).id, 11);
}
