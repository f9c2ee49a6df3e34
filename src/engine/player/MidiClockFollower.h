#pragma once

#include <juce_core/juce_core.h>

/** Measures the tempo of an incoming MIDI clock (24 ticks per quarter note).

    Every sixth tick (one sixteenth note) ends a measurement: the tempo is
    15000 / the milliseconds since the tick that started it.  With averaging
    on, the tempo is the rounded mean of the last 21 measurements; a jump of
    more than 10 BPM starts the history afresh, so that a tempo change is
    followed at once.

    A measurement over no time at all (ticks delivered in one burst) or with
    a tempo outside the usable range (a clock that stalled and resumed, a
    flood of ticks) gives no tempo and leaves the history alone: the tempo
    stays as it was and the next measurement starts at that tick.

    The clock's ticks arrive on the MIDI thread and the set-up changes on the
    message thread; the state is guarded by a lock of its own (neither thread
    is real-time). */
class MidiClockFollower
{
public:
    MidiClockFollower() = default;

    static constexpr int ticksPerMeasurement = 6;
    static constexpr int maxHistorySize = 21;
    /** A raw tempo further than this from the previous one restarts the
        average. */
    static constexpr double jumpThreshold = 10.0;

    /** A clock tick at the given time (the high-resolution millisecond
        counter).  Returns the new tempo when this tick ended a measurement
        that gave one, else 0. */
    double tick (double nowMs);

    /** Start or continue: the next tick starts a new measurement. */
    void restartMeasurement();

    /** Sync switched on or off: the next tick starts a new measurement and
        the history becomes ten values of 120 BPM. */
    void resetForSync();

    /** Empties the history. */
    void clearHistory();

    void setAveraging (bool shouldAverage);
    bool isAveraging() const;

    /** A copy of the history of raw tempos. */
    juce::Array<double> getHistory() const;

private:
    juce::CriticalSection lock;
    bool averaging = false;
    double referenceTime = 0.0; // 0: no measurement running
    double lastClockTempo = 0.0;
    int tickCount = 0;
    juce::Array<double> history;
    int historyIndex = 0;

    JUCE_DECLARE_NON_COPYABLE (MidiClockFollower)
};
