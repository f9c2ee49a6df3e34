/*
 * Checks the wait box freshly built, then laid out and painted at a given size, and finally shown
 * over a parent. The tests read its public child components directly and sample single pixels for
 * the painted dots. showOver sets text, size and place, and the bar's visibility has to follow the
 * window's.
 */
#include "ui/UiTestSupport.h"
#include "ui/look/ProjectProgressWindow.h"
#include <gtest/gtest.h>

using namespace UiTestSupport;
using juce::Colour;

TEST (ProjectProgressWindow, BuildsAWaitBoxWithStatusAndEndlessProgress)
{
    ProjectProgressWindow window;
    EXPECT_EQ (window.getWidth(), 400);
    EXPECT_EQ (window.getHeight(), 100);
    ASSERT_EQ (window.getNumChildComponents(), 2);
    EXPECT_EQ (window.getChildComponent (0), &window.progressBar);
    EXPECT_EQ (window.getChildComponent (1), &window.statusLabel);
    EXPECT_EQ (window.progressBar.getName(), "progBar");
    EXPECT_EQ (window.statusLabel.getName(), "labelStatus");
    EXPECT_EQ (window.statusLabel.getText(), "Please wait");
    EXPECT_FLOAT_EQ (window.statusLabel.getFont().getHeight(), 22.0f);
    EXPECT_EQ (window.statusLabel.getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_FALSE (window.statusLabel.isEditable());
    EXPECT_EQ (window.statusLabel.findColour (juce::Label::textColourId), juce::Colours::white);
    // juce::ProgressBar draws an endless animation instead of a percentage when its value is
    // outside 0 to 1.
    EXPECT_LT (window.progress, 0.0);
    EXPECT_FALSE (window.progressBar.isVisible()) << "not shown: no animation timer";
}

TEST (ProjectProgressWindow, LayoutAndDotsAtTheShownSize)
{
    ProjectProgressWindow window;
    window.setSize (300, 120);
    // Both children keep a 16 pixel margin on the left and right: 300 - 2 * 16 = 268.
    EXPECT_EQ (window.statusLabel.getBounds(), juce::Rectangle<int> (16, 19, 268, 24));
    EXPECT_EQ (window.progressBar.getBounds(), juce::Rectangle<int> (16, 55, 268, 12));

    const Colour ground (0xff3f3f3f), green (0xff77ff58), blue (0xff58b2ff), pink (0xffe93e98);
    // Calling paint directly leaves out the children, so the image holds just the window's own
    // ground and dots.
    auto image = paintImage (300, 120, [&] (juce::Graphics& g) { window.paint (g); });
    EXPECT_TRUE (pixelIs (image, 5, 5, ground));
    EXPECT_TRUE (pixelIs (image, 119, 81, ground));
    // The dot's rim is blended with the ground, hence the wide tolerance here; 130 lies well
    // inside and has to match closely.
    EXPECT_TRUE (pixelIs (image, 121, 81, green, 40));
    EXPECT_TRUE (pixelIs (image, 130, 81, green));
    EXPECT_TRUE (pixelIs (image, 150, 81, blue));
    EXPECT_TRUE (pixelIs (image, 160, 81, ground, 2)) << "the third dot starts at 161";
    EXPECT_TRUE (pixelIs (image, 171, 81, pink));
    EXPECT_TRUE (pixelIs (image, 171, 70, ground)) << "dots start at y = 71";
    EXPECT_TRUE (pixelIs (image, 171, 88, pink));
    EXPECT_TRUE (pixelIs (image, 182, 81, ground));
}

TEST (ProjectProgressWindow, ShowsOnTopInTheMiddleOfItsParent)
{
    juce::Component root;
    root.setSize (800, 600);
    juce::Component other;
    // A sibling gives the check of the front position something to be in front of.
    root.addAndMakeVisible (other);

    ProjectProgressWindow window;
    window.showOver (root, "Loading project");
    EXPECT_EQ (window.getParentComponent(), &root);
    EXPECT_TRUE (window.isVisible());
    EXPECT_TRUE (window.isAlwaysOnTop());
    // showOver replaces the initial 400 x 100 and centres the box: (800 - 300) / 2 = 250 and (600
    // - 120) / 2 = 240.
    EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (250, 240, 300, 120));
    EXPECT_EQ (window.statusLabel.getText(), "Loading project");
    EXPECT_EQ (root.getChildComponent (root.getNumChildComponents() - 1), &window);

    // The bar animates from a timer whenever it is marked visible: only
    // while the box shows.
    EXPECT_TRUE (window.progressBar.isVisible());
    window.setVisible (false);
    EXPECT_FALSE (window.progressBar.isVisible());
    window.showOver (root, "Closing project");
    EXPECT_TRUE (window.isVisible());
    EXPECT_TRUE (window.progressBar.isVisible());
    EXPECT_EQ (window.statusLabel.getText(), "Closing project");
    // Showing again reuses the same child: still the sibling and one window.
    EXPECT_EQ (root.getNumChildComponents(), 2);
}
