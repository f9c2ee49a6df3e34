// Malformed MIDI arriving at an input: messages with a data byte of 0x80 or
// more, and messages cut short, never reach the graph, the thru output or
// the listeners.  Random bytes go through the same byte parser as the ALSA
// input's into a chain that hosts the VST3 test synth.
//
// tests/CMakeLists.txt runs the random-bytes case a second time under
// valgrind: a controller number of 128 or more makes JUCE's VST3 host read
// past its controller table.
#include "support/TestMidiPortSystem.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/hosting/PluginFormatList.h"
#include "engine/midi/MidiInputDevice.h"
#include "engine/processors/VrProcessorBaseMidiProperties.h"
#include "plugins/TestPlugins.h"
#include <gtest/gtest.h>
#include <vector>

namespace
{
constexpr double midiInputMalformedRate = 48000.0;
constexpr int midiInputMalformedBlockSize = 256;

std::string hexOf (const juce::uint8* data, int numBytes)
{
    return juce::String::toHexString (data, numBytes).toStdString();
}

/** Whether the bytes are one whole MIDI message as the MIDI standard gives
    them: a status byte, then exactly as many bytes below 0x80 as that status
    takes; a system-exclusive message from 0xF0 to 0xF7 with only bytes below
    0x80 between. */
::testing::AssertionResult isWellFormed (const juce::uint8* data, int numBytes)
{
    const auto bad = [&] { return ::testing::AssertionFailure() << hexOf (data, numBytes); };

    if (numBytes < 1 || data[0] < 0x80 || data[0] == 0xf7)
        return bad();

    int dataEnd = numBytes;
    if (data[0] == 0xf0)
    {
        if (numBytes < 2 || data[numBytes - 1] != 0xf7)
            return bad();
        --dataEnd;
    }
    else
    {
        const int kind = data[0] & 0xf0;
        const int length = kind == 0xc0 || kind == 0xd0 ? 2
                           : kind < 0xf0               ? 3
                           : data[0] == 0xf2           ? 3
                           : data[0] == 0xf1 || data[0] == 0xf3 ? 2
                                                       : 1;
        if (numBytes != length)
            return bad();
    }

    for (int i = 1; i < dataEnd; ++i)
        if (data[i] >= 0x80)
            return bad();

    return ::testing::AssertionSuccess() << hexOf (data, numBytes);
}

::testing::AssertionResult isWellFormed (const juce::MidiMessage& message)
{
    return isWellFormed (message.getRawData(), message.getRawDataSize());
}

struct CollectingListener : public MidiListener
{
    void handleMidiMessage (MidiInputDevice*, const juce::MidiMessage& message) override { heard.push_back (message); }
    std::vector<juce::MidiMessage> heard;
};

/** One input port feeding an input device, whose thru output is an output
    device on a port of its own, with a listener. */
struct InputRig
{
    InputRig()
    {
        input.prepareToPlay (midiInputMalformedRate, midiInputMalformedBlockSize);
        output.setDeviceId (64);
        input.setThruDevice (&output, false);
        input.addMidiListener (&listener);
    }

    ~InputRig() { input.removeMidiListener (&listener); }

    /** What the input gives the graph in one block. */
    juce::MidiBuffer renderBlock()
    {
        juce::AudioBuffer<float> audio (2, midiInputMalformedBlockSize);
        juce::MidiBuffer midi;
        input.processBlock (audio, midi);
        return midi;
    }

    TestMidiPortSystem ports { { "Keys" }, { "Synth" } };
    MidiInputDevice input { 0 };
    MidiOutputDevice output { 0 };
    CollectingListener listener;
};
} // namespace

TEST (MidiInputMalformed, OnlyWholeWellFormedMessagesReachGraphThruAndListeners)
{
    struct Case
    {
        std::vector<juce::uint8> bytes;
        bool passes;
    };
    const std::vector<Case> cases {
        { { 0x90, 0x3c, 0x64 }, true },             // note on
        { { 0xb5, 0x07, 0x7f }, true },             // controller
        { { 0xc0, 0x05 }, true },                   // program change
        { { 0xf0, 0x7e, 0x7f, 0x09, 0x01, 0xf7 }, true }, // system exclusive
        { { 0xf0, 0xf7 }, true },                   // empty system exclusive
        { { 0xf2, 0x01, 0x02 }, true },             // song position
        { { 0xf8 }, true },                         // clock
        { { 0xff }, true },                         // reset
        { { 0xbf, 0x80, 0x00 }, false },            // controller number 128
        { { 0x90, 0x3c, 0xf7 }, false },            // velocity 0xF7
        { { 0xe0, 0x00, 0xff }, false },            // pitch bend 0xFF
        { { 0xc0, 0x85 }, false },                  // program 0x85
        { { 0xf2, 0x01, 0x90 }, false },            // song position 0x90
        { { 0x90, 0x3c }, false },                  // note on cut short
        { { 0xb0 }, false },                        // controller cut short
        { { 0xf2, 0x01 }, false },                  // song position cut short
        { { 0x90, 0x3c, 0x64, 0x10 }, false },      // one byte too many
        { { 0xf0, 0x01, 0x02 }, false },            // system exclusive without its end
        { { 0xf0, 0x01, 0x90, 0x3c, 0xf7 }, false }, // status byte inside system exclusive
        { { 0xf7 }, false },                        // end of exclusive alone
        { { 0x3c, 0x40 }, false },                  // no status byte
    };

    for (const auto& c : cases)
    {
        InputRig rig;
        const juce::MidiMessage message (c.bytes.data(), (int) c.bytes.size());
        ASSERT_EQ (message.getRawDataSize(), (int) c.bytes.size());
        EXPECT_EQ (isWellFormed (message), c.passes) << "the test's own check: " << hexOf (c.bytes.data(), (int) c.bytes.size());

        rig.ports.inject (0, message);
        const auto block = rig.renderBlock();
        const int expected = c.passes ? 1 : 0;
        EXPECT_EQ (block.getNumEvents(), expected) << hexOf (c.bytes.data(), (int) c.bytes.size());
        EXPECT_EQ (rig.ports.getNumSent (0), expected) << hexOf (c.bytes.data(), (int) c.bytes.size());
        EXPECT_EQ ((int) rig.listener.heard.size(), expected) << hexOf (c.bytes.data(), (int) c.bytes.size());

        for (const auto event : block)
            EXPECT_EQ (hexOf (event.data, event.numBytes), hexOf (c.bytes.data(), (int) c.bytes.size()));
    }
}

// Random bytes cut into random pieces (as ALSA hands them over, one event at
// a time) through the input's byte parser, block after block into a chain
// that hosts the VST3 test synth.  The chain's MIDI thru gives back exactly
// what its plug-in received; thru output and listener are checked as well.
TEST (MidiInputMalformed, RandomBytesGiveTheHostedSynthOnlyWellFormedMidi)
{
    InputRig rig;

    juce::AudioPluginFormatManager formats;
    PluginFormatList::addFormatsTo (formats);
    juce::String error;
    auto plugin = TestPlugins::create (formats, PluginFormatList::vst3Index, "VelarionTestSynth", midiInputMalformedRate, midiInputMalformedBlockSize, error);
    ASSERT_NE (plugin, nullptr) << error;

    ProcessorChain chain (nullptr);
    chain.setProcessorId (500);
    chain.addPlugin (new PluginContainer (std::move (plugin), nullptr), -1);
    chain.prepareToPlay (midiInputMalformedRate, midiInputMalformedBlockSize);
    chain.getMidiProperties().midiThru = true;

    juce::Random random (1517);
    std::vector<juce::uint8> piece;
    int received = 0, producedByParser = 0;

    for (int block = 0; block < 1500; ++block)
    {
        for (int pieces = random.nextInt (4); --pieces >= 0;)
        {
            piece.resize ((size_t) 1 + (size_t) random.nextInt (24));
            for (auto& byte : piece)
            {
                // Mostly data bytes, as in real MIDI, with every status byte
                // (system exclusive starts and ends among them) now and then.
                const int roll = random.nextInt (100);
                byte = (juce::uint8) (roll < 60 ? random.nextInt (0x80)
                                      : roll < 66 ? 0xf0
                                      : roll < 72 ? 0xf7
                                                  : 0x80 + random.nextInt (0x80));
            }
            producedByParser += rig.ports.injectBytes (0, piece.data(), (int) piece.size());
        }

        auto midi = rig.renderBlock();
        juce::AudioBuffer<float> audio (2, midiInputMalformedBlockSize);
        audio.clear();
        chain.processBlock (audio, midi);

        for (const auto event : midi)
        {
            ASSERT_TRUE (isWellFormed (event.data, event.numBytes)) << "reached the plug-in in block " << block;
            ++received;
        }
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_LE (audio.getMagnitude (ch, 0, midiInputMalformedBlockSize), 0.5f);
    }

    for (const auto& sent : rig.ports.getSent (0))
        ASSERT_TRUE (isWellFormed (sent.message)) << "left the thru output";
    for (const auto& heard : rig.listener.heard)
        ASSERT_TRUE (isWellFormed (heard)) << "reached a listener";

    // The parser made plenty of messages, and the plug-in got many of them.
    EXPECT_GT (producedByParser, 3000);
    EXPECT_GT (received, 1000);
    EXPECT_EQ (rig.ports.getNumSent (0), (int) rig.listener.heard.size());
}
