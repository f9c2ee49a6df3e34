/*
 * Turns raw bytes into a MIDI Show Control message, or into nothing when a check fails. The frame
 * is checked first, then the header values are stored, and only a GO has its data split into text
 * fields; other commands return with those fields empty.
 */
#include "cues/list/MidiShowControlMessage.h"

namespace
{
constexpr int headerSize = 6; // F0 7F id 02 format command

// An empty range passes, so a field may be left blank.
bool isCueNumberText (const juce::uint8* begin, const juce::uint8* end)
{
    for (auto* p = begin; p != end; ++p)
        if (! ((*p >= '0' && *p <= '9') || *p == '.'))
            return false;

    return true;
}
} // namespace

std::optional<MidiShowControlMessage> MidiShowControlMessage::parse (const juce::MidiMessage& message)
{
    return parse (message.getRawData(), message.getRawDataSize());
}

std::optional<MidiShowControlMessage> MidiShowControlMessage::parse (const juce::uint8* data, int size)
{
    // Size is tested before any byte is read; the minimum of seven is a header and F7 without
    // data.
    if (data == nullptr || size < headerSize + 1 || data[0] != 0xf0 || data[1] != 0x7f || data[3] != 0x02
        || data[size - 1] != 0xf7)
        return {};

    for (int i = 1; i < size - 1; ++i)
        if (data[i] >= 0x80)
            return {};

    MidiShowControlMessage msc;
    msc.deviceId = data[2];
    msc.commandFormat = data[4];
    msc.command = data[5];

    if (! msc.isGo())
        return msc;

    // Cue number, list and path, each ended by 00 or by the end of the data;
    // anything after the path is not looked at.
    const auto* p = data + headerSize;
    const auto* end = data + size - 1;
    juce::String* fields[] = { &msc.qNumber, &msc.qList, &msc.qPath };

    // Data 31 2E 35 00 00 32 gives qNumber "1.5", an empty qList and qPath "2".
    for (int field = 0; field < 3 && p < end; ++field)
    {
        const auto* fieldEnd = std::find (p, end, (juce::uint8) 0);

        if (! isCueNumberText (p, fieldEnd))
            return {};

        *fields[field] = juce::String (juce::CharPointer_UTF8 ((const char*) p),
                                       juce::CharPointer_UTF8 ((const char*) fieldEnd));
        // Steps over the 00, but stays at end when none was found, so p never passes the F7.
        p = fieldEnd == end ? end : fieldEnd + 1;
    }

    return msc;
}

bool MidiShowControlMessage::operator== (const MidiShowControlMessage& other) const
{
    return deviceId == other.deviceId && commandFormat == other.commandFormat && command == other.command
           && qNumber == other.qNumber && qList == other.qList && qPath == other.qPath;
}
