// Windows paint at most at the cap, whatever rate the display tells (or
// does not tell, as a bare X server does).
#include "support/TestHelpers.h"
#include "ui/look/WindowFrameRate.h"
#include <gtest/gtest.h>

// Checks the rule on a single display object with made-up rates first, and then its effect on the
// real display list.
TEST (WindowFrameRate, DisplayRatesAreCappedAndAMissingRateCountsAsTheFrameworks)
{
    struct Case
    {
        std::optional<double> told;
        double expected;
    };
    // A missing rate and 0 both give the cap, 144.0 is cut down to it, and 20.0 passes through
    // because it lies below.
    for (const auto& c : { Case { std::nullopt, WindowFrameRate::maxFramesPerSecond },
                           Case { 0.0, WindowFrameRate::maxFramesPerSecond },
                           Case { 144.0, WindowFrameRate::maxFramesPerSecond },
                           Case { 60.0, WindowFrameRate::maxFramesPerSecond },
                           Case { 20.0, 20.0 } })
    {
        juce::Displays::Display display;
        display.verticalFrequencyHz = c.told;
        EXPECT_DOUBLE_EQ (WindowFrameRate::framesPerSecondOn (display), c.expected)
            << (c.told ? *c.told : -1.0);
    }

    // The checks above need no display and have already run, so this returns instead of marking
    // the test as skipped.
    if (! TestHelpers::hasDisplay())
        return;
    WindowFrameRate::capDisplayRates();
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
    {
        ASSERT_TRUE (display.verticalFrequencyHz.has_value());
        EXPECT_LE (*display.verticalFrequencyHz, WindowFrameRate::maxFramesPerSecond);
    }
}
