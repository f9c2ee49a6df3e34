/*
 * Checks the MIDI output node against a fake port system that records what each port was sent and
 * when. Messages take two ways to a port: sendMessageNow sends at once, while processBlock leaves
 * each event to a sender thread that waits until the event's sample position is due, so tests call
 * waitForSent before they read. Index -1 means no port is chosen, and -2 that the chosen one is
 * not available. Both ways must share the port without overlapping, even while it is being
 * changed.
 */
#include "support/TestMidiPortSystem.h"
#include "engine/midi/MidiOutputDevice.h"
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace
{
juce::MidiMessage midiOutputDeviceNote (int number) { return juce::MidiMessage::noteOn (1, number, (juce::uint8) 100); }

struct OpenCase
{
    const char* what;
    int index;
    const char* label;
    // Differs from index when opening fails: both 2 (listed but broken) and 7 (not there) end up
    // as -2.
    int expectedIndex;
    // A listed port keeps its name even if it cannot be opened, so index 2 gives "Broken" while
    // index 7 gives "No Device".
    const char* expectedHardwareName;
    bool expectedOpen;
    const char* expectedLabel;
};
} // namespace

TEST (MidiOutputDevice, OpensItsPortByIndex)
{
    const OpenCase cases[] = {
        { "no port", -1, "", -1, "No Device", false, "" },
        { "stored port missing", -2, "Keys", -2, "No Device", false, "Keys" },
        { "port opens, empty label takes its name", 1, "", 1, "Synth B", true, "Synth B" },
        { "port opens, label kept", 0, "Lights", 0, "Synth A", true, "Lights" },
        { "port listed but cannot be opened", 2, "", -2, "Broken", false, "" },
        { "no such port", 7, "", -2, "No Device", false, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Built before the device and anew for each case, so that no open port is carried over
        // from the case before.
        TestMidiPortSystem ports ({}, { "Synth A", "Synth B", "Broken" });
        ports.setUnopenable ("Broken");

        MidiOutputDevice device (-1);
        // The label has to be set before the port opens, because opening fills in only an empty
        // label: "Lights" stays, while an empty one becomes "Synth B".
        device.setLabel (c.label);
        device.setHardwareIndex (c.index);

        EXPECT_EQ (device.getHardwareIndex(), c.expectedIndex);
        EXPECT_EQ (device.getHardwareName(), c.expectedHardwareName);
        EXPECT_EQ (device.hasPort(), c.expectedOpen);
        EXPECT_EQ (device.getLabel(), c.expectedLabel);
        EXPECT_EQ (device.getName(), c.expectedLabel);
        // The return value tells whether there was an open port to send to.
        EXPECT_EQ (device.sendMessageNow (midiOutputDeviceNote (60)), c.expectedOpen);
    }
}

TEST (MidiOutputDevice, IsAMidiNodeWithoutAudio)
{
    TestMidiPortSystem ports;
    MidiOutputDevice device (-1);
    device.setLabel ("Out");
    EXPECT_TRUE (device.acceptsMidi());
    EXPECT_TRUE (device.producesMidi());
    EXPECT_EQ (device.getTotalNumInputChannels(), 0);
    EXPECT_EQ (device.getTotalNumOutputChannels(), 0);
    EXPECT_FALSE (device.hasEditor());
    EXPECT_EQ (device.getNumPrograms(), 1);
    // The name of the single program is made from the label set above.
    EXPECT_EQ (device.getProgramName (0), "default Out");
}

TEST (MidiOutputDevice, ChangingThePortClosesTheOldOneAndSendsOnTheNew)
{
    TestMidiPortSystem ports ({}, { "A", "B" });
    // The constructor opens port 0 itself and, as the label is empty, takes the label "A" from it.
    // That is why the later change to "B" finds a label already there.
    MidiOutputDevice device (0);
    EXPECT_EQ (ports.getNumOpenOutputs (0), 1);

    device.setHardwareIndex (1);
    EXPECT_EQ (ports.getNumOpenOutputs (0), 0);
    EXPECT_EQ (ports.getNumOpenOutputs (1), 1);
    EXPECT_EQ (device.getHardwareName(), "B");
    EXPECT_EQ (device.getLabel(), "A"); // the label is the user's and stays

    device.sendMessageNow (midiOutputDeviceNote (61));
    EXPECT_EQ (ports.getNumSent (0), 0);
    EXPECT_EQ (ports.getNumSent (1), 1);

    device.setHardwareIndex (-1);
    EXPECT_EQ (ports.getNumOpenOutputs (1), 0);
    EXPECT_FALSE (device.hasPort());
    EXPECT_EQ (device.getHardwareName(), "No Device");
}

TEST (MidiOutputDevice, SendsEachEventOfABlockWhenItIsDueInTimeOrder)
{
    TestMidiPortSystem ports ({}, { "Out" });
    MidiOutputDevice device (0);
    device.prepareToPlay (48000.0, 512);

    // The block has to contain sample 4800; 9600 samples are 200 ms at 48000. It has no channels
    // because the node carries no audio.
    juce::AudioBuffer<float> audio (0, 9600);
    juce::MidiBuffer midi;
    midi.addEvent (midiOutputDeviceNote (1), 0);
    midi.addEvent (midiOutputDeviceNote (2), 64);   // due 1.333 ms after the block
    midi.addEvent (midiOutputDeviceNote (3), 64);   // same stamp: after note 2
    midi.addEvent (midiOutputDeviceNote (4), 4800); // due 100 ms after the block
    // Kept for the comparison below, since processBlock receives the buffer itself and could alter
    // it.
    const auto before = midi;

    // Taken before the call, so it cannot be later than the moment the device counts from, and the
    // lower limits below hold on any machine.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    device.processBlock (audio, midi);

    // The block's MIDI passes on unchanged to nodes after this one.
    ASSERT_EQ (midi.getNumEvents(), before.getNumEvents());
    auto it = before.cbegin();
    for (const auto event : midi)
    {
        EXPECT_EQ (event.samplePosition, (*it).samplePosition);
        EXPECT_EQ (event.getMessage().getNoteNumber(), (*it).getMessage().getNoteNumber());
        ++it;
    }

    ASSERT_TRUE (ports.waitForSent (0, 4));
    const auto sent = ports.getSent (0);
    ASSERT_EQ (sent.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (sent[(size_t) i].message.getNoteNumber(), i + 1);

    // Only lower limits are tested: a busy machine may send late, but the device must never send
    // early. Sample 64 gives 64 * 1000 / 48000, about 1.333 ms.
    EXPECT_GE (sent[1].timeMs, start + 64 * 1000.0 / 48000.0);
    EXPECT_GE (sent[3].timeMs, start + 100.0);
    EXPECT_LT (sent[0].timeMs, sent[3].timeMs);
}

TEST (MidiOutputDevice, AnEarlierEventOfALaterBlockOvertakesALaterOne)
{
    TestMidiPortSystem ports ({}, { "Out" });
    MidiOutputDevice device (0);
    device.prepareToPlay (1000.0, 512); // one sample per millisecond

    juce::AudioBuffer<float> audio (0, 512);
    juce::MidiBuffer first, second;
    first.addEvent (midiOutputDeviceNote (1), 200);  // due in 200 ms
    second.addEvent (midiOutputDeviceNote (2), 0);   // due at once

    // The blocks are handed over in the opposite order of their due times, so the device has to
    // sort across blocks and cannot simply queue them.
    device.processBlock (audio, first);
    device.processBlock (audio, second);

    ASSERT_TRUE (ports.waitForSent (0, 2));
    const auto sent = ports.getSent (0);
    EXPECT_EQ (sent[0].message.getNoteNumber(), 2);
    EXPECT_EQ (sent[1].message.getNoteNumber(), 1);
}

TEST (MidiOutputDevice, WithoutAPortProcessingSendsNothing)
{
    TestMidiPortSystem ports ({}, { "Out" });
    MidiOutputDevice device (-2);
    juce::AudioBuffer<float> audio (0, 64);
    juce::MidiBuffer midi;
    midi.addEvent (midiOutputDeviceNote (1), 0);
    device.processBlock (audio, midi);
    // Without a port the event is still passed on to the nodes after this one.
    EXPECT_EQ (midi.getNumEvents(), 1);

    // Opening later does not send what arrived while closed.
    device.setHardwareIndex (0);
    juce::MidiBuffer next;
    next.addEvent (midiOutputDeviceNote (2), 0);
    device.processBlock (audio, next);
    ASSERT_TRUE (ports.waitForSent (0, 1));
    // The wait above ends with the first message, so a stale note 1 sent after it would go
    // unnoticed without this pause.
    juce::Thread::sleep (20);
    ASSERT_EQ (ports.getNumSent (0), 1);
    EXPECT_EQ (ports.getSent (0)[0].message.getNoteNumber(), 2);
}

TEST (MidiOutputDevice, SendsSystemExclusiveMessagesWhole)
{
    TestMidiPortSystem ports ({}, { "Out" });
    MidiOutputDevice device (0);
    juce::AudioBuffer<float> audio (0, 64);
    juce::MidiBuffer midi;
    // With its two framing bytes the message is 302 bytes long. The values stay below 128, as data
    // bytes inside a system exclusive message must.
    juce::uint8 payload[300];
    for (int i = 0; i < 300; ++i)
        payload[i] = (juce::uint8) (i % 128);
    const auto sysex = juce::MidiMessage::createSysExMessage (payload, 300);
    midi.addEvent (sysex, 0);
    device.processBlock (audio, midi);

    ASSERT_TRUE (ports.waitForSent (0, 1));
    const auto sent = ports.getSent (0)[0].message;
    // Asserted first, so that the comparison below cannot read past the end of a shorter message.
    ASSERT_EQ (sent.getRawDataSize(), sysex.getRawDataSize());
    EXPECT_EQ (memcmp (sent.getRawData(), sysex.getRawData(), (size_t) sysex.getRawDataSize()), 0);
}

// Thru from the MIDI thread, the sender thread and sends from the message
// thread all reach one port; the port must never see two sends at once,
// also while the message thread switches the port.
TEST (MidiOutputDevice, SerialisesSendsFromEveryThreadWhileThePortChanges)
{
    TestMidiPortSystem ports ({}, { "A", "B" });
    // Makes each send last a while; instant sends would hardly ever meet, and missing
    // serialisation would go unnoticed.
    ports.setSendDuration (20);
    MidiOutputDevice device (0);
    device.prepareToPlay (48000.0, 64);

    std::atomic<bool> stop { false };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (0, 64);
        juce::MidiBuffer midi;
        midi.addEvent (midiOutputDeviceNote (1), 0);
        midi.addEvent (midiOutputDeviceNote (2), 10);
        while (! stop)
        {
            // The same buffer can be offered again and again because processing leaves it
            // unchanged.
            device.processBlock (buffer, midi);
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }
    });
    std::thread midiThread ([&] {
        while (! stop)
        {
            device.sendMessageNow (midiOutputDeviceNote (3));
            std::this_thread::sleep_for (std::chrono::microseconds (30));
        }
    });

    for (int i = 0; i < 40; ++i)
    {
        device.sendMessageNow (midiOutputDeviceNote (4));
        // Switches at 5, 15, 25 and 35, going to port 1 at 5 and 25 and back to port 0 at 15 and
        // 35.
        if (i % 10 == 5)
            device.setHardwareIndex (i % 20 == 5 ? 1 : 0);
        juce::Thread::sleep (2);
    }

    stop = true;
    // Both threads use the device and the ports, so they have to end before the counts are read
    // and the objects go.
    audio.join();
    midiThread.join();

    EXPECT_FALSE (ports.hadOverlappingSends());
    // Both ports must have been used, or the overlap check would say nothing about sending across
    // a change.
    EXPECT_GT (ports.getNumSent (0), 0);
    EXPECT_GT (ports.getNumSent (1), 0);
}
