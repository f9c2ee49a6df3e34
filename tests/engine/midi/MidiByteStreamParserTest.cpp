// The byte parser of MIDI streams: which messages a stream of raw bytes
// gives, whole or fed in pieces, and that its running status and
// system-exclusive state carry over between pieces.
#include "engine/midi/MidiByteStreamParser.h"
#include <gtest/gtest.h>
#include <vector>

namespace
{
using ByteList = std::vector<juce::uint8>;

// Records what the parser delivers: each message as hex without spaces, so 90 3c 64 becomes
// "903c64", and its time at the same index of the second list.
struct ParsedMessages : public juce::MidiInputCallback
{
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override
    {
        // The bytes come from no MIDI device, so the parser must pass a null source.
        EXPECT_EQ (source, nullptr);
        messages.push_back (juce::String::toHexString (message.getRawData(), message.getRawDataSize(), 0));
        times.push_back (message.getTimeStamp());
    }

    std::vector<juce::String> messages;
    std::vector<double> times;
};

// An aggregate: rows that leave out the last value get the parser's default cap.
struct ParserCase
{
    const char* name;
    ByteList stream;
    std::vector<juce::String> expected; // each message's bytes in hex
    int maxSysexBytes = MidiByteStreamParser::defaultMaxSysexBytes;
};

// Length 16 gives F0, 14 data bytes and F7. The mask keeps data below 0x80 in long messages, where
// 128 wraps to 0, since a higher byte would be read as a status. The length must be at least 2.
ByteList sysexOfLength (int length) // F0, data, F7: that many bytes in all
{
    ByteList bytes (1, 0xf0);
    for (int i = 1; i < length - 1; ++i)
        bytes.push_back ((juce::uint8) (i & 0x7f));
    bytes.push_back (0xf7);
    return bytes;
}

juce::String hexOfBytes (const ByteList& bytes) { return juce::String::toHexString (bytes.data(), (int) bytes.size(), 0); }

ByteList joinedBytes (std::initializer_list<ByteList> parts)
{
    ByteList all;
    for (const auto& part : parts)
        all.insert (all.end(), part.begin(), part.end());
    return all;
}

const std::vector<ParserCase>& parserCases()
{
    // Expected messages stand in order of completion, so a real-time byte inside a note comes
    // before that note. The cap counts F0 and F7 too: 16 bytes pass a cap of 16, 17 do not. In the
    // last row, f4 discards the half-finished note and the running status, so 64 and 3e are
    // ignored until c0 starts anew.
    static const std::vector<ParserCase> cases {
        { "note on and off", { 0x90, 0x3c, 0x64, 0x80, 0x3c, 0x00 }, { "903c64", "803c00" } },
        { "running status", { 0x90, 0x3c, 0x64, 0x3e, 0x64, 0x40, 0x00 }, { "903c64", "903e64", "904000" } },
        { "running status of two-byte messages", { 0xc2, 0x05, 0x06, 0xd0, 0x40, 0x41 }, { "c205", "c206", "d040", "d041" } },
        { "controller and pitch bend", { 0xb1, 0x07, 0x64, 0xe0, 0x00, 0x40 }, { "b10764", "e00040" } },
        { "real-time bytes alone in the middle of a message",
          { 0x90, 0xf8, 0x3c, 0xfa, 0x64, 0xfe, 0x3e, 0xff, 0x64 },
          { "f8", "fa", "903c64", "fe", "ff", "903e64" } },
        { "real-time bytes keep running status", { 0x90, 0x3c, 0x64, 0xf8, 0x3e, 0x64 }, { "903c64", "f8", "903e64" } },
        { "system exclusive", { 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0xf7 }, { "f07e7f0601f7" } },
        { "real-time inside system exclusive", { 0xf0, 0x01, 0xf8, 0x02, 0xf7 }, { "f8", "f00102f7" } },
        { "system exclusive ends running status", { 0x90, 0x3c, 0x64, 0xf0, 0x01, 0xf7, 0x3e, 0x64, 0x80, 0x3e, 0x00 },
          { "903c64", "f001f7", "803e00" } },
        { "system exclusive at the cap", sysexOfLength (16), { hexOfBytes (sysexOfLength (16)) }, 16 },
        { "system exclusive over the cap is dropped", joinedBytes ({ sysexOfLength (17), { 0x90, 0x3c, 0x64 } }), { "903c64" }, 16 },
        { "system exclusive cut short by a status byte", { 0xf0, 0x01, 0x02, 0x90, 0x3c, 0x64 }, { "903c64" } },
        { "stray data bytes", { 0x3c, 0x64, 0x00, 0x90, 0x3c, 0x64 }, { "903c64" } },
        { "stray end of exclusive", { 0xf7, 0x3c, 0xb0, 0x07, 0x7f }, { "b0077f" } },
        { "truncated message followed by a new status", { 0x90, 0x3c, 0xb0, 0x07, 0x7f, 0xc0 }, { "b0077f" } },
        { "system common ends running status", { 0x90, 0x3c, 0x64, 0xf2, 0x10, 0x20, 0x3e, 0x64, 0xf6, 0xf1, 0x31, 0x00 },
          { "903c64", "f21020", "f6", "f131" } },
        { "undefined system common bytes", { 0x90, 0x3c, 0xf4, 0x64, 0xf5, 0x3e, 0xc0, 0x01 }, { "c001" } },
    };
    return cases;
}
} // namespace

TEST (MidiByteStreamParser, StreamsGiveTheirMessagesWholeAndInPieces)
{
    for (const auto& c : parserCases())
    {
        SCOPED_TRACE (c.name);

        // Each way of feeding gets its own parser, so nothing left over from the first can help
        // the second.
        MidiByteStreamParser whole (c.maxSysexBytes);
        ParsedMessages atOnce;
        whole.push (c.stream.data(), (int) c.stream.size(), 1.5, atOnce);
        EXPECT_EQ (atOnce.messages, c.expected);

        // The same bytes one at a time: the state carries over.
        MidiByteStreamParser pieces (c.maxSysexBytes);
        ParsedMessages oneByOne;
        for (const auto byte : c.stream)
            pieces.push (&byte, 1, 2.0, oneByOne);
        EXPECT_EQ (oneByOne.messages, c.expected);
    }
}

TEST (MidiByteStreamParser, MessagesCarryTheTimeOfThePieceThatCompletesThem)
{
    MidiByteStreamParser parser;
    ParsedMessages got;
    // The note begins in the first piece and ends in the second, so it carries 2.0; the system
    // exclusive begins in the second and ends in the third, so it carries 3.0.
    const ByteList first { 0x90, 0x3c }, second { 0x64, 0xf0, 0x01 }, third { 0x02, 0xf7 };
    parser.push (first.data(), (int) first.size(), 1.0, got);
    parser.push (second.data(), (int) second.size(), 2.0, got);
    parser.push (third.data(), (int) third.size(), 3.0, got);
    EXPECT_EQ (got.messages, (std::vector<juce::String> { "903c64", "f00102f7" }));
    EXPECT_EQ (got.times, (std::vector<double> { 2.0, 3.0 }));
}

TEST (MidiByteStreamParser, AnOverlongSysexLeavesTheParserReadyForTheNextOne)
{
    MidiByteStreamParser parser (8);
    ParsedMessages got;
    // With a cap of 8, the 200-byte message is dropped and the 8-byte one kept. The 9-byte one is
    // dropped as well but still cancels the 0x90 before it, so the final 3c 64 belong to no
    // message.
    const auto stream = joinedBytes ({ sysexOfLength (200), sysexOfLength (8), { 0x90 }, sysexOfLength (9), { 0x3c, 0x64 } });
    parser.push (stream.data(), (int) stream.size(), 0.0, got);
    EXPECT_EQ (got.messages, (std::vector<juce::String> { hexOfBytes (sysexOfLength (8)) }));

    parser.reset();
    const ByteList runningAfterReset { 0x90, 0x3c, 0x64 }, dataOnly { 0x3e, 0x64 };
    parser.push (runningAfterReset.data(), 3, 0.0, got);
    parser.reset();
    parser.push (dataOnly.data(), 2, 0.0, got); // no running status after a reset
    // The two are the 8-byte system exclusive from before and the one note sent between the
    // resets.
    EXPECT_EQ (got.messages.size(), 2u);
}

TEST (MidiByteStreamParser, RandomBytesGiveOnlyWellFormedMessages)
{
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    juce::Random random (7);
    MidiByteStreamParser parser (64);
    // Judges each message by its form alone, as random input has no expected list. A failed ASSERT
    // leaves just this handler call, and that message is not counted.
    struct Checker : public juce::MidiInputCallback
    {
        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& m) override
        {
            const auto* d = m.getRawData();
            int n = m.getRawDataSize();
            ASSERT_GE (n, 1);
            ASSERT_GE (d[0], 0x80);
            ASSERT_NE (d[0], 0xf7);
            if (d[0] == 0xf0)
            {
                ASSERT_LE (n, 64);
                ASSERT_EQ (d[n - 1], 0xf7);
                // Leaves the closing F7 out of the loop below, which requires every byte after the
                // first to be a data byte.
                --n;
            }
            else if (d[0] < 0xf0 || d[0] == 0xf1 || d[0] == 0xf2 || d[0] == 0xf3)
            {
                // The mask removes the channel: 0xc5 becomes 0xc0, a two-byte message. F1 and F3
                // also have two bytes, and the rest of this branch, F2 included, has three.
                const int kind = d[0] & 0xf0;
                EXPECT_EQ (n, kind == 0xc0 || kind == 0xd0 || d[0] == 0xf1 || d[0] == 0xf3 ? 2 : 3);
            }
            else
            {
                // What remains, such as F6 and the real-time bytes, is a status byte without data.
                EXPECT_EQ (n, 1);
            }
            for (int i = 1; i < n; ++i)
                ASSERT_LT (d[i], 0x80);
            ++count;
        }
        int count = 0;
    } checker;

    juce::uint8 bytes[4096];
    for (int round = 0; round < 50; ++round)
    {
        // Mostly data bytes, as real streams are, with status bytes between.
        for (auto& byte : bytes)
            byte = (juce::uint8) (random.nextInt (4) == 0 ? 0x80 + random.nextInt (0x80) : random.nextInt (0x80));
        // The parser is not reset between rounds, so messages may also run across the border of
        // two buffers.
        parser.push (bytes, (int) sizeof (bytes), 0.0, checker);
    }
    // The handler's checks prove nothing if it is hardly called; out of 204800 bytes, more than
    // 1000 messages must arrive.
    EXPECT_GT (checker.count, 1000);
}
