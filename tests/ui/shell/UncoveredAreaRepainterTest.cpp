// What a closed window leaves on a display without a window manager (the
// test display has none): the window below paints the uncovered area again
// at once, with no mouse move or other event to wake it.
#include "support/TestHelpers.h"
#include "ui/FakeMouse.h"
#include "ui/UiTestSupport.h"
#include "ui/shell/UncoveredAreaRepainter.h"
#include "ui/shell/VelarionProcess.h"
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

// A click that one of the framework's round trips read into its queue (here
// the question where the pointer is) is handled without a mouse move or
// any other event: before, it waited for the next one, and a click on a
// button while the pointer stayed still did nothing.
TEST (UncoveredAreaRepainter, AClickLeftInTheFrameworksQueueIsHandledWithoutAMouseMove)
{
    if (! TestHelpers::hasDisplay())
        GTEST_SKIP() << "needs a display";
    FakeMouse mouse;
    if (! mouse.isAvailable())
        GTEST_SKIP() << "needs the XTest extension";
    const XWindows::KeyboardLock inputLock; // the pointer is shared

    struct ButtonWindow : juce::Component
    {
        ButtonWindow()
        {
            setOpaque (true);
            addAndMakeVisible (button);
            button.onClick = [this] { ++clicks; };
            setBounds (600, 400, 200, 100);
            button.setBounds (getLocalBounds());
            addToDesktop (0);
            setVisible (true);
        }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
        juce::TextButton button { "Press" };
        int clicks = 0;
    } window;
    ASSERT_TRUE (screenShows ({ 610, 410 }, window.button.findColour (juce::TextButton::buttonColourId)))
        << "waited for the button to show";
    const juce::Point<int> centre (700, 450);
    mouse.moveTo (centre);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return window.button.isOver(); }, 5000))
        << "waited for the button to see the pointer";

    UncoveredAreaRepainter repainter;
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! repainter.isWaitingForAWindow(); }, 5000))
        << "waited for the watcher to follow a window";

    // At rest nothing waits in the queue: a second of frames sends no wake.
    // (A loaded machine may still be delivering the events of the set-up,
    // the pointer's arrival and the button's repaint: a few seconds are
    // given to come to rest.)
    int frames = 0;
    const juce::VBlankAttachment counter (&window, [&frames] { ++frames; });
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return frames >= 3; }, 5000)) << "waited for 3 frames";
    int wakesInASecond = -1;
    for (int second = 0; second < 5 && wakesInASecond != 0; ++second)
    {
        const int wakesBefore = repainter.getNumWakesSent();
        frames = 0;
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return frames >= 25; }, 10000)) << "waited for 25 frames";
        wakesInASecond = repainter.getNumWakesSent() - wakesBefore;
    }
    EXPECT_EQ (wakesInASecond, 0) << "woke the framework with nothing waiting, in each of 5 seconds at rest";

    for (int round = 0; round < 3; ++round)
    {
        // What the last round's click brought (the button's repaint and
        // its answers) has come and gone: only the question below leaves
        // anything waiting.
        frames = 0;
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return frames >= 3; }, 5000)) << "waited for 3 frames";
        const int before = window.clicks;
        const int wakesBefore = repainter.getNumWakesSent();
        mouse.setButton (true);
        mouse.setButton (false);
        // The question reads the press and the release into the queue (the
        // server has them: the fake mouse's calls wait for it).
        juce::ignoreUnused (juce::ModifierKeys::getCurrentModifiersRealtime());
        EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return window.clicks > before; }, 3000))
            << "round " << round << ": the click waited in the queue for 3 s";
        EXPECT_GT (repainter.getNumWakesSent(), wakesBefore) << "round " << round;
    }
}
