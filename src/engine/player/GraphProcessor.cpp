/*
 * Plays the graph through juce::AudioProcessorPlayer and serves as its play head. Setters change a
 * set of live atomics inside a LiveTransportWrite; each rendered block or slice takes one snapshot
 * of them, publishes it for getPosition and, while playing, moves the position on by its length.
 * The tempo comes from the setters, from taps, or from the MIDI clock of one chosen input, which
 * also starts and stops the transport. A device start sizes the scratch buffers that blocks are
 * rendered in, and a block that does not fit them is silent.
 */
#include "engine/player/GraphProcessor.h"
#include "base/HotPath.h"
#include "engine/midi/MidiHandler.h"
#include "base/ProgramSettings.h"
#include "engine/ids/ProjectIds.h"
#include "engine/ids/SettingsKeys.h"
#include <cmath>
#include <cstdint>

namespace
{
// Rejects NaN, infinity, zero and negative values: a bad sample rate would spoil the divisions
// that turn samples into seconds.
bool isUsableRate (double value) noexcept
{
    return std::isfinite (value) && value > 0.0;
}
} // namespace

//==============================================================================
VR_HOT_PATH
void GraphProcessor::BlockTransport::publish (const Transport& transport) noexcept
{
    // A load and a later store instead of an atomic add: this relies on a single publishing
    // thread.
    const auto s = sequence.load (std::memory_order_relaxed);
    // The count is odd while the fields change, for example 4, then 5, then 6 when done. The fence
    // below keeps a reader from seeing a new field without also being able to see the odd count.
    sequence.store (s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release);

    position.store (transport.position, std::memory_order_relaxed);
    sampleRate.store (transport.sampleRate, std::memory_order_relaxed);
    bpm.store (transport.bpm, std::memory_order_relaxed);
    numerator.store (transport.numerator, std::memory_order_relaxed);
    denominator.store (transport.denominator, std::memory_order_relaxed);
    playing.store (transport.playing, std::memory_order_relaxed);

    // Release order: a reader that loads this even count also sees all the fields stored before
    // it.
    sequence.store (s + 2, std::memory_order_release);
}

// Copies the fields between two looks at the counter and accepts the copy only when the count was
// even and has not changed: a reader that saw 4 and then finds 5 or 6 tries again. After 100
// attempts it returns false, and transport may then hold values of two different blocks, so the
// caller must not use it.
bool GraphProcessor::BlockTransport::read (Transport& transport) const noexcept
{
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto before = sequence.load (std::memory_order_acquire);
        if ((before & 1) != 0)
            continue; // being written

        transport.position = position.load (std::memory_order_relaxed);
        transport.sampleRate = sampleRate.load (std::memory_order_relaxed);
        transport.bpm = bpm.load (std::memory_order_relaxed);
        transport.numerator = numerator.load (std::memory_order_relaxed);
        transport.denominator = denominator.load (std::memory_order_relaxed);
        transport.playing = playing.load (std::memory_order_relaxed);

        // Keeps the field loads ahead of the second look at the counter; without it a torn copy
        // could pass the check.
        std::atomic_thread_fence (std::memory_order_acquire);
        if (sequence.load (std::memory_order_relaxed) == before)
            return true;
    }

    return false;
}

//==============================================================================
GraphProcessor::GraphProcessor() = default;

GraphProcessor::~GraphProcessor()
{
    // Comes first, so that a deferred device stop cannot reach an object that is being destroyed.
    cancelPendingUpdate();
    // The handler and its inputs would otherwise keep pointers to this listener.
    setMidiHandler (nullptr);
}

//==============================================================================
VR_HOT_PATH
void GraphProcessor::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                                       float* const* outputs, int numOutputs, int numSamples,
                                                       const juce::AudioIODeviceCallbackContext& context)
{
    // audioDeviceStopped sets this to 0, and a block is then rendered whole instead of sliced.
    const int sliceSize = deviceBlockSize.load (std::memory_order_relaxed);

    if (sliceSize <= 0 || numSamples <= sliceSize)
    {
        renderSlice (inputs, numInputs, outputs, numOutputs, numSamples, context);
        return;
    }

    // A block longer than the device announced (JACK may change its period
    // without restarting the callback): the player and the graph were
    // prepared for the announced size, so the block is played in slices.
    if (numInputs > maxChunkChannels || numOutputs > maxChunkChannels)
    {
        // The loops below fill the slice pointers without a bounds check, so a wider block is
        // silenced instead. The position does not advance for it.
        silence (outputs, numOutputs, numSamples);
        return;
    }

    const double rate = lastBlockTransport.sampleRate;

    // With a slice size of 256, a block of 600 samples is played as 256, 256 and 88.
    for (int start = 0; start < numSamples; start += sliceSize)
    {
        const int length = juce::jmin (sliceSize, numSamples - start);

        for (int ch = 0; ch < numInputs; ++ch)
            sliceInputs[ch] = inputs[ch] != nullptr ? inputs[ch] + start : nullptr;
        for (int ch = 0; ch < numOutputs; ++ch)
            sliceOutputs[ch] = outputs[ch] != nullptr ? outputs[ch] + start : nullptr;

        // Each slice gets its own host time, moved on by its offset: at 48000 Hz the slice that
        // starts at sample 256 is stamped 5333333 ns after the block. Without a host time from the
        // device the slice has none either.
        juce::AudioIODeviceCallbackContext sliceContext;
        uint64_t hostTime = 0;
        if (context.hostTimeNs != nullptr)
        {
            hostTime = *context.hostTimeNs + (uint64_t) ((double) start * 1.0e9 / rate);
            sliceContext.hostTimeNs = &hostTime;
        }

        // Every slice takes its own transport snapshot, so the play head moves on between slices
        // as it does between blocks.
        renderSlice (sliceInputs, numInputs, sliceOutputs, numOutputs, length, sliceContext);
    }
}

// Takes the snapshot before the graph runs and moves the position only afterwards, so getPosition
// answers the graph with the values the block began with.
VR_HOT_PATH
void GraphProcessor::renderSlice (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                  int numSamples, const juce::AudioIODeviceCallbackContext& context)
{
    const auto transport = takeBlockTransport();

    // The device's output buffers hold nothing but what the graph rendered,
    // or silence, at every moment of the block: on a server that does not
    // wait for a late client, the next client may read them while this
    // block is still being rendered.  So the player and the graph work in
    // buffers of their own (the player would otherwise copy the inputs into
    // the output buffers and let the graph render there), and the outputs
    // are silent until the rendered block is copied in.  An input that may
    // share its memory with an output (or is missing) is copied first, as
    // silencing the outputs would wipe it; the others are read where they
    // lie, as the player copies them into its own buffers first thing.
    const juce::SpinLock::ScopedTryLockType scratch (scratchLock);

    // The lock is only tried, since audioDeviceAboutToStart may hold it while it resizes the
    // buffers. Then, or when the block does not fit, the outputs are silent but the position below
    // still advances.
    if (! scratch.isLocked() || numSamples > inputScratch.getNumSamples()
        || numInputs > inputScratch.getNumChannels() || numOutputs > outputScratch.getNumChannels())
    {
        silence (outputs, numOutputs, numSamples);
    }
    else
    {
        const float* const* graphInputs = inputs;

        if (! inputsStayIntact (inputs, numInputs, outputs, numOutputs, numSamples))
        {
            // One channel at risk sends all of them through the scratch buffer, as the player
            // takes a single array of channel pointers. A missing input becomes silence.
            for (int ch = 0; ch < numInputs; ++ch)
            {
                if (inputs[ch] != nullptr)
                    juce::FloatVectorOperations::copy (inputScratch.getWritePointer (ch), inputs[ch], numSamples);
                else
                    juce::FloatVectorOperations::clear (inputScratch.getWritePointer (ch), numSamples);
            }

            graphInputs = inputScratch.getArrayOfReadPointers();
        }

        silence (outputs, numOutputs, numSamples);

        juce::AudioProcessorPlayer::audioDeviceIOCallbackWithContext (graphInputs,
                                                                      numInputs,
                                                                      outputScratch.getArrayOfWritePointers(),
                                                                      numOutputs, numSamples, context);

        // The graph renders a channel even where the device gave a null output; that channel is
        // dropped here.
        for (int ch = 0; ch < numOutputs; ++ch)
            if (outputs[ch] != nullptr)
                juce::FloatVectorOperations::copy (outputs[ch], outputScratch.getReadPointer (ch), numSamples);
    }

    if (transport.playing)
    {
        // Unless a reset moved the position during the block.
        auto expected = transport.position;
        // A block of 512 samples that began at 48000 stores 48512, but only if the position still
        // reads 48000. If resetPosition has stored 0 meanwhile, the exchange fails and 0 stands.
        position.compare_exchange_strong (expected, transport.position + numSamples);
    }
}

// True when all inputs are present and none shares a byte with an output. The addresses are
// compared as integers, because the order of pointers into unrelated buffers is not defined by the
// language.
VR_HOT_PATH
bool GraphProcessor::inputsStayIntact (const float* const* inputs, int numInputs, const float* const* outputs,
                                       int numOutputs, int numSamples) noexcept
{
    const auto bytes = (std::uintptr_t) numSamples * sizeof (float);

    for (int in = 0; in < numInputs; ++in)
    {
        if (inputs[in] == nullptr)
            return false;

        const auto input = reinterpret_cast<std::uintptr_t> (inputs[in]);

        for (int out = 0; out < numOutputs; ++out)
        {
            const auto output = reinterpret_cast<std::uintptr_t> (outputs[out]);
            // Both ranges exclude their end: for 256 samples (1024 bytes), an input at address
            // 4096 and an output at 5120 merely touch and pass, while an output at 5116 overlaps.
            if (output != 0 && input < output + bytes && output < input + bytes)
                return false;
        }
    }

    return true;
}

VR_HOT_PATH
void GraphProcessor::silence (float* const* outputs, int numOutputs, int numSamples) noexcept
{
    for (int ch = 0; ch < numOutputs; ++ch)
        if (outputs[ch] != nullptr)
            juce::FloatVectorOperations::clear (outputs[ch], numSamples);
}

// Gives the block one consistent set of values without ever waiting for a setter, keeps it as the
// fallback for the next block, and publishes it for getPosition.
VR_HOT_PATH
GraphProcessor::Transport GraphProcessor::takeBlockTransport() noexcept
{
    Transport transport;

    // The setters count their writes (odd while one is under way): a block
    // that overlaps one keeps the last block's values and takes only the
    // position.  No lock: taking even an uncontended one costs every block.
    const auto before = liveWrites.load (std::memory_order_acquire);
    if ((before & 1) == 0)
    {
        transport = readLiveTransport();
        // Orders the loads of the live values before the second look at the write count.
        std::atomic_thread_fence (std::memory_order_acquire);
    }

    // A count that went from 6 to 8 means a setter ran during the reads, so the values may be
    // mixed and are discarded. The change is picked up by a later block.
    if ((before & 1) != 0 || liveWrites.load (std::memory_order_relaxed) != before)
    {
        transport = lastBlockTransport;
        // The last block's position would be stale: the graph would hear that time twice, and the
        // exchange at the end of renderSlice would fail.
        transport.position = position.load();
    }

    lastBlockTransport = transport;
    blockTransport.publish (transport);
    // Set after publish, so that a reader who sees the flag finds a published snapshot.
    blockTransportValid.store (true, std::memory_order_release);
    return transport;
}

// Loads the fields one by one, so the callers guard against a setter in between:
// takeBlockTransport with the write count, the others with playHeadLock.
GraphProcessor::Transport GraphProcessor::readLiveTransport() const noexcept
{
    Transport transport;
    transport.position = position.load();
    transport.sampleRate = sampleRate.load();
    transport.bpm = tempo.load();
    transport.numerator = timeSigNumerator.load();
    transport.denominator = timeSigDenominator.load();
    transport.playing = playing.load();
    return transport;
}

void GraphProcessor::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    // Cancels a stop still waiting for the message thread, which would otherwise shut down the
    // device that is starting now.
    deviceStopPending.store (false);
    // Until the first block publishes, getPosition uses the live values instead of the previous
    // run's last block.
    blockTransportValid.store (false);

    juce::AudioProcessorPlayer::audioDeviceAboutToStart (device);

    if (device != nullptr)
    {
        setSampleRate (device->getCurrentSampleRate());
        // From here on, longer blocks are cut into slices of this size.
        deviceBlockSize.store (device->getCurrentBufferSizeSamples());

        // The player's own buffers, for blocks (or slices) of the announced
        // size on the device's active channels.
        const int size = juce::jmax (1, device->getCurrentBufferSizeSamples());
        // At least one channel is allocated even for a device without inputs, and at most
        // maxChunkChannels; renderSlice silences a block that has more channels than these
        // buffers.
        const int ins = juce::jlimit (1, maxChunkChannels, device->getActiveInputChannels().countNumberOfSetBits());
        const int outs = juce::jlimit (1, maxChunkChannels, device->getActiveOutputChannels().countNumberOfSetBits());
        // Waits here for a block that is using the buffers; the audio side never waits for this
        // thread in return.
        const juce::SpinLock::ScopedLockType scratch (scratchLock);
        inputScratch.setSize (ins, size, false, false, true);
        outputScratch.setSize (outs, size, false, false, true);
    }

    // The callback does not run yet: the first block's fallback, should a
    // setter hold the play-head lock just then.
    const juce::ScopedLock sl (playHeadLock);
    lastBlockTransport = readLiveTransport();
}

void GraphProcessor::audioDeviceStopped()
{
    // No further block will refresh the snapshot, so getPosition turns to the live values.
    blockTransportValid.store (false);
    deviceBlockSize.store (0);

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // This call does the work itself, so an earlier deferred stop must not repeat it.
        deviceStopPending.store (false);
        juce::AudioProcessorPlayer::audioDeviceStopped();
        return;
    }

    // Another thread (JACK's, when the server went away): the graph's
    // resources and worker threads belong to the message thread.
    deviceStopPending.store (true);
    // Leads to handleAsyncUpdate on the message thread. The flag is set first, because that method
    // does nothing without it.
    triggerAsyncUpdate();
}

void GraphProcessor::handleAsyncUpdate()
{
    // Not when a device has started again in the meantime.
    if (deviceStopPending.exchange (false))
        juce::AudioProcessorPlayer::audioDeviceStopped();
}

//==============================================================================
juce::Optional<juce::AudioPlayHead::PositionInfo> GraphProcessor::getPosition() const
{
    Transport transport;

    // Falls through to the live values when no block has been published since the device started
    // or stopped, or when read gave up.
    if (! (blockTransportValid.load (std::memory_order_acquire) && blockTransport.read (transport)))
    {
        const juce::ScopedLock sl (playHeadLock);
        transport = readLiveTransport();
    }

    return makePositionInfo (transport);
}

// Derives the musical position from the sample position. At 48000 Hz, 120 bpm and 6/8, sample
// 240000 is 5 seconds or 10 quarter notes; a bar is 6 * 4 / 8 = 3 quarters long, so 3 bars are
// complete and the last one started at quarter 9. A change to 60 bpm at that moment turns quarter
// 10 into quarter 5, as no tempo history is kept.
juce::AudioPlayHead::PositionInfo GraphProcessor::makePositionInfo (const Transport& transport)
{
    PositionInfo info;

    const double seconds = (double) transport.position / transport.sampleRate;
    // The whole timeline at the current tempo.
    const double ppq = transport.bpm / 60.0 * seconds;
    const double barLength = transport.numerator * 4.0 / transport.denominator;
    // The small addition makes a position that rounding left just below a bar line, say
    // 2.9999999999 bars, count as bar 3 instead of 2.
    const double bars = std::floor (ppq / barLength + 1.0e-9);

    info.setBpm (transport.bpm);
    info.setTimeSignature (TimeSignature { transport.numerator, transport.denominator });
    info.setTimeInSamples (transport.position);
    info.setTimeInSeconds (seconds);
    info.setPpqPosition (ppq);
    info.setBarCount ((juce::int64) bars);
    info.setPpqPositionOfLastBarStart (bars * barLength);
    info.setFrameRate (FrameRate()); // unknown
    info.setIsPlaying (transport.playing);
    info.setIsRecording (false);
    info.setIsLooping (false);
    info.setLoopPoints (LoopPoints { 0.0, 0.0 });
    info.setEditOriginTime (0.0);
    return info;
}

double GraphProcessor::getPositionInSeconds() const
{
    // Uses the live position: after a block has played this is already its end, while getPosition
    // still reports its start.
    const juce::ScopedLock sl (playHeadLock);
    return (double) position.load() / sampleRate.load();
}

//==============================================================================
void GraphProcessor::play()
{
    {
        // The inner scope ends the write before the change message is sent; while a write is open,
        // blocks keep their previous values.
        const LiveTransportWrite write (*this);
        playing.store (true);
    }
    sendChangeMessage();
}

void GraphProcessor::stop()
{
    {
        const LiveTransportWrite write (*this);
        playing.store (false);
    }
    sendChangeMessage();
}

void GraphProcessor::resetPosition()
{
    {
        const LiveTransportWrite write (*this);
        // While following MIDI clock, the timeline starts at the offset, which is counted in
        // samples like the position.
        position.store (midiClockSync.load() ? (juce::int64) midiClockOffset.load() : 0);
    }
    sendChangeMessage();
}

void GraphProcessor::setTempo (double bpm)
{
    if (isUsableRate (bpm))
    {
        const LiveTransportWrite write (*this);
        tempo.store (bpm);
    }
    // Sent even when the tempo was rejected and nothing changed.
    sendChangeMessage();
}

// Changes all values in one write, so that no block pairs the new tempo with the old time
// signature. An unusable tempo rejects the whole call, whereas a numerator or denominator of 0 or
// less just leaves that part alone: 0, 8 and 140 bpm on top of 4/4 give 4/8 at 140.
void GraphProcessor::setTempoAndTimeSignature (int numerator, int denominator, double bpm)
{
    if (isUsableRate (bpm))
    {
        const LiveTransportWrite write (*this);
        tempo.store (bpm);
        if (numerator > 0)
            timeSigNumerator.store (numerator);
        if (denominator > 0)
            timeSigDenominator.store (denominator);
    }
    sendChangeMessage();
}

void GraphProcessor::setTimeSigNumerator (int numerator)
{
    // readTransportFromValueTree passes 0 for a missing property, which keeps the current value.
    if (numerator > 0)
    {
        const LiveTransportWrite write (*this);
        timeSigNumerator.store (numerator);
    }
    sendChangeMessage();
}

void GraphProcessor::setTimeSigDenominator (int denominator)
{
    // makePositionInfo divides by the denominator, so 0 must never be stored.
    if (denominator > 0)
    {
        const LiveTransportWrite write (*this);
        timeSigDenominator.store (denominator);
    }
    sendChangeMessage();
}

void GraphProcessor::setMidiClockSync (bool shouldFollow)
{
    // Reset before the flag goes up, as handleMidiClockMessage feeds the follower as soon as sync
    // is on.
    clockFollower.resetForSync();

    {
        const LiveTransportWrite write (*this);
        midiClockSync.store (shouldFollow);
        // Turning sync off leaves the position where it is.
        if (shouldFollow)
            position.store (midiClockOffset.load());
    }
    sendChangeMessage();
}

void GraphProcessor::tapTempo()
{
    tapTempoAt (juce::Time::getMillisecondCounterHiRes());
}

void GraphProcessor::tapTempoAt (double nowMs)
{
    const int maxTapCount = ProgramSettings::get().getIntValue (SettingsKeys::MaxTapCount,
                                                                SettingsKeys::Defaults::MaxTapCount);
    const double average = tap (nowMs, maxTapCount);

    // A result of 0 or less means there is no tempo to set, and the current one stays. Unlike
    // setTempo, this method sends no change message itself.
    if (average > 0.0)
    {
        const LiveTransportWrite write (*this);
        tempo.store (average);
    }
}

void GraphProcessor::setSampleRate (double newSampleRate)
{
    if (! isUsableRate (newSampleRate))
        return;

    const LiveTransportWrite write (*this);
    sampleRate.store (newSampleRate);
}

//==============================================================================
void GraphProcessor::setMidiHandler (MidiHandler* handler)
{
    // The old handler is left before midiHandler is overwritten, since its registrations could not
    // be reached through it afterwards.
    if (auto* old = midiHandler.get())
    {
        old->removeChangeListener (this);
        old->removeListenerFromAllInputs (this);
    }

    midiHandler = handler;

    if (handler != nullptr)
    {
        handler->addChangeListener (this);
        attachClockListener();
    }
}

void GraphProcessor::setMidiClockInputDevice (int deviceId)
{
    // Stored first, because attachClockListener reads the id from here.
    midiClockDevice.store (deviceId);
    attachClockListener();
    sendChangeMessage();
}

// Visits the whole input list and registers with the chosen id while leaving all other devices, so
// it need not remember which device it listened to before. With no handler the id simply waits
// until setMidiHandler calls this again.
void GraphProcessor::attachClockListener()
{
    auto* handler = midiHandler.get();
    if (handler == nullptr)
        return;

    const int clockId = midiClockDevice.load();
    auto& inputs = handler->getInputList();

    for (int i = 0; i < inputs.size(); ++i)
    {
        if (auto* device = inputs.getDevice (i))
        {
            if ((int) device->getDeviceId() == clockId)
                device->addMidiListener (this);
            else
                device->removeMidiListener (this);
        }
    }
}

void GraphProcessor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The MIDI set-up changed: its devices may be new objects.
    if (source != nullptr && source == midiHandler.get())
        attachClockListener();
}

//==============================================================================
void GraphProcessor::writeTransportToValueTree (juce::ValueTree& tree) const
{
    // The tree's type is neither set nor checked here, but readTransportFromValueTree accepts only
    // TempoAndSync. The null undo manager keeps these writes out of the undo history.
    tree.setProperty (ProjectIds::Tempo, getTempo(), nullptr);
    tree.setProperty (ProjectIds::Playing, isPlaying(), nullptr);
    tree.setProperty (ProjectIds::TimeSigNum, getTimeSigNumerator(), nullptr);
    tree.setProperty (ProjectIds::TimeSigDenum, getTimeSigDenominator(), nullptr);
    tree.setProperty (ProjectIds::MidiClockActive, isMidiClockSyncOn(), nullptr);
    // Widened through uint32 so that the id is stored as a non-negative number: -1 becomes
    // 4294967295, and the casts on reading turn it back into -1.
    tree.setProperty (ProjectIds::MidiClockDevice, (juce::int64) (juce::uint32) getMidiClockInputDevice(), nullptr);
    tree.setProperty (ProjectIds::MidiClockOffset, getMidiClockOffset(), nullptr);
    tree.setProperty (ProjectIds::MidiClockAverage, isMidiClockAveraging(), nullptr);
}

void GraphProcessor::readTransportFromValueTree (const juce::ValueTree& tree)
{
    if (! tree.hasType (ProjectIds::TempoAndSync))
        return;

    setTempo ((double) tree.getProperty (ProjectIds::Tempo, 120.0));
    setTimeSigNumerator ((int) tree.getProperty (ProjectIds::TimeSigNum, 0));
    setTimeSigDenominator ((int) tree.getProperty (ProjectIds::TimeSigDenum, 0));
    setMidiClockInputDevice ((int) (juce::uint32) (juce::int64) tree.getProperty (ProjectIds::MidiClockDevice, -1));
    // Must precede setMidiClockSync, which copies the offset into the position when sync is on.
    setMidiClockOffset ((int) tree.getProperty (ProjectIds::MidiClockOffset, 0));
    setMidiClockSync ((bool) tree.getProperty (ProjectIds::MidiClockActive, false));

    const bool averaging = tree.getProperty (ProjectIds::MidiClockAverage, false);
    clockFollower.setAveraging (averaging);
    // Averaging starts from an empty history, so that ticks measured before loading do not count.
    if (averaging)
        clockFollower.clearHistory();

    if ((bool) tree.getProperty (ProjectIds::Playing, false))
        play();
    else
        stop();
}

void GraphProcessor::resetTransport()
{
    // The chosen clock input device is the one setting this method leaves as it was, along with
    // the sample rate.
    stop();
    setMidiClockSync (false); // first, so that the position returns to 0, not to the old offset
    resetPosition();
    setTempo (120.0);
    setMidiClockOffset (0);
    setTimeSigDenominator (4);
    setTimeSigNumerator (4);
    // Averaging is on after a reset, whereas a stored tree without that property turns it off.
    clockFollower.setAveraging (true);
    clockFollower.clearHistory();
}

//==============================================================================
void GraphProcessor::handleMidiMessage (MidiInputDevice* source, const juce::MidiMessage& message)
{
    // Checked for each message because setMidiClockInputDevice changes the id before it moves the
    // listener, so the old device may still deliver. A null source is let through.
    if (source != nullptr && (int) source->getDeviceId() != midiClockDevice.load())
        return;

    // Ticks are timed by their arrival on this clock, not by the message's own time stamp.
    handleMidiClockMessage (message, juce::Time::getMillisecondCounterHiRes());
}

void GraphProcessor::handleMidiClockMessage (const juce::MidiMessage& message, double nowMs)
{
    // With sync off, even start and stop messages are ignored. The size check protects the read of
    // the first byte below.
    if (! midiClockSync.load() || message.getRawDataSize() < 1)
        return;

    switch (message.getRawData()[0])
    {
        case 0xfa: // start
        case 0xfb: // continue
            // Start and continue are treated alike: neither moves the position, which a stop
            // message has sent back to the offset. A continue after a stop therefore plays from
            // the offset, not from where playback ended.
            clockFollower.restartMeasurement();
            play();
            break;

        case 0xfc: // stop
            stop();
            resetPosition();
            break;

        case 0xf8: // clock tick
            // A result of 0 or less leaves the tempo alone. The single atomic store needs no
            // LiveTransportWrite, and no change message goes out, though ticks arrive 24 times per
            // quarter note.
            if (const double clockTempo = clockFollower.tick (nowMs); clockTempo > 0.0)
                tempo.store (clockTempo);
            break;

        default:
            break;
    }
}
