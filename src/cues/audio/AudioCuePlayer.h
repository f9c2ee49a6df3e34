#pragma once

#include "engine/graph/PlainAudioProcessor.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include "cues/audio/AudioCueLevelMatrix.h"
#include <atomic>
#include <memory>

class AudioCue;
class Cue;
class AudioFileReadAhead;

/** Plays the file of one audio cue into the audio-cue engine's output: the
    file is read ahead on the engine's streaming thread (AudioFileReadAhead),
    converted to the device's rate when it has another one, and each of its
    channels added to the engine's outputs with the gains of the cue's level
    matrix, crossfading to a second matrix when a fade cue sets one.  File
    channel c feeds outputs c, c + n, c + 2n, ... (n = the file's channels),
    so a mono file feeds every output and a stereo file the even outputs
    from its left and the odd ones from its right.

    Threads.  load, start and stop run on the message thread or the cue
    list manager's timer thread; processBlock on the audio thread.  The
    audio thread never waits: it takes the player's audio lock only by
    trying (a block that finds it taken, while a file is being swapped,
    adds nothing), and what it has to tell (the end of the file) it leaves
    in a flag that the engine's message-thread timer hands on through
    handleAudioThreadEvents.  The flags are atomics; stopping the transport
    never waits for an audio block, so a stop returns at once also when no
    device runs. */
class AudioCuePlayer : public PlainAudioProcessor<>,
                       public juce::ChangeBroadcaster
{
public:
    static constexpr int numOutputs = AudioCueLevelMatrix::numChannels;

    explicit AudioCuePlayer (juce::TimeSliceThread* streamingThread);
    ~AudioCuePlayer() override;

    /** Opens the served cue's file, with its levels, in point, end and
        looping; a missing file, an unknown format or a file that cannot be
        read leaves the player without a file. */
    void load();

    /** Resumes a paused player, or plays the loaded file from the in point. */
    void start();

    /** Stops, releases the file, and with detachCue lets go of the cue. */
    void stop (bool detachCue);

    /** Stopping set, transport stopped, ready and paused cleared; the file
        stays open (stop cues, "Stop All Audio Cues", another cue's
        StopOthers). */
    void requestStop();

    /** The editor's pause: the transport stops where it is. */
    void pause();

    /** The editor's seek (message thread): the next sample played is the
        file's sample at seconds, held inside the cue's play range (in point
        to end); a loop still goes back to the in point.  Nothing without an
        open file. */
    void seek (double seconds);

    bool isLoaded() const noexcept { return loaded.load(); }
    bool isReady() const noexcept { return ready.load(); }
    bool isPaused() const noexcept { return paused.load(); }
    bool isStopping() const noexcept { return stopping.load(); }
    bool isTransportPlaying() const noexcept { return playing.load(); }
    /** Paused, stopping or playing: the engine renders it. */
    bool isBusy() const noexcept { return isPaused() || isStopping() || isTransportPlaying(); }

    AudioCue* getCue() const;
    void setCue (AudioCue* cue);

    /** The crossfade target; null ends a crossfade. */
    void setFadeLevels (AudioCueLevelMatrix* levels);
    /** 0 = current levels, 1 = fade levels; values beyond are held to 0..1. */
    void setCrossfadePosition (float position) noexcept { crossfade.store (position); }
    float getCrossfadePosition() const noexcept { return crossfade.load(); }
    AudioCueLevelMatrix* getCurrentLevels() const;
    AudioCueLevelMatrix* getFadeLevels() const;
    /** A matrix about to be deleted is taken away from the player. */
    void forgetLevels (AudioCueLevelMatrix* levels);

    bool hasOpenFile() const noexcept;
    int getFileChannels() const noexcept { return fileChannels; }
    /** The open file's length in seconds (0 without one). */
    double getFileLengthSeconds() const noexcept;
    /** The file position of the next sample to play, in seconds. */
    double getPositionSeconds() const noexcept;
    double getInPoint() const noexcept { return inPoint; }
    double getEndPosition() const noexcept { return endPosition; }
    /** Blocks that found the read-ahead empty (the disk was too slow). */
    int getUnderruns() const noexcept;

    /** Message thread, from the engine's timer: the end of the file, seen
        by the audio thread, stops the player and lets go of its cue; a
        completed crossfade makes the fade levels the current ones.  Sends
        a change message when something happened. */
    void handleAudioThreadEvents();

    //==========================================================================
    const juce::String getName() const override { return "AudioCuePlayer"; }
    void prepareToPlay (double sampleRate, int blockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    int getNumPrograms() override { return 0; }

private:
    void releaseFile();
    void renderChunk (juce::AudioBuffer<float>& buffer, int start, int numSamples) noexcept;
    void prepareSource();

    juce::TimeSliceThread* const streamingThread;
    juce::AudioFormatManager formats;

    // Swapped under audioLock; the audio thread only tries it.
    juce::SpinLock audioLock;
    std::unique_ptr<AudioFileReadAhead> readAhead;
    std::unique_ptr<juce::ResamplingAudioSource> resampler; // only when the rates differ
    juce::AudioBuffer<float> scratch;
    int fileChannels = 0;

    std::atomic<bool> loaded { false }, ready { false }, paused { false }, stopping { false }, playing { false };
    std::atomic<bool> endReached { false };
    std::atomic<float> crossfade { 0.0f };

    juce::WeakReference<Cue> cue; // an AudioCue
    juce::WeakReference<AudioCueLevelMatrix> levels, fadeLevels;
    double endPosition = 0.0, inPoint = 0.0;
    bool looping = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioCuePlayer)
    JUCE_DECLARE_NON_COPYABLE (AudioCuePlayer)
};
