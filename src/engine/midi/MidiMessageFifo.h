#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <mutex>

/** A fixed ring of 1024 preallocated MIDI messages that hands messages from
    producing threads to one consuming thread.  At most 1023 messages wait;
    a push into a full queue drops the message.

    The consumer side takes no lock and allocates nothing for messages of up
    to 8 bytes, so a rendering thread can drain a queue in every block.  The
    producers (the MIDI input thread, the message thread, the cue timer) are
    never real-time threads; a small producer-side lock lets two of them push
    into one queue safely. */
class MidiMessageFifo
{
public:
    static constexpr int capacity = 1024;

    MidiMessageFifo();

    /** Producer side: copies the message into the next free slot, or drops it
        when 1023 messages are already waiting.  Returns false when dropped. */
    bool push (const juce::MidiMessage& message);

    /** Consumer side: copies the oldest message into out.  Returns false (and
        leaves out as it was) when the queue is empty. */
    bool pop (juce::MidiMessage& out);

    /** The number of messages ready to pop. */
    int getNumReady() const noexcept { return fifo.getNumReady(); }

    /** Consumer side: drops every waiting message. */
    void clear();

private:
    juce::AbstractFifo fifo { capacity };
    juce::Array<juce::MidiMessage> slots;
    std::mutex producerLock;

    JUCE_DECLARE_NON_COPYABLE (MidiMessageFifo)
};
