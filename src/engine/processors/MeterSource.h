#pragma once

#include "engine/processors/LevelMeterTarget.h"
#include <juce_core/juce_core.h>
#include <atomic>

/** The meter channel of the MIDI activity light: the same number as the
    graph's MIDI channel index.  Processors push level 1.0 on this input
    channel for every block that carries MIDI. */
inline constexpr int midiActivityChannel = 4096;

/** The per-processor meter feed.  The audio and worker threads push each
    block's peak per channel; the user interface registers the meters that
    show them.

    Real-time rules: a push never allocates and never waits.  It only tries
    the list lock: while the message thread is adding or removing a meter the
    push is dropped (a meter missing one block's level is invisible, a stalled
    audio thread is not).  Add and remove take the lock, so once removeMeter
    has returned no push touches that meter any more: remove every meter
    before deleting it. */
class MeterSource
{
public:
    MeterSource();
    ~MeterSource();

    /** Audio or worker thread: every input (output) meter on this channel
        gets the larger of the level and its current level. */
    void setInputLevel (int channel, float level) noexcept;
    void setOutputLevel (int channel, float level) noexcept;

    /** Message thread: registers a meter (a null or already registered meter
        is ignored). */
    void addInputMeter (LevelMeterTarget* meter);
    void addOutputMeter (LevelMeterTarget* meter);

    /** Message thread: unregisters a meter from whichever list holds it;
        nothing happens for a meter that is not registered. */
    void removeMeter (LevelMeterTarget* meter);

    int getNumInputMeters() const;
    int getNumOutputMeters() const;

    /** Any thread, without waiting: whether a meter is registered.  The
        processors measure a block's levels only while one is (a meter
        being added may miss the block that is running). */
    bool hasInputMeters() const noexcept { return numInputMeters.load (std::memory_order_relaxed) > 0; }
    bool hasOutputMeters() const noexcept { return numOutputMeters.load (std::memory_order_relaxed) > 0; }

private:
    void push (const juce::Array<LevelMeterTarget*>& meters, int channel, float level) noexcept;
    void add (juce::Array<LevelMeterTarget*>& meters, LevelMeterTarget* meter);
    void publishCounts() noexcept; // lock held

    juce::CriticalSection lock;
    juce::Array<LevelMeterTarget*> inputMeters, outputMeters;
    std::atomic<int> numInputMeters { 0 }, numOutputMeters { 0 }; // the list sizes, for the audio side

    JUCE_DECLARE_NON_COPYABLE (MeterSource)
};
