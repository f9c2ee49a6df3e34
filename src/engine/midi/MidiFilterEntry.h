#pragma once

#include <juce_core/juce_core.h>
#include <atomic>

/** The kinds of message a filter entry matches (MidiFilterEntry::messageType). */
struct MidiFilterType
{
    enum : int
    {
        noteOn = 0,         // note on with velocity above 0; compares the note
        noteOff = 1,        // note off, and note on with velocity 0; compares the note
        noteOnOrOff = 2,    // any note on or note off; compares the note
        controlChange = 3,  // compares the controller number
        programChange = 4,  // compares the program counted from 1
        pitchBend = 5,      // compares the first data byte (the low 7 bits of the bend)
        polyAftertouch = 6, // compares the note
        activeSensing = 7   // 0xFE; always matches, whatever the mode
    };
};

/** How a filter entry compares the message's number (MidiFilterEntry::filterMode). */
struct MidiFilterMode
{
    enum : int
    {
        single = 0, // equal to msgNumber
        range = 1,  // rangeStart <= number <= rangeEnd
        all = 2     // every message of the type
    };
};

/** One entry of a MIDI message filter: a message that matches it is
    removed from the block.  A type or mode that is none of the listed
    values matches nothing.

    The five numbers may be edited in place on the message thread while the
    audio thread reads them: each is written and read whole, and a change
    applies from the next message that is tested. */
struct MidiFilterEntry
{
    MidiFilterEntry() = default;
    MidiFilterEntry (int messageType, int filterMode, int rangeStart, int rangeEnd, int msgNumber) noexcept;
    MidiFilterEntry (const MidiFilterEntry& other) noexcept;
    MidiFilterEntry& operator= (const MidiFilterEntry& other) noexcept;

    /** Whether the raw message matches this entry.  Audio thread. */
    bool matches (const juce::uint8* data, int numBytes) const noexcept;

    std::atomic<int> messageType { MidiFilterType::noteOn };
    std::atomic<int> filterMode { MidiFilterMode::single };
    std::atomic<int> rangeStart { 0 };
    std::atomic<int> rangeEnd { 0 };
    std::atomic<int> msgNumber { 0 };
};
