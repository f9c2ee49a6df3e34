/*
 * Passes timed byte blocks of varying length from one producer thread to one consumer thread
 * through a ring, without locks or allocation after construction. push() stores a header and its
 * data as one block; pop() reads them back in that order.
 */
#include "engine/midi/MidiDeviceEventQueue.h"

// juce::AbstractFifo keeps one byte unused, so at most capacity minus one bytes are held, and
// "popped" can take any stored event.
MidiDeviceEventQueue::MidiDeviceEventQueue (int capacityInBytes)
    : fifo (capacityInBytes), ring ((size_t) capacityInBytes, true), popped ((size_t) capacityInBytes, true)
{
}

bool MidiDeviceEventQueue::push (double timeMs, const juce::uint8* data, int numBytes) noexcept
{
    const auto total = (int) sizeof (Header) + numBytes;
    if (numBytes <= 0 || data == nullptr || fifo.getFreeSpace() < total)
    {
        if (numBytes > 0)
            numDropped.fetch_add (1);
        return false;
    }

    int start1, size1, start2, size2;
    fifo.prepareToWrite (total, start1, size1, start2, size2);
    jassert (size1 + size2 == total);

    const Header header { timeMs, (juce::int32) numBytes };
    write (&header, (int) sizeof (Header), start1, size1, start2);
    write (data, numBytes, start1, size1, start2);
    fifo.finishedWrite (total);
    return true;
}

// Copies into the prepared region, consuming it from its front.
void MidiDeviceEventQueue::write (const void* source, int numBytes, int& start1, int& size1, int& start2) noexcept
{
    // Example: 10 bytes with size1 at 4 put 4 at start1 and 6 at start2; the next call finds size1
    // at 0 and continues behind those 6.
    auto* bytes = static_cast<const juce::uint8*> (source);
    const auto first = juce::jmin (numBytes, size1);
    memcpy (ring + start1, bytes, (size_t) first);
    start1 += first;
    size1 -= first;

    if (first < numBytes)
    {
        memcpy (ring + start2, bytes + first, (size_t) (numBytes - first));
        start2 += numBytes - first;
    }
}

void MidiDeviceEventQueue::read (void* dest, int numBytes) noexcept
{
    int start1, size1, start2, size2;
    fifo.prepareToRead (numBytes, start1, size1, start2, size2);
    jassert (size1 + size2 == numBytes);
    auto* bytes = static_cast<juce::uint8*> (dest);
    memcpy (bytes, ring + start1, (size_t) size1);
    if (size2 > 0)
        memcpy (bytes + size1, ring + start2, (size_t) size2);
    fifo.finishedRead (numBytes);
}

bool MidiDeviceEventQueue::pop (Event& out) noexcept
{
    // The producer publishes a header and its data in one step, so a header
    // that is ready always has its data ready behind it.
    if (fifo.getNumReady() < (int) sizeof (Header))
        return false;

    Header header;
    read (&header, (int) sizeof (Header));
    read (popped.get(), header.numBytes);

    out.timeMs = header.timeMs;
    // Points into the shared buffer, so the data lasts only until the next pop() or clear().
    out.data = popped.get();
    out.numBytes = header.numBytes;
    return true;
}

// Empties by popping, so it belongs on the consumer's thread.
void MidiDeviceEventQueue::clear() noexcept
{
    Event discard;
    while (pop (discard))
    {
    }
}
