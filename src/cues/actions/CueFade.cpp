/*
 * Splits a fade into equal steps: the tick count sizes the step, and a caller then applies that
 * step to its current value once per tick.
 */
#include "cues/actions/CueFade.h"
#include "cues/list/Cue.h"

juce::int64 CueFade::getNumSteps (juce::int64 fadeTimeMs) noexcept
{
    if (fadeTimeMs <= 0)
        return 0;

    // Adding tickMs - 1 makes the integer division round up: with 5 ms ticks, 12 ms gives 16 / 5 =
    // 3.
    return (fadeTimeMs + Cue::tickMs - 1) / Cue::tickMs;
}

double CueFade::getStep (double current, double target, juce::int64 fadeTimeMs) noexcept
{
    if (target == current)
        return 0.0;

    const auto steps = getNumSteps (fadeTimeMs);
    return steps > 0 ? (target - current) / (double) steps : target - current;
}

double CueFade::applyStep (double value, double step, double target, bool isLastStep) noexcept
{
    if (isLastStep)
        return target;

    const auto next = value + step;

    if ((step > 0.0 && next > target) || (step < 0.0 && next < target))
        return target;

    return next;
}
