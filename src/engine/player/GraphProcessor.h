#pragma once

#include "engine/player/MidiClockFollower.h"
#include "engine/midi/MidiListener.h"
#include "engine/player/TempoTapper.h"
#include <juce_audio_utils/juce_audio_utils.h>
#include <atomic>

class MidiHandler;

/** The graph player: the audio device's callback, which plays the graph once
    per device block, and the project's transport and play head.

    It keeps the tempo, the time signature, the playing flag and a running
    sample position, follows an external MIDI clock while MIDI clock sync is
    on, and turns taps into a tempo (TempoTapper, whose change messages every
    setter sends).  Every hosted processor asks it for the position: the
    audio core makes it the graph's play head, and the graph hands it on to
    each node it prepares.

    Threads
    - Audio device thread: the device callback.  At the start of each block
      it takes one copy of the transport (trying the play-head lock, never
      waiting for it: when a setter holds it, the block keeps the previous
      block's tempo and signature) and publishes it; every getPosition of
      that block, on the audio thread or on the graph's workers, reads that
      copy without a lock, so all processors of a block see the same
      position.  While playing, the position advances by the block's length
      afterwards, unless it was moved (a reset) during the block.  Device
      blocks longer than the device announced are played in slices of the
      announced size, each with its own position.  The graph renders in
      the player's own buffers: the device's outputs carry the rendered
      block or silence, never the input, also while a late block is being
      rendered.  Nothing here allocates or waits, apart from the player's
      and the graph's own callback locks.
    - MIDI thread of the clock device: handleMidiMessage (start, continue,
      stop and clock ticks while sync is on).  The measured clock tempo is
      stored atomically without the play-head lock and without a change
      message.
    - Message thread: the setters, tap tempo, the tree operations and the
      MIDI set-up.  A reader on any other thread gets the latest block's
      copy while a device plays, else the live values (read under the
      play-head lock).
    - audioDeviceStopped may come from any thread (JACK calls it on its own
      thread when the server goes away): when it is not the message thread,
      releasing the graph (its resources and worker threads) is handed to
      the message thread. */
class GraphProcessor : public juce::AudioProcessorPlayer,
                       public juce::AudioPlayHead,
                       public TempoTapper,
                       public MidiListener,
                       private juce::ChangeListener,
                       private juce::AsyncUpdater
{
public:
    GraphProcessor();
    ~GraphProcessor() override;

    //==============================================================================
    // juce::AudioIODeviceCallback
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

    //==============================================================================
    // juce::AudioPlayHead
    juce::Optional<PositionInfo> getPosition() const override;
    bool canControlTransport() override { return false; }

    //==============================================================================
    // Transport.  Every setter sends a change message, also when it ignores
    // its argument.
    void play();
    void stop();
    /** The position returns to the MIDI clock offset while sync is on, else
        to 0. */
    void resetPosition();
    /** Ignored unless bpm is a finite value above 0. */
    void setTempo (double bpm);
    /** Only when bpm is a finite value above 0: sets all three at once (a
        numerator or denominator of 0 or less keeps the current one). */
    void setTempoAndTimeSignature (int numerator, int denominator, double bpm);
    /** Values of 0 or less are ignored. */
    void setTimeSigNumerator (int numerator);
    void setTimeSigDenominator (int denominator);

    /** Follow the MIDI clock of the clock device, or stop following it.  The
        clock measurement starts afresh; switching on moves the position to
        the MIDI clock offset. */
    void setMidiClockSync (bool shouldFollow);

    /** One tap of tap tempo, now; the tempo becomes the average of the last
        "MaxTapCount" taps of the series. */
    void tapTempo();
    /** The same at a given time of the high-resolution millisecond counter. */
    void tapTempoAt (double nowMs);

    bool isPlaying() const noexcept { return playing.load(); }
    double getTempo() const noexcept { return tempo.load(); }
    int getTimeSigNumerator() const noexcept { return timeSigNumerator.load(); }
    int getTimeSigDenominator() const noexcept { return timeSigDenominator.load(); }
    /** The live position in samples. */
    juce::int64 getPositionInSamples() const noexcept { return position.load(); }
    double getSampleRate() const noexcept { return sampleRate.load(); }
    /** The live position in seconds: the position and the sample rate read
        together under the play-head lock (a display that follows the
        transport between blocks, such as the time after a reset). */
    double getPositionInSeconds() const;

    bool isMidiClockSyncOn() const noexcept { return midiClockSync.load(); }
    /** The position (samples) that a reset jumps to while sync is on. */
    void setMidiClockOffset (int samples) noexcept { midiClockOffset.store (samples); }
    int getMidiClockOffset() const noexcept { return midiClockOffset.load(); }
    void setMidiClockAveraging (bool shouldAverage) { clockFollower.setAveraging (shouldAverage); }
    bool isMidiClockAveraging() const { return clockFollower.isAveraging(); }
    /** Forgets the clock tempos collected so far (switching the average on does). */
    void clearMidiClockHistory() { clockFollower.clearHistory(); }
    const MidiClockFollower& getMidiClockFollower() const noexcept { return clockFollower; }

    /** The device's sample rate (the audio core sets it on device changes;
        a starting device sets it too).  Values of 0 or less are ignored. */
    void setSampleRate (double newSampleRate);

    //==============================================================================
    /** The MIDI set-up whose input devices the clock device is one of (null
        for none).  The player follows its changes: whenever its devices are
        replaced, the player listens to the new device with the clock
        device's id.  Call it with null before deleting the handler. */
    void setMidiHandler (MidiHandler* handler);

    /** The graph node id of the MIDI input device whose clock is followed
        (-1 none): the player stops listening to the old clock device and
        listens to the input device with this id, when there is one. */
    void setMidiClockInputDevice (int deviceId);
    int getMidiClockInputDevice() const noexcept { return midiClockDevice.load(); }

    //==============================================================================
    /** Writes "Tempo", "Playing", "TimeSigNum", "TimeSigDenum",
        "MidiClockActive", "MidiClockDevice" (as an unsigned 32-bit number),
        "MidiClockOffset" and "MidiClockAverage" into the tree. */
    void writeTransportToValueTree (juce::ValueTree& tempoAndSync) const;

    /** Restores the transport from a "TempoAndSync" tree (any other tree is
        ignored); missing or unusable values keep the current ones. */
    void readTransportFromValueTree (const juce::ValueTree& tempoAndSync);

    /** The transport of a new project: stopped at 0, no sync, 120 BPM, 4/4,
        offset 0, clock averaging on with an empty history. */
    void resetTransport();

    //==============================================================================
    /** MIDI thread of the clock device: the MIDI clock (ignored while sync is
        off, and from any device other than the clock device). */
    void handleMidiMessage (MidiInputDevice* source, const juce::MidiMessage& message) override;

    /** The clock handling of handleMidiMessage, at a given time of the
        high-resolution millisecond counter. */
    void handleMidiClockMessage (const juce::MidiMessage& message, double nowMs);

    /** The most channels a device block may have to be played in slices. */
    static constexpr int maxChunkChannels = 256;

private:
    /** What the play head reports, taken at once. */
    struct Transport
    {
        juce::int64 position = 0;
        double sampleRate = 44100.0;
        double bpm = 120.0;
        int numerator = 4;
        int denominator = 4;
        bool playing = false;
    };

    /** The transport copy of the current block: written by the audio thread
        only, read by any thread without a lock (a sequence lock: a reader
        that overlaps a write tries again). */
    class BlockTransport
    {
    public:
        void publish (const Transport& transport) noexcept;
        /** False when no consistent copy could be read. */
        bool read (Transport& transport) const noexcept;

    private:
        std::atomic<juce::uint32> sequence { 0 };
        std::atomic<juce::int64> position { 0 };
        std::atomic<double> sampleRate { 44100.0 };
        std::atomic<double> bpm { 120.0 };
        std::atomic<int> numerator { 4 };
        std::atomic<int> denominator { 4 };
        std::atomic<bool> playing { false };
    };

    void renderSlice (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                      int numSamples, const juce::AudioIODeviceCallbackContext& context);
    /** True when every input is there and shares no memory with an output:
        silencing the outputs leaves the inputs as they are. */
    static bool inputsStayIntact (const float* const* inputs, int numInputs, const float* const* outputs,
                                  int numOutputs, int numSamples) noexcept;
    static void silence (float* const* outputs, int numOutputs, int numSamples) noexcept;
    Transport takeBlockTransport() noexcept;
    Transport readLiveTransport() const noexcept;
    static PositionInfo makePositionInfo (const Transport& transport);

    void attachClockListener();
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void handleAsyncUpdate() override;

    /** A setter's change of the live transport: under the play-head lock,
        counted twice in liveWrites (odd while it lasts), so that the audio
        thread reads the transport without the lock and knows when it read
        across a change. */
    struct LiveTransportWrite
    {
        explicit LiveTransportWrite (GraphProcessor& p) : lock (p.playHeadLock), writes (p.liveWrites)
        {
            writes.fetch_add (1, std::memory_order_acq_rel);
        }

        ~LiveTransportWrite() { writes.fetch_add (1, std::memory_order_release); }

        const juce::ScopedLock lock;
        std::atomic<juce::uint32>& writes;
    };

    // The live transport: written under the play-head lock (apart from the
    // position's advance by the audio thread and the clock tempo), read by
    // anyone.
    mutable juce::CriticalSection playHeadLock;
    std::atomic<juce::uint32> liveWrites { 0 };
    std::atomic<juce::int64> position { 0 };
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<bool> playing { false };
    std::atomic<double> tempo { 120.0 };
    std::atomic<int> timeSigNumerator { 4 };
    std::atomic<int> timeSigDenominator { 4 };

    std::atomic<bool> midiClockSync { false };
    std::atomic<int> midiClockDevice { -1 };
    std::atomic<int> midiClockOffset { 0 };
    MidiClockFollower clockFollower;

    juce::WeakReference<MidiHandler> midiHandler; // message thread only

    // Audio thread state.
    BlockTransport blockTransport;
    std::atomic<bool> blockTransportValid { false }; // a device is playing blocks
    Transport lastBlockTransport;
    std::atomic<int> deviceBlockSize { 0 };
    const float* sliceInputs[maxChunkChannels] {};
    float* sliceOutputs[maxChunkChannels] {};
    // The buffers the graph renders in (sized when a device starts, under
    // the lock; the callback only tries it, and plays silence meanwhile).
    juce::SpinLock scratchLock;
    juce::AudioBuffer<float> inputScratch, outputScratch;

    std::atomic<bool> deviceStopPending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphProcessor)
};
