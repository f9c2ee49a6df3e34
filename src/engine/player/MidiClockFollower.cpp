/*
 * Turns clock ticks into a raw or averaged tempo. All measuring happens in tick; the other methods
 * only change or copy the state it works on, under the same lock. A zero referenceTime makes the
 * next tick open a measurement, and historyIndex marks where the next tempo goes in a list that
 * grows to its limit and is then overwritten from the start.
 */
#include "engine/player/MidiClockFollower.h"
#include "engine/player/TempoTapper.h"

double MidiClockFollower::tick (double nowMs)
{
    const juce::ScopedLock sl (lock);

    if (referenceTime == 0.0)
    {
        referenceTime = nowMs;
        tickCount = 0;
        return 0.0;
    }

    if (++tickCount < ticksPerMeasurement)
        return 0.0;

    const double elapsed = nowMs - referenceTime;
    tickCount = 0;
    referenceTime = nowMs;

    if (! (elapsed > 0.0))
        return 0.0;

    // Six ticks are a quarter of a beat, so 125 ms gives 15000 / 125 = 120 BPM.
    const double rawTempo = 15000.0 / elapsed;
    if (! TempoTapper::isUsableTempo (rawTempo))
        return 0.0;

    if (! averaging)
        return rawTempo;

    if (historyIndex >= maxHistorySize)
        historyIndex = 0;

    if (std::abs (rawTempo - lastClockTempo) > jumpThreshold)
    {
        history.clearQuick();
        historyIndex = 0;
    }

    lastClockTempo = rawTempo;

    if (historyIndex < history.size())
    {
        history.set (historyIndex, rawTempo);
    }
    else
    {
        history.add (rawTempo);
        historyIndex = history.size() - 1;
    }

    ++historyIndex;

    double sum = 0.0;
    for (auto t : history)
        sum += t;

    return std::round (sum / history.size());
}

void MidiClockFollower::restartMeasurement()
{
    const juce::ScopedLock sl (lock);
    // Clearing the reference is enough: the tick that sets it again also zeroes tickCount.
    referenceTime = 0.0;
}

void MidiClockFollower::resetForSync()
{
    const juce::ScopedLock sl (lock);
    referenceTime = 0.0;
    history.clearQuick();
    historyIndex = 0;
    for (int i = 0; i < 10; ++i)
        history.add (120.0);
}

void MidiClockFollower::clearHistory()
{
    const juce::ScopedLock sl (lock);
    history.clearQuick();
    historyIndex = 0;
}

void MidiClockFollower::setAveraging (bool shouldAverage)
{
    const juce::ScopedLock sl (lock);
    averaging = shouldAverage;
}

bool MidiClockFollower::isAveraging() const
{
    const juce::ScopedLock sl (lock);
    return averaging;
}

juce::Array<double> MidiClockFollower::getHistory() const
{
    const juce::ScopedLock sl (lock);
    return history;
}
