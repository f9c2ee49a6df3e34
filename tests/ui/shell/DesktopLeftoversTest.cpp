// What the program puts away on the desktop at quit, while the display is
// still open: a fade's stand-in window left for the desktop's own end would
// free its image on a closed display.
#include "support/TestHelpers.h"
#include "ui/shell/DesktopLeftovers.h"
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

TEST (DesktopLeftovers, AFadeStillRunningAndALookStillHeldArePutAway)
{
    if (! TestHelpers::hasDisplay())
        GTEST_SKIP() << "needs a display";

    auto& desktop = juce::Desktop::getInstance();
    const int componentsBefore = desktop.getNumComponents();

    juce::LookAndFeel_V4 look;
    juce::Component child;
    juce::Component window;
    window.addAndMakeVisible (child);
    child.setLookAndFeel (&look);
    window.setBounds (100, 100, 200, 120);
    window.addToDesktop (0);
    window.setVisible (true);

    // A long fade, so that it is still running when the quit comes: its
    // stand-in is a desktop window of its own.
    desktop.getAnimator().fadeOut (&window, 60000);
    ASSERT_TRUE (desktop.getAnimator().isAnimating());
    ASSERT_EQ (desktop.getNumComponents(), componentsBefore + 2) << "the window and the fade's stand-in";

    DesktopLeftovers::putAway();

    EXPECT_FALSE (desktop.getAnimator().isAnimating());
    EXPECT_EQ (desktop.getNumComponents(), componentsBefore + 1) << "the stand-in went; the window is its owner's";
    EXPECT_EQ (&child.getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel()) << "the child let go of its look";
}
