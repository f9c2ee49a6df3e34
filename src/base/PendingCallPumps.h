#pragma once

#include <juce_events/juce_events.h>
#include <algorithm>
#include <vector>

/** What every PendingCallPump shares: its timer and its rest.

    A pump ticks every intervalMs while work arrives; after a second without
    any it rests.  A resting pump looks for work every restingIntervalMs on
    its own timer, or, while the ticks come from outside
    (setRestingTicksFromOutside), only when tickResting is called: the
    program calls it on each frame of its main window, whose frame timer
    runs anyway, so a rig at rest is woken by no pump at all.  (The threads
    that bring work may be audio threads: they never start a timer, so a
    resting pump must look for itself.)

    Message thread only. */
class PendingCallPumps : private juce::Timer
{
public:
    /** On: every resting pump stops its timer and looks for work at each
        tickResting; off: resting pumps tick on their own timers again.
        Whoever turns it on must call tickResting regularly until it turns
        it off. */
    static void setRestingTicksFromOutside (bool fromOutside)
    {
        ticksFromOutside = fromOutside;
        for (auto* pump : pumps)
            if (pump->resting)
                pump->rest();
    }

    static bool areRestingTicksFromOutside() noexcept { return ticksFromOutside; }

    /** Every resting pump looks for work now (a pump handling work may
        delete itself or another pump). */
    static void tickResting()
    {
        const auto restingNow = pumps;
        for (auto* pump : restingNow)
            if (std::find (pumps.begin(), pumps.end(), pump) != pumps.end() && pump->resting)
                pump->timerCallback();
    }

protected:
    PendingCallPumps()
    {
        pumps.push_back (this);
        startTimer (intervalMs);
    }

    ~PendingCallPumps() override
    {
        stopTimer();
        pumps.erase (std::remove (pumps.begin(), pumps.end(), this), pumps.end());
    }

    /** A tick without work: after a second of them the pump rests. */
    void idleTick()
    {
        if (! resting && ++idleTicks >= idleTicksBeforeRest)
            rest();
    }

    /** A tick with work: a resting pump ticks at the full rate again. */
    void busyTick()
    {
        idleTicks = 0;
        if (resting)
        {
            resting = false;
            startTimer (intervalMs);
        }
    }

    bool isResting() const noexcept { return resting; }
    bool isOwnTimerRunning() const noexcept { return isTimerRunning(); }

    static constexpr int intervalMs = 25;
    static constexpr int restingIntervalMs = 100;
    static constexpr int idleTicksBeforeRest = 1000 / intervalMs;

private:
    void rest()
    {
        resting = true;
        if (ticksFromOutside)
            stopTimer();
        else
            startTimer (restingIntervalMs);
    }

    static inline std::vector<PendingCallPumps*> pumps;
    static inline bool ticksFromOutside = false;

    int idleTicks = 0;
    bool resting = false;
};
