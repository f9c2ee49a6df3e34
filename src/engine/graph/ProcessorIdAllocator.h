#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <set>

/** Draws the ids of new processors (plug-in slots and chains), which are
    also their graph node ids.

    A new plug-in slot takes the millisecond counter, a new chain the
    counter plus a random 0..299999.  Either is then raised by one while the
    id is in use: by a node of the graph or a slot inside a chain (the
    caller's predicate), or because this allocator handed it out already,
    so that several slots loaded in one pass, before any of them has joined
    the graph or its chain, never share an id.  A given id (a stored one
    being restored) is kept as it is, and counts as handed out.

    Ids stay within 160..0x7fffffff: the ids below 160 are the fixed graph
    nodes (hardware input and output, MIDI devices, listen bus, audio-cue
    engine), and 0 means "draw a new id" wherever an id is passed.  Message
    thread only. */
class ProcessorIdAllocator
{
public:
    static constexpr int firstProcessorId = 160;

    /** True when a graph node, or a slot inside a chain, has that id. */
    using IsIdInUse = std::function<bool (int id)>;

    explicit ProcessorIdAllocator (IsIdInUse isIdInUse);

    /** The id for a plug-in slot: givenId when it is not 0, else a new one. */
    int drawPluginId (int givenId = 0);

    /** A new id for a chain. */
    int drawChainId();

    /** The first free id from start upward (going on from firstProcessorId
        past the top); it counts as handed out from now on. */
    int drawFrom (juce::int64 start);

    /** Whether the id was handed out by this allocator or is in use. */
    bool isTaken (int id) const;

private:
    IsIdInUse isIdInUse;
    std::set<int> handedOut;
};
