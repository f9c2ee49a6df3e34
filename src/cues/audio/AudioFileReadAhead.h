#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <atomic>
#include <memory>

/** Reads an audio file ahead of an audio-cue player, on the engine's
    streaming thread, so that the audio thread never touches the disk.

    The file is played as a stream of samples that starts at the in point.
    Without looping the stream ends at the end point; with looping it runs
    on for ever, going back to the in point at the end point without a gap.
    Stream sample k is therefore file sample start + k, or start + k mod
    (end - start) when looping.

    The hand-over is a single-producer, single-consumer ring: the streaming
    thread (fill) writes behind the consumer and publishes how far it has
    written; the audio thread (read) copies what is there, publishes how far
    it has read and plays silence for what is not there yet (an underrun,
    counted) rather than waiting.  Neither side takes a lock the other one
    holds while working.

    setRange restarts the stream; the caller makes sure that read does not
    run meanwhile (the player holds its audio lock), and fill is kept out by
    the read lock, which only fill and setRange take. */
class AudioFileReadAhead : public juce::TimeSliceClient,
                           public juce::AudioSource
{
public:
    /** capacity: the ring's length in samples. */
    AudioFileReadAhead (std::unique_ptr<juce::AudioFormatReader> reader, int capacity);
    ~AudioFileReadAhead() override;

    int getNumChannels() const noexcept { return numChannels; }
    double getFileSampleRate() const noexcept { return reader->sampleRate; }
    juce::int64 getFileLength() const noexcept { return reader->lengthInSamples; }

    /** Restarts the stream at start (file samples), ending at end (clipped
        to the file), looping or not.  Empties the ring. */
    void setRange (juce::int64 start, juce::int64 end, bool looping);

    /** Restarts the stream at file sample position, held inside the range,
        keeping the range and its looping (a loop still goes back to the
        range's start).  Empties the ring; the same rules as setRange. */
    void seek (juce::int64 position);

    /** Producer: reads from the file into the ring's free room.  True when
        something was read. */
    bool fill();

    int useTimeSlice() override { return fill() ? 1 : 10; }

    /** Consumer (audio thread): copies the next samples into dest from
        startSample on; channels the file does not have, and samples not read
        yet, are cleared.  Never blocks. */
    void read (juce::AudioBuffer<float>& dest, int startSample, int numSamples) noexcept;

    /** The file position of the next sample the consumer takes. */
    juce::int64 getFilePosition() const noexcept;

    /** Without looping: the consumer has taken the whole stream. */
    bool hasReachedEnd() const noexcept;

    /** Blocks in which the consumer found fewer samples than it needed
        before the stream's end. */
    int getUnderruns() const noexcept { return underruns.load(); }

    // AudioSource, for a resampler in front of the consumer.
    void prepareToPlay (int, double) override {}
    void releaseResources() override {}
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;

private:
    juce::int64 fileSampleAt (juce::int64 streamIndex) const noexcept;
    juce::int64 streamLength() const noexcept; // -1 while looping

    std::unique_ptr<juce::AudioFormatReader> reader;
    const int numChannels;
    juce::AudioBuffer<float> ring;

    juce::CriticalSection readLock;
    juce::int64 rangeStart = 0, rangeLength = 0;
    juce::int64 streamOffset = 0; // where stream sample 0 lies past rangeStart (after a seek)
    bool rangeLooping = false;

    std::atomic<juce::int64> written { 0 };  // stream samples in the ring, published by fill
    std::atomic<juce::int64> consumed { 0 }; // stream samples taken, published by read
    std::atomic<int> underruns { 0 };

    JUCE_DECLARE_NON_COPYABLE (AudioFileReadAhead)
};
