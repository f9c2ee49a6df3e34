#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <optional>

/** One MIDI Show Control message, as cue lists obey it:

        F0 7F <device id> 02 <command format> <command> <data> F7

    For a GO (command 1) the data is the cue number, optionally followed by
    00 and the cue list number, optionally followed by 00 and the cue path;
    each is ASCII digits and decimal points (decoded as UTF-8 text).  An empty cue number means "the
    next cue".

    parse accepts only whole, well-formed messages: at least seven bytes,
    ending in F7, no byte of 0x80 or more between the two, and for a GO only
    digits and points in its fields.  Anything else (cut short, stray status
    bytes, bad digits) gives nothing, so a damaged message is ignored rather
    than obeyed half-read. */
class MidiShowControlMessage
{
public:
    static constexpr int goCommand = 1;
    /** The device id every receiver answers to, as a sender's id; as the
        receiver's own id, it answers every sender. */
    static constexpr int allCallId = 127;

    int deviceId = 0;
    int commandFormat = 0;
    int command = 0;
    juce::String qNumber, qList, qPath;

    /** The message, when it is a well-formed MIDI Show Control message. */
    static std::optional<MidiShowControlMessage> parse (const juce::uint8* data, int size);
    static std::optional<MidiShowControlMessage> parse (const juce::MidiMessage& message);

    bool isGo() const noexcept { return command == goCommand; }

    /** True when a receiver with the given Show Control id answers it:
        either id is the all-call id, or they are equal. */
    bool isAddressedTo (int receiverId) const noexcept
    {
        return deviceId == allCallId || receiverId == allCallId || deviceId == receiverId;
    }

    bool operator== (const MidiShowControlMessage& other) const;
};
