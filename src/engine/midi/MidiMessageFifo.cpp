/*
 * Keeps the messages in an array and lets juce::AbstractFifo hand out slot indices; push and pop
 * each claim one slot and copy through it.
 */
#include "engine/midi/MidiMessageFifo.h"

MidiMessageFifo::MidiMessageFifo()
{
    slots.resize (capacity);
}

bool MidiMessageFifo::push (const juce::MidiMessage& message)
{
    std::lock_guard<std::mutex> lock (producerLock);
    // The scope advances the write position when it is destroyed, after the copy, so the consumer
    // never reads a half-written slot.
    const auto scope = fifo.write (1);
    if (scope.blockSize1 > 0)
        slots.getReference (scope.startIndex1) = message;
    else if (scope.blockSize2 > 0)
        slots.getReference (scope.startIndex2) = message;
    else
        return false;
    return true;
}

bool MidiMessageFifo::pop (juce::MidiMessage& out)
{
    const auto scope = fifo.read (1);
    if (scope.blockSize1 > 0)
        out = slots.getReference (scope.startIndex1);
    else if (scope.blockSize2 > 0)
        out = slots.getReference (scope.startIndex2);
    else
        return false;
    return true;
}

void MidiMessageFifo::clear()
{
    juce::MidiMessage discard;
    while (fifo.getNumReady() > 0)
        pop (discard);
}
