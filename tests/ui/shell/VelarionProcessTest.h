#pragma once

// The fixture of the tests that run the built Velarion as a child process:
// skipped without a display, and started, settled and quit with time limits.

#include "support/TestHelpers.h"
#include "ui/shell/VelarionProcess.h"
#include <gtest/gtest.h>
#include <csignal>

class VelarionProcessTest : public ::testing::Test
{
protected:
    // (A start that loads a show of 32 plug-ins takes about 8 s on a quiet
    // machine, and took over 30 s beside two other test runs.)
    static constexpr int startLimitMs = 120000;
    static constexpr int quitLimitMs = 15000;

    void SetUp() override
    {
        if (! TestHelpers::hasDisplay())
            GTEST_SKIP() << "Velarion needs a display";
        ASSERT_TRUE (VelarionProcess::executable().existsAsFile()) << VelarionProcess::executable().getFullPathName();
    }

    /** Started and settled: a new header in the debug log (start-up is over
        then; an unclean run's log is kept, so its header does not count). */
    static ::testing::AssertionResult startAndSettle (VelarionProcess& velarion,
                                                      const juce::StringArray& arguments = {},
                                                      const juce::StringPairArray& environment = {})
    {
        auto headers = [&] {
            juce::StringArray lines;
            velarion.dataFile ("CrashLogs/debuglog.txt").readLines (lines);
            int count = 0;
            for (auto& line : lines)
                count += line.startsWith ("Log started: ") ? 1 : 0;
            return count;
        };
        const auto before = headers();
        if (! velarion.start (arguments, environment))
            return ::testing::AssertionFailure() << "not started";
        if (! VelarionProcess::waitUntil ([&] { return headers() > before; }, startLimitMs))
            return ::testing::AssertionFailure() << "start-up did not finish: " << velarion.describe();
        return ::testing::AssertionSuccess();
    }

    /** The signal, then a clean exit within the limit. */
    static ::testing::AssertionResult quitWith (VelarionProcess& velarion, int signal = SIGTERM)
    {
        velarion.signal (signal);
        if (! velarion.waitForExit (quitLimitMs))
            return ::testing::AssertionFailure() << "did not quit: " << velarion.describe();
        if (! velarion.process().exitedWith (0))
            return ::testing::AssertionFailure() << "unclean exit: " << velarion.describe();
        return ::testing::AssertionSuccess();
    }
};
