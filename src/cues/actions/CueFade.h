#pragma once

#include <juce_core/juce_core.h>

/** The arithmetic of cues that move a value towards a target in 5 ms
    ticks over their fade time.

    A fade of T ms takes ceil (T / 5) ticks (the ticks that count its time),
    at least one.  Each tick moves the value by (target - start) divided by
    that count, never past the target, and the tick that ends the fade time
    sets the target exactly.  For fade times that are multiples of 5 ms this
    is the plain (target - start) / (T / 5) per tick; for other times a step
    of (target - start) / floor (T / 5) would overshoot in the extra tick,
    and fades of 1 to 4 ms would divide by zero. */
class CueFade
{
public:
    /** The number of ticks of a fade: ceil (fadeTimeMs / 5); 0 for a fade
        time of 0 or less (no fade). */
    static juce::int64 getNumSteps (juce::int64 fadeTimeMs) noexcept;

    /** The per-tick step from current to target: 0 when they are equal, the
        whole difference when there is no fade. */
    static double getStep (double current, double target, juce::int64 fadeTimeMs) noexcept;

    /** One tick: value moved by step towards target, never past it; the
        target itself when isLastStep. */
    static double applyStep (double value, double step, double target, bool isLastStep) noexcept;
};
