/*
 * Builds a left-hand tab bar with three titles of different lengths and checks its geometry and
 * its painted look. The look object has to outlive the tabs, so each test declares it first. The
 * first test compares button bounds; the second takes snapshots of a front and a back tab and
 * reads colours, alpha and the title's extent from the pixels.
 */
#include "ui/UiTestSupport.h"
#include "look/ColourPalette.h"
#include "ui/look/SpecialLooks.h"
#include <gtest/gtest.h>

using namespace UiTestSupport;

namespace
{
struct OptionsTabs
{
    explicit OptionsTabs (SpecialLooks& look)
    {
        tabs.setLookAndFeel (&look);
        tabs.setTabBarDepth (59);
        // The last argument hands the content component over to juce::TabbedComponent, which
        // deletes it.
        tabs.addTab ("General", colourPanelBackground, new juce::Component(), true);
        tabs.addTab ("A title far too long to fit on two lines of a tab", colourPanelBackground,
                     new juce::Component(), true);
        tabs.addTab ("OSC", colourPanelBackground, new juce::Component(), true);
        tabs.setSize (600, 400);
    }
    // The tabs refer to the look without owning it, so it is detached before they are destroyed.
    ~OptionsTabs() { tabs.setLookAndFeel (nullptr); }

    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtLeft };
};
} // namespace

TEST (SpecialLooks, EveryTabHasTheSameLengthWhateverItsTitle)
{
    SpecialLooks look;
    OptionsTabs options (look);
    auto& bar = options.tabs.getTabbedButtonBar();
    ASSERT_EQ (bar.getNumTabs(), 3);
    for (int i = 0; i < bar.getNumTabs(); ++i)
    {
        auto* tab = bar.getTabButton (i);
        EXPECT_EQ (tab->getHeight(), 40) << i; // the length along a left-hand bar
        EXPECT_EQ (tab->getWidth(), 59) << i;
        if (i > 0) // the drawn areas follow each other without overlap
        {
            auto* previous = bar.getTabButton (i - 1);
            // An active area is relative to its own button, so the button's y is added to compare
            // both in the bar's coordinates.
            EXPECT_EQ (tab->getY() + tab->getActiveArea().getY(),
                       previous->getY() + previous->getActiveArea().getBottom());
        }
    }
    EXPECT_EQ (look.getTabButtonOverlap (59), 0);
    EXPECT_EQ (look.getTabButtonSpaceAroundImage(), 4);
}

TEST (SpecialLooks, FrontTabIsOpaquePanelColourWithHorizontalTitle)
{
    SpecialLooks look;
    OptionsTabs options (look);
    auto& bar = options.tabs.getTabbedButtonBar();
    bar.setCurrentTabIndex (0);

    auto* front = bar.getTabButton (0);
    auto* back = bar.getTabButton (2);
    auto frontImage = front->createComponentSnapshot (front->getLocalBounds(), true);
    auto backImage = back->createComponentSnapshot (back->getLocalBounds(), true);

    const auto area = front->getActiveArea();
    // A point near the corner, away from the title, shows the plain fill.
    const int x = area.getX() + 5, y = area.getY() + 4;
    EXPECT_EQ (frontImage.getPixelAt (x, y).getARGB(), colourPanelBackground.getARGB());
    EXPECT_LT (backImage.getPixelAt (x, y).getAlpha(), 0xff); // shows what lies behind
    EXPECT_FALSE (near (backImage.getPixelAt (x, y), colourPanelBackground, 2));

    // The 2 pixels at the bar's far side stay outside the tab's outline.
    EXPECT_LT (frontImage.getPixelAt (area.getRight() - 1, area.getCentreY()).getAlpha(), 0xff);
    EXPECT_TRUE (near (frontImage.getPixelAt (area.getRight() - 2, area.getCentreY()), juce::Colours::black, 30));

    // White title, laid out horizontally: wider than tall.
    juce::Rectangle<int> text;
    for (int py = 0; py < frontImage.getHeight(); ++py)
        for (int px = 0; px < frontImage.getWidth(); ++px)
            if (frontImage.getPixelAt (px, py).getBrightness() > 0.8f)
                text = text.isEmpty() ? juce::Rectangle<int> (px, py, 1, 1)
                                      : text.getUnion ({ px, py, 1, 1 });
    // A rotated title would be taller than wide. With no bright pixel found both sides are 0, and
    // the check fails as well.
    EXPECT_GT (text.getWidth(), 2 * text.getHeight()) << text.toString();
}
