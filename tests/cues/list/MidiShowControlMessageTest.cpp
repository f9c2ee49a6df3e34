/*
 * Checks how byte sequences become show control messages and which receivers such a message is
 * for. Tables of whole messages, from F0 to F7, go through the parser; accepted ones are compared
 * field by field, and faulty ones must give an empty optional. The addressing test skips the
 * parser and sets the device id directly.
 */
#include "cues/list/MidiShowControlMessage.h"
#include <gtest/gtest.h>
#include <vector>

namespace
{
// An empty vector arrives as length 0, and its data pointer may be null, so the parser has to
// check the length before it reads.
std::optional<MidiShowControlMessage> parseBytes (const std::vector<juce::uint8>& bytes)
{
    return MidiShowControlMessage::parse (bytes.data(), (int) bytes.size());
}
} // namespace

TEST (MidiShowControlMessage, AGoGivesItsCueNumberListAndPath)
{
    struct Case
    {
        const char* what;
        std::vector<juce::uint8> bytes;
        int deviceId;
        const char *number, *list, *path;
    };

    // After F0 7F come the device id, 02, the command format, the command and then the data, where
    // 00 separates the fields. In the second row, 05 gives device 5, and "12.5" 00 "3" 00 "7"
    // splits into number, list and path. A leading 00 leaves the number empty but still lets a
    // list follow.
    const Case cases[] = {
        { "number and list", { 0xf0, 0x7f, 0x01, 0x02, 0x01, 0x01, '1', 0x00, '2', 0xf7 }, 1, "1", "2", "" },
        { "number, list and path",
          { 0xf0, 0x7f, 0x05, 0x02, 0x01, 0x01, '1', '2', '.', '5', 0x00, '3', 0x00, '7', 0xf7 }, 5, "12.5", "3", "7" },
        { "number alone", { 0xf0, 0x7f, 0x7f, 0x02, 0x10, 0x01, '4', '2', 0xf7 }, 127, "42", "", "" },
        { "number ended by 00", { 0xf0, 0x7f, 0x01, 0x02, 0x01, 0x01, '1', 0x00, 0xf7 }, 1, "1", "", "" },
        { "no data: the next cue", { 0xf0, 0x7f, 0x01, 0x02, 0x01, 0x01, 0xf7 }, 1, "", "", "" },
        { "empty number with a list", { 0xf0, 0x7f, 0x01, 0x02, 0x01, 0x01, 0x00, '2', 0xf7 }, 1, "", "2", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto msc = parseBytes (c.bytes);
        // Must be an ASSERT: the lines below dereference the optional, which is undefined when it
        // is empty.
        ASSERT_TRUE (msc.has_value());
        EXPECT_TRUE (msc->isGo());
        EXPECT_EQ (msc->deviceId, c.deviceId);
        EXPECT_EQ (msc->qNumber, juce::String (c.number));
        EXPECT_EQ (msc->qList, juce::String (c.list));
        EXPECT_EQ (msc->qPath, juce::String (c.path));
    }

    // Other commands keep their header and no cue fields.
    const auto stop = parseBytes ({ 0xf0, 0x7f, 0x03, 0x02, 0x01, 0x02, '1', 0xf7 });
    ASSERT_TRUE (stop.has_value());
    EXPECT_FALSE (stop->isGo());
    EXPECT_EQ (stop->deviceId, 3);
    EXPECT_EQ (stop->commandFormat, 1);
    EXPECT_EQ (stop->command, 2);
    // The bytes do hold a '1' after the command, so the number is empty because of command 2, not
    // for lack of data.
    EXPECT_TRUE (stop->qNumber.isEmpty());

    // From a MIDI message as the MIDI input delivers it.
    const juce::uint8 raw[] = { 0xf0, 0x7f, 0x01, 0x02, 0x01, 0x01, '9', 0xf7 };
    const auto fromMessage = MidiShowControlMessage::parse (juce::MidiMessage (raw, (int) sizeof (raw)));
    ASSERT_TRUE (fromMessage.has_value());
    EXPECT_EQ (fromMessage->qNumber, "9");
}

TEST (MidiShowControlMessage, MalformedMessagesAreRefused)
{
    struct Case
    {
        const char* what;
        std::vector<juce::uint8> bytes;
    };

    // 0x80 and 0x90 have the top bit set, which no MIDI data byte may have.
    const Case cases[] = {
        { "empty", {} },
        { "cut short after the sub-id", { 0xf0, 0x7f, 0x01, 0x02 } },
        { "cut short before the command", { 0xf0, 0x7f, 0x01, 0x02, 0x01, 0xf7 } },
        { "no closing F7", { 0xf0, 0x7f, 0x01, 0x02, 0x01, 0x01, '1', 0x00 } },
        { "a status byte inside", { 0xf0, 0x7f, 0x01, 0x02, 0x01, 0x01, '1', 0x90, 0xf7 } },
        { "a device id of 0x80", { 0xf0, 0x7f, 0x80, 0x02, 0x01, 0x01, '1', 0xf7 } },
        { "a letter in the cue number", { 0xf0, 0x7f, 0x01, 0x02, 0x01, 0x01, '1', 'A', 0xf7 } },
        { "a letter in the list number", { 0xf0, 0x7f, 0x01, 0x02, 0x01, 0x01, '1', 0x00, 'x', 0xf7 } },
        { "a space in the path", { 0xf0, 0x7f, 0x01, 0x02, 0x01, 0x01, '1', 0x00, '2', 0x00, ' ', 0xf7 } },
        { "not real-time universal", { 0xf0, 0x7e, 0x01, 0x02, 0x01, 0x01, '1', 0xf7 } },
        { "not show control", { 0xf0, 0x7f, 0x01, 0x06, 0x01, 0x01, '1', 0xf7 } },
        { "not system exclusive", { 0x90, 0x40, 0x7f } },
    };

    for (const auto& c : cases)
        EXPECT_FALSE (parseBytes (c.bytes).has_value()) << c.what;

    // A vector cannot pair a null pointer with a length of 8, so this case bypasses the helper.
    EXPECT_FALSE (MidiShowControlMessage::parse (nullptr, 8).has_value());
}

TEST (MidiShowControlMessage, AReceiverAnswersItsOwnIdAndTheAllCallId)
{
    struct Case
    {
        int senderId, receiverId;
        bool answers;
    };

    // 127 (0x7f) matches from either side, as sender or receiver; 0 is an ordinary id.
    const Case cases[] = { { 1, 1, true }, { 1, 127, true }, { 1, 5, false }, { 127, 5, true }, { 0, 0, true } };

    for (const auto& c : cases)
    {
        MidiShowControlMessage msc;
        msc.deviceId = c.senderId;
        EXPECT_EQ (msc.isAddressedTo (c.receiverId), c.answers) << c.senderId << " to " << c.receiverId;
    }
}
