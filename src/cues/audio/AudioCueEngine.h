#pragma once

#include "engine/processors/VrProcessorBase.h"
#include "cues/audio/AudioCuePlayer.h"

class AudioCue;
class AudioProcessorGraphMultiThreaded;
class DataModule;

/** The audio-cue engine: graph node 159, "Audio Cues", with no inputs and
    16 outputs, which plays the files of audio cues through a pool of
    players and sums them into its output.

    The pool starts with 16 players and grows, on the message thread, up to
    64 when a cue finds none free.  Room for all 64 is reserved at
    construction, so that growing never moves the array the audio thread
    walks; the audio thread reads the number of players through an atomic
    and a player is published only once it is prepared.

    The engine owns the "AudioFileStreamingThread", on which every player
    reads its file ahead, and a message-thread timer that hands the players'
    audio-thread events (the end of a file, a finished crossfade) on to the
    message thread.  The timer runs only while a player holds a cue or is
    busy (a player is given a cue on the message thread, which starts it);
    an engine without cues wakes nothing. */
class AudioCueEngine : public VrProcessorBase,
                       private juce::Timer
{
public:
    static constexpr int processorIdOfEngine = 159;
    static constexpr int initialPlayers = 16;
    static constexpr int maxPlayers = 64;

    /** graph (may be null) takes the engine as node 159 and owns it. */
    AudioCueEngine (DataModule& owner, AudioProcessorGraphMultiThreaded* graph);
    ~AudioCueEngine() override;

    /** Gives the cue a player (its own, a free one, an idle one, or a new
        one while there are fewer than 64) and attaches it, which loads the
        cue; false when every player is busy. */
    bool assignPlayer (AudioCue* cue);

    /** Every player: stopping set, transport stopped, ready and paused
        cleared ("Stop All Audio Cues"). */
    void stopAllPlayers();

    int getNumPlayers() const noexcept { return numPlayers.load (std::memory_order_acquire); }
    AudioCuePlayer* getPlayer (int index) const noexcept;

    juce::TimeSliceThread& getStreamingThread() noexcept { return streamingThread; }

    /** Message thread: what the audio thread left for it (normally from
        the timer; tests without a running message loop call it directly). */
    void handleAudioThreadEvents();

    /** True while the timer runs: a player holds a cue or is busy. */
    bool isHandingOverEvents() const noexcept { return isTimerRunning(); }

    //==========================================================================
    bool hasRoutableAudioInputs() override { return false; }
    bool hasRoutableAudioOutputs() override { return true; }
    bool hasRoutableMidiInput() override { return false; }
    bool hasRoutableMidiOutput() override { return false; }
    juce::String getControllableTypeId() override { return "AudioCueEngine"; }

    void prepareToPlay (double sampleRate, int blockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using VrProcessorBase::processBlock;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    int getNumPrograms() override { return 0; }

private:
    void timerCallback() override;
    /** True while a player holds a cue or is still busy. */
    bool anyPlayerInUse() const noexcept;
    AudioCuePlayer* addPlayer();

    juce::TimeSliceThread streamingThread { "AudioFileStreamingThread" };
    juce::OwnedArray<AudioCuePlayer> players;
    std::atomic<int> numPlayers { 0 };

    JUCE_DECLARE_NON_COPYABLE (AudioCueEngine)
};
