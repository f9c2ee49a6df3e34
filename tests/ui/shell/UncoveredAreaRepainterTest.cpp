// What a closed window leaves on a display without a window manager (the
// test display has none): the window below paints the uncovered area again
// at once, with no mouse move or other event to wake it.
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"
#include "ui/shell/UncoveredAreaRepainter.h"
#include <gtest/gtest.h>

namespace
{
struct FilledWindow : juce::Component
{
    FilledWindow (juce::Colour c, juce::Rectangle<int> area) : colour (c)
    {
        setOpaque (true);
        setBounds (area);
        addToDesktop (0);
        setVisible (true);
    }

    void paint (juce::Graphics& g) override { g.fillAll (colour); }

    juce::Colour colour;
};

/** Waits until the screen shows the colour at the point. */
bool screenShows (juce::Point<int> point, juce::Colour colour)
{
    return TestHelpers::runMessageLoopUntil (
        [&] {
            const auto image = UiTestSupport::grabScreen ({ point.x, point.y, 1, 1 });
            return image.isValid() && UiTestSupport::near (image.getPixelAt (0, 0), colour, 2);
        },
        1000);
}
} // namespace

TEST (UncoveredAreaRepainter, AClosedOrHiddenWindowsAreaIsPaintedAgainWithoutAMouseMove)
{
    if (! TestHelpers::hasDisplay())
        GTEST_SKIP() << "needs a display";

    const juce::Colour belowColour (0xffc03020), aboveColour (0xff2050d0);
    FilledWindow below (belowColour, { 300, 200, 400, 300 });
    const juce::Point<int> middle (500, 350);
    ASSERT_TRUE (screenShows (middle, belowColour)) << "waited for the lower window to show";

    UncoveredAreaRepainter repainter;

    // Closed: the window goes with its native window.  Whether the server's
    // Expose is left waiting depends on timing, so a few windows are closed.
    for (int round = 0; round < 4; ++round)
    {
        auto above = std::make_unique<FilledWindow> (aboveColour, juce::Rectangle<int> { 350, 250, 300, 200 });
        ASSERT_TRUE (screenShows (middle, aboveColour)) << "waited for the upper window to show";
        repainter.check(); // it has seen the window (a window stands longer than one look)
        above.reset();
        ASSERT_TRUE (screenShows (middle, belowColour))
            << "waited for the lower window to paint what closed window " << round << " covered";
    }

    // Hidden: the window stays, its native window is unmapped.
    FilledWindow hidden (aboveColour, { 350, 250, 300, 200 });
    ASSERT_TRUE (screenShows (middle, aboveColour)) << "waited for the upper window to show";
    repainter.check();
    hidden.setVisible (false);
    EXPECT_TRUE (screenShows (middle, belowColour))
        << "waited for the lower window to paint what the hidden one covered";
}

// The watcher looks at the frames of a window that exists; its own timer
// runs only while there is none, and a window it follows may go.
TEST (UncoveredAreaRepainter, LooksAtAWindowsFramesAndPollsOnlyWithoutAWindow)
{
    if (! TestHelpers::hasDisplay())
        GTEST_SKIP() << "needs a display";
    if (juce::ComponentPeer::getNumPeers() != 0)
        GTEST_SKIP() << "another test left a window";

    UncoveredAreaRepainter repainter;
    EXPECT_TRUE (repainter.isWaitingForAWindow());

    auto first = std::make_unique<FilledWindow> (juce::Colours::green, juce::Rectangle<int> { 1500, 800, 200, 150 });
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! repainter.isWaitingForAWindow(); }, 5000))
        << "waited for the watcher to follow the first window";

    const juce::Colour belowColour (0xffc03020), aboveColour (0xff2050d0);
    FilledWindow below (belowColour, { 300, 200, 400, 300 });
    const juce::Point<int> middle (500, 350);
    ASSERT_TRUE (screenShows (middle, belowColour)) << "waited for the lower window to show";

    // The followed window goes; then a window is hidden, and nothing but the
    // frames of the one left can look.
    first.reset();
    FilledWindow hidden (aboveColour, { 350, 250, 300, 200 });
    ASSERT_TRUE (screenShows (middle, aboveColour)) << "waited for the upper window to show";
    int frames = 0;
    const juce::VBlankAttachment counter (&below, [&frames] { ++frames; });
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return frames >= 2; }, 5000))
        << "waited for two frames of the lower window";
    hidden.setVisible (false);
    EXPECT_TRUE (screenShows (middle, belowColour))
        << "waited for the lower window to paint what the hidden one covered";

    // No window left: the timer looks for the next one.
    hidden.removeFromDesktop();
    below.removeFromDesktop();
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return repainter.isWaitingForAWindow(); }, 5000))
        << "waited for the watcher to poll again once no window was left";
}
