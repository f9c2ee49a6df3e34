/*
 * Checks the text, colours, corner text and mouse handling of FlatButton under the VelarionLook.
 * Most tests paint the button into an image through paintButton and then look at single pixels or
 * count white ones. The fixture installs the look before a test makes its button, since the
 * expected colours come from it. The last test sends mouse releases and counts the clicks.
 */
#include "ui/UiTestSupport.h"
#include "look/ColourPalette.h"
#include "ui/look/FlatButton.h"
#include "ui/look/VelarionLook.h"
#include <gtest/gtest.h>

using namespace UiTestSupport;
using juce::Colour;

namespace
{
const Colour flatButtonBackground (0xff808080);
const Colour offFill (0xff3c3c3c); // the look's TextButton colours
const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);

// Passes the highlighted and down flags straight to the button's painting, so a shade can be
// tested without moving a mouse.
juce::Image paintButton (FlatButton& b, bool highlighted = false, bool down = false)
{
    return paintImage (b.getWidth(), b.getHeight(), [&] (juce::Graphics& g) { b.paintButton (g, highlighted, down); },
                       flatButtonBackground);
}

/** The rows of the area that hold white ink: first and last, or -1. */
std::pair<int, int> inkRows (const juce::Image& image, juce::Rectangle<int> area)
{
    // The first row with ink sets first once, while last moves on with every such row. Ink in rows
    // 21 to 27 gives { 21, 27 }, a height of 27 - 21 + 1 = 7; no ink gives { -1, -1 }.
    int first = -1, last = -1;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        if (countPixels (image, { area.getX(), y, area.getWidth(), 1 }, juce::Colours::white, 80) > 0)
        {
            if (first < 0)
                first = y;
            last = y;
        }
    return { first, last };
}

class FlatButtonTest : public ::testing::Test
{
protected:
    ScopedDefaultLook<VelarionLook> look;
};
} // namespace

TEST_F (FlatButtonTest, TextIsTheGivenOneOrTheName)
{
    FlatButton named ("chainsView", "Chains", "Show the chains");
    EXPECT_EQ (named.getName(), "chainsView");
    EXPECT_EQ (named.getButtonText(), "Chains");
    EXPECT_EQ (named.getTooltip(), "Show the chains");
    EXPECT_TRUE (named.cornerText.isEmpty());

    // An empty text falls back to the name.
    FlatButton unnamed ("liveView", "", "");
    EXPECT_EQ (unnamed.getButtonText(), "liveView");
}

TEST_F (FlatButtonTest, PaintsFillFrameAndShades)
{
    FlatButton button ("b", "", "");
    button.setSize (60, 24);

    auto image = paintButton (button);
    // The point (2, 2) lies inside the one-pixel frame and away from the centred text.
    EXPECT_TRUE (pixelIs (image, 2, 2, offFill));
    EXPECT_TRUE (pixelIs (image, 0, 0, juce::Colours::black));
    EXPECT_TRUE (pixelIs (image, 59, 23, juce::Colours::black));
    EXPECT_TRUE (pixelIs (image, 30, 23, juce::Colours::black));

    // The slight shade needs only the highlight, the strong one needs highlight and down together.
    EXPECT_TRUE (pixelIs (paintButton (button, true, false), 2, 2, offFill.brighter (0.03f)));
    EXPECT_TRUE (pixelIs (paintButton (button, true, true), 2, 2, offFill.brighter (0.2f)));
    EXPECT_TRUE (pixelIs (paintButton (button, false, true), 2, 2, offFill)) << "down alone is not shaded";

    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (pixelIs (paintButton (button), 2, 2, colourActiveGreen));

    // Colours come from the button or the look, never from a parent; a
    // disabled button is not dimmed.
    juce::Component parent;
    parent.setColour (juce::TextButton::buttonOnColourId, colourAlertPink);
    parent.addAndMakeVisible (button);
    // A component counts as disabled when its parent is, so this disables the button without
    // touching it.
    parent.setEnabled (false);
    EXPECT_TRUE (pixelIs (paintButton (button), 2, 2, colourActiveGreen));
    // A colour set on the button itself comes before the look's.
    button.setColour (juce::TextButton::buttonOnColourId, colourAlertPink);
    EXPECT_TRUE (pixelIs (paintButton (button), 2, 2, colourAlertPink));
}

TEST_F (FlatButtonTest, CornerTextIsAThirdOfTheHeightAtTheBottomRight)
{
    // Name and text are both empty, so any white ink must come from the corner text.
    FlatButton button ("", "", "");
    button.setSize (100, 30);
    const auto plain = paintButton (button);
    // The area leaves out the one-pixel frame on every side.
    EXPECT_EQ (inkRows (plain, { 1, 1, 98, 28 }).first, -1) << "no text, no corner text";

    button.cornerText = "88";
    const auto image = paintButton (button);
    // The font is 30 / 3 = 10 pixels high, and digits fill only part of that, hence the range of 5
    // to 9 rows.
    const auto [top, bottom] = inkRows (image, { 1, 1, 98, 28 });
    ASSERT_GE (top, 0);
    EXPECT_GE (bottom - top + 1, 5) << "digits of a 10-pixel font";
    EXPECT_LE (bottom - top + 1, 9) << "digits of a 10-pixel font";
    EXPECT_GE (bottom, 24);
    EXPECT_EQ (countPixels (image, { 0, 0, 60, 30 }, juce::Colours::white, 80), 0) << "right-justified";
    // Columns 97 and 98 must stay free; column 99 belongs to the frame.
    EXPECT_EQ (countPixels (image, { 97, 1, 2, 28 }, juce::Colours::white, 80), 0) << "3 pixels from the right";

    // A 2-pixel button still paints (its corner text is 0.1 pixels high).
    button.setSize (40, 2);
    const auto tiny = paintButton (button);
    EXPECT_TRUE (pixelIs (tiny, 20, 0, juce::Colours::black));
}

// A partial repaint (the clip of one strip of the button) paints what the
// whole paint puts there: the corner text stays in the button's corner, and
// a strip narrower than the text's margin paints too.
TEST_F (FlatButtonTest, PartialRepaintsPaintTheSameCornerText)
{
    FlatButton button ("", "", "");
    button.setSize (100, 30);
    button.cornerText = "12";
    const auto whole = paintButton (button);
    ASSERT_GT (countPixels (whole, { 60, 15, 40, 15 }, juce::Colours::white, 80), 0);

    juce::Image strips (juce::Image::RGB, 100, 30, true);
    {
        juce::Graphics g (strips);
        g.fillAll (flatButtonBackground);
        // The widths add up to the button's 100 pixels. Strips start at 0, 2, 50, 51, 81 and 83,
        // so the narrow ones fall at the left edge, in the middle and near the corner text.
        const int widths[] = { 2, 48, 1, 30, 2, 17 };
        int x = 0;
        for (int width : widths)
        {
            // Restores the full clip after each strip. Otherwise the clips would intersect, and
            // nothing after the first strip would be painted.
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (x, 0, width, 30);
            g.setColour (juce::Colours::black);
            button.paintButton (g, false, false);
            x += width;
        }
        ASSERT_EQ (x, 100);
    }

    // Counts the differing pixels instead of checking each, so a failure gives one number and not
    // thousands of messages.
    int different = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x)
            if (! near (whole.getPixelAt (x, y), strips.getPixelAt (x, y), 2))
                ++different;
    EXPECT_EQ (different, 0) << "pixels where the strips differ from the whole button";
}

TEST_F (FlatButtonTest, OnlyTheLeftButtonClicks)
{
    FlatButton button ("b", "Go", "");
    button.setSize (60, 24);
    int clicks = 0;
    button.onClick = [&] { ++clicks; };

    // No press is sent, so the down state is set by hand; a release on a button that is not down
    // is no click.
    button.setState (juce::Button::buttonDown);
    button.mouseUp (mouseEventAt (button, { 5, 5 }, right));
    EXPECT_EQ (clicks, 0);
    EXPECT_EQ (button.getState(), juce::Button::buttonNormal) << "the pressed look ends with the release";

    // The right release put the button back to normal, so it must be pressed again.
    button.setState (juce::Button::buttonDown);
    button.mouseUp (mouseEventAt (button, { 5, 5 }, left));
    EXPECT_EQ (clicks, 1);
}
