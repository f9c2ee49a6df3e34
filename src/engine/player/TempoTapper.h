#pragma once

#include <juce_events/juce_events.h>
#include <cmath>

/** Turns a series of taps into a tempo.

    Each tap after the first of a series yields the tempo of its interval to
    the tap before; the average of the most recent of these tempos is the tap
    tempo.  A series ends when no tap follows within the reset time-out; the
    next tap then starts a new one.

    Taps that would give an absurd tempo are left out: a tap at the same time
    as the one before (two taps handled in one batch) or closer to it than
    the fastest usable tempo allows (a bouncing switch) is ignored, and a tap
    that comes so late that its tempo is below the slowest usable one (the
    time-out was held up) starts a new series.  The tempo stays as it was.

    Every tap that counts sends a change message.  Message thread only. */
class TempoTapper : public juce::Timer,
                    public juce::ChangeBroadcaster
{
public:
    TempoTapper() = default;
    ~TempoTapper() override;

    /** The range of tempos (beats per minute) that taps and the MIDI clock
        may set. */
    static constexpr double minimumTempo = 20.0;
    static constexpr double maximumTempo = 999.0;

    static bool isUsableTempo (double bpm) noexcept
    {
        return std::isfinite (bpm) && bpm >= minimumTempo && bpm <= maximumTempo;
    }

    /** How long after the last tap a series ends. */
    static constexpr int resetTimeoutMs = 2000;

    /** One tap at the given time (the high-resolution millisecond counter).
        At most maxTapCount recent tap tempos are averaged (at least one).
        Returns the new average tap tempo, or 0 when the tap gave none (the
        first tap of a series, or a tap that was left out). */
    double tap (double nowMs, int maxTapCount);

    double getAverageTapTempo() const noexcept { return averageTapTempo; }
    int getTapCount() const noexcept { return tapCount; }
    bool isTapping() const noexcept { return tapping; }
    const juce::Array<double>& getTapTempos() const noexcept { return tapTempos; }

    /** The reset time-out has passed: the series ends. */
    void timerCallback() override;

private:
    double averageTapTempo = 120.0;
    double lastTapTime = 0.0; // 0: no series is running
    bool tapping = false;
    juce::Array<double> tapTempos; // oldest first
    int tapCount = 0;

    JUCE_DECLARE_NON_COPYABLE (TempoTapper)
};
