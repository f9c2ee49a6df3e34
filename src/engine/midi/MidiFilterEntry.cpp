/*
 * Tests a raw MIDI message against one filter rule in two steps: the type must fit the status
 * byte, then the mode compares the first data byte. The fields are separate atomics, so an edit
 * may fall between two loads of the same test.
 */
#include "engine/midi/MidiFilterEntry.h"

MidiFilterEntry::MidiFilterEntry (int type, int mode, int start, int end, int number) noexcept
    : messageType (type), filterMode (mode), rangeStart (start), rangeEnd (end), msgNumber (number)
{
}

MidiFilterEntry::MidiFilterEntry (const MidiFilterEntry& other) noexcept
{
    *this = other;
}

// Copies one field at a time, because atomics cannot be copied as members; the five stores
// together are not one atomic step.
MidiFilterEntry& MidiFilterEntry::operator= (const MidiFilterEntry& other) noexcept
{
    messageType.store (other.messageType.load());
    filterMode.store (other.filterMode.load());
    rangeStart.store (other.rangeStart.load());
    rangeEnd.store (other.rangeEnd.load());
    msgNumber.store (other.msgNumber.load());
    return *this;
}

bool MidiFilterEntry::matches (const juce::uint8* data, int numBytes) const noexcept
{
    if (numBytes <= 0)
        return false;

    const int status = data[0];
    const int kind = status & 0xf0;
    const int type = messageType.load (std::memory_order_relaxed);

    if (type == MidiFilterType::activeSensing)
        return status == 0xfe;

    // System messages and messages without a data byte end here, so data[1] can be read below.
    if (status >= 0xf0 || numBytes < 2)
        return false;

    // The bytes 90 3c 00 count as a note off, and 90 3c 40 as a note on.
    const bool isNoteOff = kind == 0x80 || (kind == 0x90 && numBytes >= 3 && data[2] == 0);
    const bool isNoteOn = kind == 0x90 && ! isNoteOff;
    int number = data[1];

    switch (type)
    {
        case MidiFilterType::noteOn:         if (! isNoteOn) return false; break;
        case MidiFilterType::noteOff:        if (! isNoteOff) return false; break;
        case MidiFilterType::noteOnOrOff:    if (! (isNoteOn || isNoteOff)) return false; break;
        case MidiFilterType::controlChange:  if (kind != 0xb0) return false; break;
        // The data byte counts programs from 0, so byte 4 is compared as program 5.
        case MidiFilterType::programChange:  if (kind != 0xc0) return false; number += 1; break;
        case MidiFilterType::pitchBend:      if (kind != 0xe0) return false; break;
        case MidiFilterType::polyAftertouch: if (kind != 0xa0) return false; break;
        default:                             return false;
    }

    switch (filterMode.load (std::memory_order_relaxed))
    {
        case MidiFilterMode::single: return number == msgNumber.load (std::memory_order_relaxed);
        case MidiFilterMode::range:
            return rangeStart.load (std::memory_order_relaxed) <= number
                   && number <= rangeEnd.load (std::memory_order_relaxed);
        case MidiFilterMode::all:    return true;
        default:                     return false;
    }
}
