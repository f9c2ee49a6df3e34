/*
 * Compares two MIDI messages by their raw bytes, unpacked into Bytes. Empty messages and different
 * channels fail first; then the loose or the strict rules decide, and whatever no special case
 * covers falls to generalRule.
 */
#include "engine/midi/MidiTriggerMatch.h"

namespace
{
struct Bytes
{
    int size = 0;
    // -1 marks a data byte that the message lacks, so it never equals a real one.
    int status = 0, data1 = -1, data2 = -1;

    explicit Bytes (const juce::MidiMessage& m)
    {
        size = m.getRawDataSize();
        auto* raw = m.getRawData();
        if (size > 0) status = raw[0];
        if (size > 1) data1 = raw[1];
        if (size > 2) data2 = raw[2];
    }

    // Status bytes from 0xf0 up carry no channel and give 0; 0x93 gives 4.
    int channel() const { return status >= 0xf0 ? 0 : (status & 0x0f) + 1; }
    int kind() const { return status & 0xf0; }
    bool isNote() const { return status >= 0x80 && status <= 0x9f; }
    bool isProgramChange() const { return kind() == 0xc0; }
    bool isController() const { return kind() == 0xb0; }
    bool isNoteOn() const { return kind() == 0x90 && data2 > 0; }
    // A note-on with velocity 0 ends a note too, so 90 3C 00 matches 80 3C 40 in strict mode.
    bool isNoteOff() const { return kind() == 0x80 || (kind() == 0x90 && data2 == 0); }
    bool isShortMessage() const { return size == 2 || size == 3; }
};

// The third byte, such as a controller's value, is ignored here.
bool generalRule (const Bytes& a, const Bytes& b)
{
    return a.isShortMessage() && b.isShortMessage() && a.status == b.status && a.data1 == b.data1;
}
} // namespace

bool midiMessageMatchesTrigger (const juce::MidiMessage& firstMessage, const juce::MidiMessage& secondMessage,
                                bool looseMatch, bool matchControllerValue)
{
    const Bytes first (firstMessage), second (secondMessage);

    if (first.size == 0 || second.size == 0)
        return false;

    if (first.channel() != second.channel())
        return false;

    if (looseMatch)
    {
        // The program numbers may differ.
        if (first.isProgramChange() && second.isProgramChange())
            return true;
        if (first.isNote() && second.isNote() && first.size > 1 && first.data1 == second.data1)
            return true;
        return generalRule (first, second);
    }

    if (first.isController() && second.isController() && matchControllerValue)
        return first.data1 == second.data1 && first.data2 == second.data2;

    if (first.isNoteOn())
        return second.isNoteOn() && first.data1 == second.data1;

    if (first.isNoteOff())
        return second.isNoteOff() && first.data1 == second.data1;

    return generalRule (first, second);
}
