/*
 * Checks the queue that carries MIDI messages from one thread to another. Neither end waits: push
 * returns false when the queue is full and pop returns false when it is empty, so the threaded
 * tests yield and try again. Messages are numbered through their data bytes, which makes a lost,
 * doubled or swapped one show up as a wrong number.
 */
#include "engine/midi/MidiMessageFifo.h"
#include <gtest/gtest.h>
#include <thread>

TEST (MidiMessageFifo, EmptyQueueHasNothingToPop)
{
    MidiMessageFifo fifo;
    EXPECT_EQ (fifo.getNumReady(), 0);
    auto untouched = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);
    // A failed pop must leave its argument alone, so the note put in above is still there
    // afterwards.
    EXPECT_FALSE (fifo.pop (untouched));
    EXPECT_TRUE (untouched.isNoteOn());
}

TEST (MidiMessageFifo, HoldsAtMost1023AndDropsTheRestInOrder)
{
    MidiMessageFifo fifo;
    // Spreads i over channel, number and value so that each message can be told from the others:
    // 300 becomes channel 13, controller 44, value 2.
    for (int i = 0; i < 1023; ++i)
        EXPECT_TRUE (fifo.push (juce::MidiMessage::controllerEvent (1 + i % 16, i % 128, (i / 128) % 128)));
    EXPECT_EQ (fifo.getNumReady(), 1023);
    // The refused message is the new one. Nothing stored is overwritten, so reading back below
    // still starts at 0.
    EXPECT_FALSE (fifo.push (juce::MidiMessage::noteOn (1, 1, (juce::uint8) 1)));
    EXPECT_EQ (fifo.getNumReady(), 1023);

    juce::MidiMessage out;
    for (int i = 0; i < 1023; ++i)
    {
        ASSERT_TRUE (fifo.pop (out));
        EXPECT_EQ (out.getChannel(), 1 + i % 16);
        EXPECT_EQ (out.getControllerNumber(), i % 128);
        EXPECT_EQ (out.getControllerValue(), (i / 128) % 128);
    }
    EXPECT_EQ (fifo.getNumReady(), 0);
    EXPECT_FALSE (fifo.pop (out));

    // The ring wraps round cleanly after being drained.
    for (int round = 0; round < 3; ++round)
    {
        // A round of 700 fits at once, but three rounds add up to 2100, more than the queue holds,
        // so the positions have to pass the end of the ring.
        for (int i = 0; i < 700; ++i)
            ASSERT_TRUE (fifo.push (juce::MidiMessage::noteOn (1, i % 128, (juce::uint8) 1)));
        for (int i = 0; i < 700; ++i)
        {
            ASSERT_TRUE (fifo.pop (out));
            EXPECT_EQ (out.getNoteNumber(), i % 128);
        }
    }
}

TEST (MidiMessageFifo, KeepsSystemExclusiveMessagesWhole)
{
    MidiMessageFifo fifo;
    const juce::uint8 data[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };
    fifo.push (juce::MidiMessage::createSysExMessage (data, (int) sizeof (data)));
    juce::MidiMessage out;
    ASSERT_TRUE (fifo.pop (out));
    ASSERT_TRUE (out.isSysEx());
    // JUCE leaves the two framing bytes out of this size, so it equals the 12 bytes put in.
    ASSERT_EQ (out.getSysExDataSize(), (int) sizeof (data));
    EXPECT_EQ (0, std::memcmp (out.getSysExData(), data, sizeof (data)));
}

// One producer thread, one consumer thread: every message arrives once, in order.
TEST (MidiMessageFifo, HandsMessagesAcrossThreadsInOrder)
{
    MidiMessageFifo fifo;
    constexpr int total = 200000;

    std::thread producer ([&] {
        // Only a successful push moves i on, so a full queue makes the same number be tried again
        // and none is skipped.
        for (int i = 0; i < total;)
            if (fifo.push (juce::MidiMessage::controllerEvent (1, (i >> 7) % 128, i % 128)))
                ++i;
            else
                std::this_thread::yield();
    });

    int received = 0;
    bool inOrder = true;
    juce::MidiMessage out;
    while (received < total)
    {
        if (fifo.pop (out))
        {
            // Undoes the producer's split: 300 was sent as number 2 and value 44, and 2 * 128 + 44
            // is 300 again. Two data bytes reach only to 16383, so the expected number wraps there
            // too.
            const int value = out.getControllerNumber() * 128 + out.getControllerValue();
            // A mismatch is remembered, not asserted, so the loop still drains the queue and the
            // producer can finish and be joined.
            inOrder = inOrder && value == received % (128 * 128);
            ++received;
        }
        else
        {
            std::this_thread::yield();
        }
    }
    producer.join();
    EXPECT_TRUE (inOrder);
    EXPECT_EQ (received, total);
    EXPECT_EQ (fifo.getNumReady(), 0);
}

// Two producers (message thread and cue timer feeding one graph node) push
// at once; the consumer gets every message of each producer, each in order.
TEST (MidiMessageFifo, TwoProducersLoseNothing)
{
    MidiMessageFifo fifo;
    constexpr int perProducer = 50000;

    auto produce = [&] (int channel) {
        for (int i = 0; i < perProducer;)
            if (fifo.push (juce::MidiMessage::controllerEvent (channel, (i >> 7) % 128, i % 128)))
                ++i;
            else
                std::this_thread::yield();
    };
    std::thread a (produce, 1), b (produce, 2);

    // Indexed by channel, which names the producer; slot 0 stays unused.
    int next[3] = { 0, 0, 0 };
    bool inOrder = true;
    juce::MidiMessage out;
    while (next[1] + next[2] < 2 * perProducer)
    {
        if (! fifo.pop (out))
        {
            std::this_thread::yield();
            continue;
        }
        const int channel = out.getChannel();
        ASSERT_TRUE (channel == 1 || channel == 2);
        const int value = out.getControllerNumber() * 128 + out.getControllerValue();
        // Order is checked for each channel alone, because the two producers may interleave in any
        // way.
        inOrder = inOrder && value == next[channel] % (128 * 128);
        ++next[channel];
    }
    a.join();
    b.join();
    EXPECT_TRUE (inOrder);
    EXPECT_EQ (next[1], perProducer);
    EXPECT_EQ (next[2], perProducer);
}
