// The tooltip window is there while the mouse is over a window of the
// program, and gone, with its polling, while the
// mouse is elsewhere.
#include "support/TestHelpers.h"
#include "ui/FakeMouse.h"
#include "ui/look/TooltipsUnderMouse.h"
#include "ui/shell/VelarionProcess.h"
#include <gtest/gtest.h>

namespace
{
struct TippedWindow : juce::Component, juce::SettableTooltipClient
{
    TippedWindow()
    {
        setTooltip ("Adds a chain");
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
