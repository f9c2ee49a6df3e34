/*
 * Feeds block peaks from the processing threads into the registered level meters, with one lock
 * guarding both lists. The two level setters pass their list to push, which raises the meters on
 * that channel. Adding and removing change a list under the lock and then copy both sizes into
 * atomics, so the processing side can ask whether any meter is there without touching the lock.
 */
#include "engine/processors/MeterSource.h"
#include <juce_audio_processors/juce_audio_processors.h>

static_assert (midiActivityChannel == juce::AudioProcessorGraph::midiChannelIndex,
               "the MIDI light's meter channel is the graph's MIDI channel index");

MeterSource::MeterSource() = default;

MeterSource::~MeterSource() = default;

void MeterSource::setInputLevel (int channel, float level) noexcept { push (inputMeters, channel, level); }

void MeterSource::setOutputLevel (int channel, float level) noexcept { push (outputMeters, channel, level); }

void MeterSource::push (const juce::Array<LevelMeterTarget*>& meters, int channel, float level) noexcept
{
    const juce::ScopedTryLock tryLock (lock);
    if (! tryLock.isLocked())
        return;

    for (int i = meters.size(); --i >= 0;)
    {
        auto* meter = meters.getUnchecked (i);
        // Several meters may show one channel, so the loop goes on after a match. A meter at 0.8
        // that is given 0.5 stays at 0.8.
        if (meter->getChannel() == channel)
            meter->setLevel (juce::jmax (level, meter->getLevel()));
    }
}

void MeterSource::add (juce::Array<LevelMeterTarget*>& meters, LevelMeterTarget* meter)
{
    if (meter == nullptr)
        return;

    const juce::ScopedLock scopedLock (lock);
    meters.addIfNotAlreadyThere (meter);
    publishCounts();
}

void MeterSource::publishCounts() noexcept
{
    // Relaxed order is enough: the counts only hint whether measuring is worthwhile, and the lists
    // themselves are read under the lock.
    numInputMeters.store (inputMeters.size(), std::memory_order_relaxed);
    numOutputMeters.store (outputMeters.size(), std::memory_order_relaxed);
}

void MeterSource::addInputMeter (LevelMeterTarget* meter) { add (inputMeters, meter); }

void MeterSource::addOutputMeter (LevelMeterTarget* meter) { add (outputMeters, meter); }

void MeterSource::removeMeter (LevelMeterTarget* meter)
{
    const juce::ScopedLock scopedLock (lock);
    // removeFirstMatchingValue also shrinks the storage once less than half is used.
    inputMeters.removeFirstMatchingValue (meter);
    outputMeters.removeFirstMatchingValue (meter);
    publishCounts();
}

int MeterSource::getNumInputMeters() const
{
    const juce::ScopedLock scopedLock (lock);
    return inputMeters.size();
}

int MeterSource::getNumOutputMeters() const
{
    const juce::ScopedLock scopedLock (lock);
    return outputMeters.size();
}
