/*
 * Streams a range of an audio file through a ring buffer with one writer and one reader. Positions
 * are counted as an ever-growing stream index: fill advances written, read advances consumed, and
 * their difference is what the ring holds. The index is mapped to a ring slot by the capacity and
 * to a file sample by the range, the seek offset and the loop. Changing the range or seeking
 * resets both counters, so neither may run while another thread is in read.
 */
#include "cues/audio/AudioFileReadAhead.h"

namespace
{
constexpr int chunkSize = 4096;
}

AudioFileReadAhead::AudioFileReadAhead (std::unique_ptr<juce::AudioFormatReader> fileReader, int capacity)
    : reader (std::move (fileReader)),
      numChannels (juce::jmax (1, (int) reader->numChannels)),
      ring (numChannels, juce::jmax (chunkSize, capacity))
{
    ring.clear();
    setRange (0, reader->lengthInSamples, false);
}

AudioFileReadAhead::~AudioFileReadAhead() = default;

// Samples from the seek position to the end of the range, or -1 for a loop, which has no end.
juce::int64 AudioFileReadAhead::streamLength() const noexcept
{
    return rangeLooping ? -1 : rangeLength - streamOffset;
}

juce::int64 AudioFileReadAhead::fileSampleAt (juce::int64 streamIndex) const noexcept
{
    // With start 500, length 1000 and offset 200, stream index 900 maps to 500 + 1100 % 1000 =
    // file sample 600.
    if (rangeLooping)
        return rangeStart + (streamIndex + streamOffset) % rangeLength;
    return rangeStart + streamOffset + streamIndex;
}

void AudioFileReadAhead::setRange (juce::int64 start, juce::int64 end, bool looping)
{
    const juce::ScopedLock sl (readLock);
    // An end past the file is cut to the file's length, and an end before the start gives an empty
    // range.
    rangeStart = juce::jlimit ((juce::int64) 0, reader->lengthInSamples, start);
    rangeLength = juce::jmax ((juce::int64) 0, juce::jmin (end, reader->lengthInSamples) - rangeStart);
    // An empty range is not looped, as the loop arithmetic divides by its length.
    rangeLooping = looping && rangeLength > 0;
    streamOffset = 0;
    written.store (0, std::memory_order_release);
    consumed.store (0, std::memory_order_release);
}

void AudioFileReadAhead::seek (juce::int64 position)
{
    const juce::ScopedLock sl (readLock);
    // Held to the last sample of the range, so a seek past the end still leaves one sample to
    // play.
    const auto last = juce::jmax ((juce::int64) 0, rangeLength - 1);
    streamOffset = juce::jlimit ((juce::int64) 0, last, position - rangeStart);
    written.store (0, std::memory_order_release);
    consumed.store (0, std::memory_order_release);
}

bool AudioFileReadAhead::fill()
{
    const juce::ScopedLock sl (readLock);
    const int capacity = ring.getNumSamples();
    auto w = written.load (std::memory_order_relaxed);
    bool readSomething = false;

    for (;;)
    {
        const auto c = consumed.load (std::memory_order_acquire);
        // Unread samples must not be overwritten, so only the free part of the ring is filled.
        auto room = (juce::int64) capacity - (w - c);
        const auto length = streamLength();
        if (length >= 0)
            room = juce::jmin (room, length - w);
        if (room <= 0)
            break;

        // One contiguous piece: within a chunk, the ring and the loop.
        auto n = (int) juce::jmin (room, (juce::int64) chunkSize);
        // With capacity 65536 and w at 65000, 536 samples fit before the ring wraps; the next pass
        // starts at slot 0. A loop's end cuts the piece in the same way.
        const int ringIndex = (int) (w % capacity);
        n = juce::jmin (n, capacity - ringIndex);
        if (rangeLooping)
            n = (int) juce::jmin ((juce::int64) n, rangeLength - (w + streamOffset) % rangeLength);

        reader->read (&ring, ringIndex, n, fileSampleAt (w), true, true);
        w += n;
        // Published only after the samples are in the ring, so the reader does not see a count
        // that runs ahead of the data.
        written.store (w, std::memory_order_release);
        readSomething = true;
    }

    return readSomething;
}

void AudioFileReadAhead::read (juce::AudioBuffer<float>& dest, int startSample, int numSamples) noexcept
{
    const int capacity = ring.getNumSamples();
    const auto c = consumed.load (std::memory_order_relaxed);
    const auto w = written.load (std::memory_order_acquire);
    const int n = (int) juce::jlimit ((juce::int64) 0, (juce::int64) numSamples, w - c);
    const int destChannels = dest.getNumChannels();

    for (int ch = 0; ch < destChannels; ++ch)
    {
        if (ch >= numChannels)
        {
            dest.clear (ch, startSample, numSamples);
            continue;
        }

        // A read that crosses the ring's end is copied in two parts: 1000 samples from slot 65000
        // of 65536 are 536, then 464 from slot 0. Whatever the ring cannot supply becomes silence.
        const int ringIndex = (int) (c % capacity);
        const int first = juce::jmin (n, capacity - ringIndex);
        dest.copyFrom (ch, startSample, ring, ch, ringIndex, first);
        if (n > first)
            dest.copyFrom (ch, startSample + first, ring, ch, 0, n - first);
        if (n < numSamples)
            dest.clear (ch, startSample + n, numSamples - n);
    }

    // A short read at the end of the range is normal and is not counted as an underrun.
    if (n < numSamples && ! hasReachedEnd() && (streamLength() < 0 || c + n < streamLength()))
        underruns.fetch_add (1, std::memory_order_relaxed);

    // Released only after copying, since fill may reuse these slots as soon as it sees the new
    // count.
    consumed.store (c + n, std::memory_order_release);
}

void AudioFileReadAhead::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    read (*info.buffer, info.startSample, info.numSamples);
}

juce::int64 AudioFileReadAhead::getFilePosition() const noexcept
{
    return fileSampleAt (consumed.load (std::memory_order_acquire));
}

bool AudioFileReadAhead::hasReachedEnd() const noexcept
{
    const auto length = streamLength();
    return length >= 0 && consumed.load (std::memory_order_acquire) >= length;
}
