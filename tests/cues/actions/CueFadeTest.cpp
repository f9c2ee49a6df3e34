/*
 * Checks the arithmetic that carries a cue's value to its target in 5 ms ticks. A small fading
 * action fixes its step size when it starts, then applies it once per tick and records each value,
 * so the first test can count the steps and look for overshoot. The second calls the step
 * functions directly with edge cases.
 */
#include "cues/actions/CueFade.h"
#include "cues/CueTestSupport.h"

namespace
{
// A fading action in the way of the fading cue types: the step is computed
// when the cue starts; every action tick counts 5 ms and moves the value.
class FadingCue : public CueAction
{
public:
    FadingCue (double& valueToFade, double targetValue) : CueAction (22), value (valueToFade), target (targetValue) {}

    void onStart (DataModule& dm) override
    {
        CueAction::onStart (dm);
        // The step depends on the value at this moment, so value must hold its starting point
        // before the cue starts; 0.2 to 0.9 over 12 ms gives 0.7 / 3 per tick.
        fadeStep = CueFade::getStep (value, target, getFadeTime());
    }

    bool perform (CueListHost&, DataModule&) override
    {
        if (getFadeTime() <= 0)
        {
            value = target;
            return true;
        }

        // The finishing call comes after the last step and records nothing: for 12 ms the steps
        // end at 5, 10 and 15 ms, and the fourth call sees 15 >= 12.
        if (getActionElapsed() >= getFadeTime())
            return true;

        const bool last = advanceFade();
        value = CueFade::applyStep (value, fadeStep, target, last);
        history.push_back (value);
        return false;
    }

    // Refers to the caller's variable, which must outlive the cue.
    double& value;
    double target;
    std::vector<double> history;
};
} // namespace

TEST (CueFade, EveryFadeTimeLandsOnTheTargetWithoutPassingIt)
{
    DataModule::Ptr dataModule = DataModule::createWithoutAudioCore();
    TestCueHost host;

    struct Case
    {
        juce::int64 fadeTime;
        double from, to;
        size_t steps;
    };
    // The expected steps are the fade time over 5, rounded up: 999 ms needs 200 and 1003 ms needs
    // 201. The last case has no distance to cover but still runs its two steps.
    const Case cases[] = {
        { 1, 0.0, 1.0, 1 },      { 4, 1.0, 0.0, 1 },     { 5, 0.0, 1.0, 1 },      { 6, 0.0, 1.0, 2 },
        { 12, 0.2, 0.9, 3 },     { 13, 120.0, 90.0, 3 }, { 1000, 0.0, 1.0, 200 }, { 1003, 1.0, 0.25, 201 },
        { 999, 60.0, 180.0, 200 }, { 10, 0.5, 0.5, 2 },
    };

    for (const auto& c : cases)
    {
        double value = c.from;
        FadingCue cue (value, c.to);
        cue.setDuration (c.fadeTime);
        cue.start (*dataModule);
        // The bound keeps a cue that does not stop from hanging the test.
        for (int i = 0; i < 10000 && cue.isRunningFlagSet(); ++i)
            cue.tick (host, *dataModule);

        ASSERT_EQ (cue.history.size(), c.steps) << c.fadeTime;
        // Equality can be demanded because the last step returns the target itself, not a sum of
        // rounded steps.
        EXPECT_EQ (value, c.to) << c.fadeTime; // exactly

        const auto low = std::min (c.from, c.to), high = std::max (c.from, c.to);
        for (auto v : cue.history)
        {
            EXPECT_GE (v, low) << c.fadeTime;
            EXPECT_LE (v, high) << c.fadeTime;
        }
    }
}

TEST (CueFade, MultiplesOf5msKeepTheIntegerDividedStep)
{
    for (juce::int64 fadeTime : { 5, 10, 100, 1000, 60000 })
    {
        EXPECT_EQ (CueFade::getNumSteps (fadeTime), fadeTime / 5);
        EXPECT_EQ (CueFade::getStep (0.25, 0.75, fadeTime), (0.75 - 0.25) / (double) (fadeTime / 5));
    }

    // Other times divide by the number of ticks that actually run.
    EXPECT_EQ (CueFade::getNumSteps (12), 3);
    EXPECT_EQ (CueFade::getNumSteps (3), 1);
    EXPECT_EQ (CueFade::getNumSteps (0), 0);
    EXPECT_EQ (CueFade::getNumSteps (-5), 0);
    EXPECT_EQ (CueFade::getStep (1.0, 4.0, 0), 3.0); // no fade: the whole way
    EXPECT_EQ (CueFade::getStep (2.0, 2.0, 12), 0.0);

    // A step never carries past the target, whichever way it moves.
    EXPECT_EQ (CueFade::applyStep (0.9, 0.2, 1.0, false), 1.0);
    // 0.1 - 0.2 would give -0.1, so the downward step is held at 0.0.
    EXPECT_EQ (CueFade::applyStep (0.1, -0.2, 0.0, false), 0.0);
    EXPECT_DOUBLE_EQ (CueFade::applyStep (0.5, 0.2, 1.0, false), 0.7);
    // The last flag overrides the sum, which would only reach 0.7.
    EXPECT_EQ (CueFade::applyStep (0.5, 0.2, 1.0, true), 1.0);
}
