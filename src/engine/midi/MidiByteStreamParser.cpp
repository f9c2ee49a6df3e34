#include "engine/midi/MidiByteStreamParser.h"

namespace
{
constexpr juce::uint8 sysexStartByte = 0xf0, sysexEndByte = 0xf7;

bool isRealTimeByte (juce::uint8 byte) { return byte >= 0xf8; }
bool isStatusByte (juce::uint8 byte) { return byte >= 0x80; }

/** Bytes of a message that starts with this status (0: not a message). */
int messageLengthOf (juce::uint8 status)
{
    switch (status)
    {
        case 0xf1: case 0xf3: return 2;
        case 0xf2: return 3;
        case 0xf6: return 1;
        default: break;
    }
    if (status >= 0xf0)
        return 0; // F0 and F7 are handled apart; F4 and F5 are undefined
    const auto kind = status & 0xf0;
    return kind == 0xc0 || kind == 0xd0 ? 2 : 3;
}
} // namespace

MidiByteStreamParser::MidiByteStreamParser (int maxBytes) : maxSysexBytes (juce::jmax (2, maxBytes))
{
    sysex.reserve ((size_t) maxSysexBytes);
}

void MidiByteStreamParser::reset()
{
    messageLength = 0;
    expectedLength = 0;
    runningStatus = false;
    sysex.clear();
    inSysex = false;
    sysexTooLong = false;
}

void MidiByteStreamParser::push (const juce::uint8* data, int numBytes, double time, juce::MidiInputCallback& callback)
{
    for (int i = 0; i < numBytes; ++i)
    {
        const auto byte = data[i];

        if (isRealTimeByte (byte))
        {
            callback.handleIncomingMidiMessage (nullptr, juce::MidiMessage (byte, time));
            continue;
        }

        if (inSysex)
        {
            if (! isStatusByte (byte) || byte == sysexEndByte)
            {
                pushSysexByte (byte, time, callback);
                continue;
            }
            // Cut short by another status byte: the sysex is dropped, the
            // status byte starts what follows.
            sysex.clear();
            inSysex = false;
        }

        if (byte == sysexStartByte)
        {
            messageLength = 0;
            runningStatus = false;
            inSysex = true;
            sysexTooLong = false;
            sysex.clear();
            sysex.push_back (byte);
            continue;
        }

        if (isStatusByte (byte))
        {
            // A message in progress is dropped; F7 outside a sysex and the
            // undefined F4 and F5 end running status and start nothing.
            expectedLength = messageLengthOf (byte);
            runningStatus = false;
            messageLength = expectedLength > 0 ? 1 : 0;
            message[0] = byte;
        }
        else if (messageLength == 0 && runningStatus)
        {
            messageLength = 2;
            message[1] = byte;
        }
        else if (messageLength > 0)
        {
            message[messageLength++] = byte;
        }
        else
        {
            continue; // a stray data byte
        }

        if (messageLength > 0 && messageLength == expectedLength)
        {
            callback.handleIncomingMidiMessage (nullptr, juce::MidiMessage (message, expectedLength, time));
            // Channel messages leave their status for the next data bytes.
            runningStatus = message[0] < 0xf0;
            messageLength = 0;
        }
    }
}

void MidiByteStreamParser::pushSysexByte (juce::uint8 byte, double time, juce::MidiInputCallback& callback)
{
    if ((int) sysex.size() < maxSysexBytes)
        sysex.push_back (byte);
    else
        sysexTooLong = true;

    if (byte != sysexEndByte)
        return;

    if (! sysexTooLong)
        callback.handleIncomingMidiMessage (nullptr, juce::MidiMessage (sysex.data(), (int) sysex.size(), time));

    sysex.clear();
    inSysex = false;
    sysexTooLong = false;
}
