#pragma once

#include <juce_core/juce_core.h>
#include <atomic>

/** A preallocated, lock-free queue of time-stamped raw MIDI messages between
    one producing and one consuming thread (the MIDI thread and the audio
    thread of an input device; the audio thread and the sender thread of an
    output device).

    Messages are stored back to back in a byte ring, so system exclusive
    messages of any size up to the ring's capacity pass without allocation.
    A message that does not fit is dropped and counted. */
class MidiDeviceEventQueue
{
public:
    explicit MidiDeviceEventQueue (int capacityInBytes = 65536);

    struct Event
    {
        double timeMs = 0;                 // what the producer stamped
        const juce::uint8* data = nullptr; // valid until the next pop
        int numBytes = 0;
    };

    /** Producer side: appends the message, or drops it when the ring has no
        room for it.  Never blocks or allocates. */
    bool push (double timeMs, const juce::uint8* data, int numBytes) noexcept;

    /** Consumer side: takes the oldest message; false when empty.  Never
        blocks or allocates. */
    bool pop (Event& out) noexcept;

    /** Consumer side: drops every waiting message. */
    void clear() noexcept;

    bool isEmpty() const noexcept { return fifo.getNumReady() == 0; }

    /** How many messages the producer had to drop because the ring was full. */
    int getNumDropped() const noexcept { return numDropped.load(); }

private:
    struct Header
    {
        double timeMs;
        juce::int32 numBytes;
    };

    void write (const void* source, int numBytes, int& start1, int& size1, int& start2) noexcept;
    void read (void* dest, int numBytes) noexcept;

    juce::AbstractFifo fifo;
    juce::HeapBlock<juce::uint8> ring;
    juce::HeapBlock<juce::uint8> popped; // the consumer's copy of the last message
    std::atomic<int> numDropped { 0 };

    JUCE_DECLARE_NON_COPYABLE (MidiDeviceEventQueue)
};
