/*
 * Checks a byte ring that carries timed MIDI messages from one pushing side to one popping side.
 * Three tests cover wrap-round in order, refusal and counting when a record does not fit, and
 * hand-over between two running threads. Each popped event is compared by time, length and bytes,
 * so a torn or misplaced record shows up.
 */
#include "engine/midi/MidiDeviceEventQueue.h"
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{
std::vector<juce::uint8> bytesOf (const MidiDeviceEventQueue::Event& event)
{
    return { event.data, event.data + event.numBytes };
}
} // namespace

TEST (MidiDeviceEventQueue, KeepsOrderTimesAndWholeMessagesAcrossTheRingsEnd)
{
    // A small ring, so records (and a long system exclusive message) wrap round its end.
    MidiDeviceEventQueue queue (100);
    // The middle bytes count 1 to 38, all below 0x80, so they are valid system exclusive data and
    // a shifted copy differs from the original.
    std::vector<juce::uint8> sysex (40);
    for (size_t i = 0; i < sysex.size(); ++i)
        sysex[i] = (juce::uint8) (i == 0 ? 0xf0 : i + 1 == sysex.size() ? 0xf7 : i);
    const juce::uint8 note[] = { 0x90, 60, 100 };

    MidiDeviceEventQueue::Event event;
    // Each round moves at least 43 bytes through a ring of 100, so the write position passes the
    // end several times.
    for (int round = 0; round < 20; ++round)
    {
        ASSERT_TRUE (queue.push (round, note, 3));
        ASSERT_TRUE (queue.push (round + 0.5, sysex.data(), (int) sysex.size()));

        ASSERT_TRUE (queue.pop (event));
        EXPECT_EQ (event.timeMs, round);
        EXPECT_EQ (bytesOf (event), std::vector<juce::uint8> (note, note + 3));
        ASSERT_TRUE (queue.pop (event));
        EXPECT_EQ (event.timeMs, round + 0.5);
        EXPECT_EQ (bytesOf (event), sysex);
        EXPECT_FALSE (queue.pop (event));
    }
    EXPECT_EQ (queue.getNumDropped(), 0);
}

TEST (MidiDeviceEventQueue, DropsWhatDoesNotFitAndCountsIt)
{
    MidiDeviceEventQueue queue (64);
    const juce::uint8 note[] = { 0x90, 60, 100 };
    int accepted = 0;
    // The loop stops at the first refused push, which is the one drop expected below.
    while (queue.push (accepted, note, 3))
        ++accepted;

    EXPECT_GT (accepted, 0);
    EXPECT_EQ (queue.getNumDropped(), 1);

    std::vector<juce::uint8> tooLong (200, 0x01);
    // 200 bytes can never fit a ring of 64, however empty.
    EXPECT_FALSE (queue.push (0, tooLong.data(), (int) tooLong.size()));
    EXPECT_EQ (queue.getNumDropped(), 2);

    // What was accepted is intact; after clear() the whole ring is free again.
    MidiDeviceEventQueue::Event event;
    ASSERT_TRUE (queue.pop (event));
    EXPECT_EQ (event.timeMs, 0);
    queue.clear();
    EXPECT_TRUE (queue.isEmpty());
    EXPECT_TRUE (queue.push (1, note, 3));
}

TEST (MidiDeviceEventQueue, HandsOverEveryMessageBetweenTwoThreads)
{
    MidiDeviceEventQueue queue (256);
    constexpr int count = 20000;

    std::thread producer ([&] {
        for (int i = 0; i < count; ++i)
        {
            // Time, length and second byte all follow from i: message 130 has length 1 + 130 % 3 =
            // 2 and second byte 2.
            const juce::uint8 message[] = { 0xb0, (juce::uint8) (i % 128), (juce::uint8) ((i / 128) % 128) };
            while (! queue.push (i, message, 1 + i % 3))
                std::this_thread::yield();
        }
    });

    int received = 0, wrong = 0;
    MidiDeviceEventQueue::Event event;
    while (received < count)
    {
        if (! queue.pop (event))
        {
            std::this_thread::yield();
            continue;
        }
        if (event.timeMs != received || event.numBytes != 1 + received % 3
            || (event.numBytes > 1 && event.data[1] != received % 128))
            ++wrong;
        ++received;
    }
    // The thread uses the queue by reference, so it must end before the queue is destroyed.
    producer.join();
    EXPECT_EQ (wrong, 0);
}
