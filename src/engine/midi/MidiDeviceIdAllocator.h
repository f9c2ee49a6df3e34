#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <map>
#include <set>

/** Hands out the graph node ids of MIDI devices: inputs 10..63, outputs
    64..157.  An id is free when no node of the graph uses it (the caller's
    predicate) and this allocator has not handed it out already, so one
    allocator serves a whole batch of additions (reading a stored set-up,
    building the default set-up) before the nodes exist.

    An id read from a stored set-up is kept only inside its range and when
    free; otherwise the device gets a fresh id and the allocator remembers the
    replacement, so references to the stored id (an input's MIDI thru output)
    can be mapped to the new one.  When a range is full, the device is
    refused with a message that says so. */
class MidiDeviceIdAllocator
{
public:
    enum class Kind
    {
        input,
        output
    };

    static constexpr int firstInputId = 10;
    static constexpr int lastInputId = 63;
    static constexpr int firstOutputId = 64;
    static constexpr int lastOutputId = 157;

    /** True when a node of the graph (of any kind) uses that id. */
    using IsIdInUse = std::function<bool (int id)>;

    explicit MidiDeviceIdAllocator (IsIdInUse isIdInUse);

    struct Result
    {
        int id = -1;         // -1: refused
        juce::String error;  // why it was refused
        bool wasOk() const noexcept { return id >= 0; }
    };

    /** A new id: the first free one from searchFrom upward (the range's start
        when searchFrom lies below it), going on from the range's start when
        none is free above. */
    Result allocateNew (Kind kind, int searchFrom = -1);

    /** An id for a device read from a stored set-up: the stored id when it
        lies in the kind's range and is free, else a new id. */
    Result allocateStored (Kind kind, juce::int64 storedId);

    /** The id that a stored id of this kind was given by allocateStored:
        the stored id itself when kept, the new id when replaced, -1 when the
        device was refused or no device of this batch was stored with it.
        When several stored devices shared one id, the first one's. */
    int getIdForStoredId (Kind kind, juce::int64 storedId) const;

    static int firstIdOf (Kind kind) noexcept { return kind == Kind::input ? firstInputId : firstOutputId; }
    static int lastIdOf (Kind kind) noexcept { return kind == Kind::input ? lastInputId : lastOutputId; }
    static bool isInRange (Kind kind, juce::int64 id) noexcept { return id >= firstIdOf (kind) && id <= lastIdOf (kind); }

private:
    bool isFree (int id) const;

    IsIdInUse isIdInUse;
    std::set<int> handedOut;
    std::map<std::pair<Kind, juce::int64>, int> storedIds;
};
