// The tooltip window is there while the mouse is over a window of the
// program, and gone, with its polling, while the mouse is elsewhere or
// rests where no tip shows.
#include "support/TestHelpers.h"
#include "ui/FakeMouse.h"
#include "ui/look/TooltipsUnderMouse.h"
#include "ui/shell/VelarionProcess.h"
#include <gtest/gtest.h>

namespace
{
struct TippedWindow : juce::Component, juce::SettableTooltipClient
{
    explicit TippedWindow (const juce::String& tip = "Adds a chain")
    {
        setTooltip (tip);
        setOpaque (true);
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }
};
} // namespace

TEST (TooltipsUnderMouse, TheWindowIsThereOnlyWhileTheMouseIsOverTheProgram)
{
    if (! TestHelpers::hasDisplay())
        GTEST_SKIP() << "needs a display";
    FakeMouse mouse;
    if (! mouse.isAvailable())
        GTEST_SKIP() << "needs the XTest extension";
    const XWindows::KeyboardLock inputLock; // the pointer is shared

    TippedWindow window;
    window.setBounds (1700, 700, 160, 100);
    window.addToDesktop (0);
    window.setAlwaysOnTop (true);
    window.setVisible (true);
    TestHelpers::runMessageLoopFor (200);

    TooltipsUnderMouse tooltips (100);
    mouse.moveTo ({ 5, 1075 }); // a corner no test window covers
    tooltips.setEnabled (true);
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return tooltips.getWindow() == nullptr; }, 3000));

    // Over the window: the tooltip window comes.
    mouse.moveTo ({ 1780, 750 });
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return tooltips.getWindow() != nullptr; }, 3000));

    // Away: the window goes.
    mouse.moveTo ({ 5, 1075 });
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return tooltips.getWindow() == nullptr; }, 3000));

    // Off: no window even with the mouse over the program.
    mouse.moveTo ({ 1780, 750 });
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return tooltips.getWindow() != nullptr; }, 3000));
    tooltips.setEnabled (false);
    EXPECT_EQ (tooltips.getWindow(), nullptr);
    TestHelpers::runMessageLoopFor (2 * TooltipsUnderMouse::checkIntervalMs);
    EXPECT_EQ (tooltips.getWindow(), nullptr);
    mouse.moveTo ({ 5, 1075 });
}

TEST (TooltipsUnderMouse, TheWindowRestsWhileTheMouseStaysStillWhereNoTipShows)
{
    if (! TestHelpers::hasDisplay())
        GTEST_SKIP() << "needs a display";
    FakeMouse mouse;
    if (! mouse.isAvailable())
        GTEST_SKIP() << "needs the XTest extension";
    const XWindows::KeyboardLock inputLock; // the pointer is shared

    TippedWindow plain (juce::String {}), tipped;
    plain.setBounds (1500, 700, 160, 100);
    tipped.setBounds (1700, 700, 160, 100);
    for (auto* window : { &plain, &tipped })
    {
        window->addToDesktop (0);
        window->setAlwaysOnTop (true);
        window->setVisible (true);
    }
    // Tips show only while the program is the active application.
    tipped.setWantsKeyboardFocus (true);
    tipped.toFront (true);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([] { return juce::Process::isForegroundProcess(); }, 5000))
        << "waited for the program to be the active application";

    TooltipsUnderMouse tooltips (100);
    mouse.moveTo ({ 5, 1075 }); // a corner no test window covers
    tooltips.setEnabled (true);
    const auto restLimitMs = 10 * tooltips.getRestAfterMs();

    // Still over a window without a tip: the window comes, then rests.
    mouse.moveTo ({ 1580, 750 });
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return tooltips.getWindow() != nullptr; }, 3000))
        << "waited for the tooltip window over the window without a tip";
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return tooltips.getWindow() == nullptr; }, restLimitMs))
        << "waited for the tooltip window to rest";
    EXPECT_NE (juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse(), nullptr);

    // A move wakes it again.
    mouse.moveTo ({ 1600, 760 });
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return tooltips.getWindow() != nullptr; }, 3000))
        << "waited for the tooltip window after a move";

    // Still over a window with a tip: the tip shows and the window stays.
    mouse.moveTo ({ 1780, 750 });
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil (
        [&] { return tooltips.getWindow() != nullptr && tooltips.getWindow()->isVisible(); }, restLimitMs))
        << "waited for the tip to show";
    TestHelpers::runMessageLoopFor (tooltips.getRestAfterMs() + 2 * TooltipsUnderMouse::checkIntervalMs);
    ASSERT_NE (tooltips.getWindow(), nullptr);
    EXPECT_TRUE (tooltips.getWindow()->isVisible());

    mouse.moveTo ({ 5, 1075 });
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return tooltips.getWindow() == nullptr; }, 3000));
}
