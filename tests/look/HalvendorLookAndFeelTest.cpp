/*
 * Draws widgets and windows through the look under test into off-screen images, then checks the
 * colours of chosen pixels, so a layout change in the look can call for new probe points here. The
 * base fixture installs the look as the default before a test body runs, which lets components
 * built in the tests find its colours and fonts. A test passes a drawing lambda to paintImage and
 * examines the result with pixelIs, countPixels or getPixelAt. Tests that draw whole windows use a
 * second fixture, which skips them without a display. A probe expecting 0xff808080 looks for
 * paintImage's default background, left unpainted.
 */
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"
#include "look/ColourPalette.h"
#include "look/EmbeddedImages.h"
#include "look/HalvendorLookAndFeel.h"
#include "ui/look/VelarionLook.h"
#include <gtest/gtest.h>
#include <cmath>

using namespace UiTestSupport;
using juce::Colour;

namespace
{
// A fresh fixture object is built for each test, so colours or state changed on the look by one
// test do not reach the next.
class LookTest : public ::testing::Test
{
protected:
    // Must stay declared before the reference below: members are initialised in declaration order,
    // and the reference binds to an object inside this one.
    ScopedDefaultLook<VelarionLook> defaultLook;
    VelarionLook& look = defaultLook.look;
};

// Calling GTEST_SKIP in SetUp keeps the test body from running, so the bodies may create desktop
// windows without checking for a display themselves.
class WindowLookTest : public LookTest
{
protected:
    void SetUp() override
    {
        if (! TestHelpers::hasDisplay())
            GTEST_SKIP() << "needs a display";
    }
};

// Scans the area row by row, with the right and bottom edges exclusive, and keeps the first pixel
// of the highest perceived brightness. Text tests use it because glyph edges are blended with the
// background, so only the brightest pixel comes close to the real text colour.
Colour brightest (const juce::Image& image, juce::Rectangle<int> area)
{
    // Starting from opaque black means an empty or fully black area gives black rather than an
    // undefined colour.
    Colour best (0xff000000);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getPerceivedBrightness() > best.getPerceivedBrightness())
                best = image.getPixelAt (x, y);
    return best;
}
} // namespace

//==============================================================================
TEST_F (LookTest, ColourTableSuppliesDefaultsThatWidgetsMayOverride)
{
    // The values are written out as ARGB numbers instead of the palette constants, so a changed
    // constant shows up here as a failure.
    const std::pair<int, juce::uint32> table[] = {
        { juce::TextButton::buttonColourId, 0xff3c3c3c },
        { juce::TextButton::buttonOnColourId, 0xff99eb3f },
        { juce::TextButton::textColourOnId, 0xff000000 },
        { juce::TextEditor::backgroundColourId, 0xff565759 },
        { juce::TextEditor::highlightColourId, 0xffa9b3c2 },
        { juce::TextEditor::focusedOutlineColourId, 0xff1e1e1e },
        { juce::ComboBox::backgroundColourId, 0xff212125 },
        { juce::ComboBox::buttonColourId, 0xffb2b2b2 },
        { juce::ScrollBar::backgroundColourId, 0xff1e1e1e },
        { juce::ScrollBar::thumbColourId, 0xffebebeb },
        { juce::ScrollBar::trackColourId, 0xff3c3c3c },
        { juce::ListBox::backgroundColourId, 0xff212125 },
        { juce::Slider::textBoxBackgroundColourId, 0xff565759 },
        { juce::PopupMenu::backgroundColourId, 0xff3b3b3b }, // dark, with white text
        { juce::PopupMenu::textColourId, 0xffffffff },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xff3399ff },
        { juce::TreeView::backgroundColourId, 0xff212125 },
        { juce::TreeView::selectedItemBackgroundColourId, 0xffa9b3c2 },
        { juce::FileSearchPathListComponent::backgroundColourId, 0xff212125 },
        { juce::AlertWindow::backgroundColourId, 0xff3b3b3b }, // dark like every other window
        { juce::AlertWindow::textColourId, 0xffffffff },
        { juce::FileChooserDialogBox::titleTextColourId, 0xffffffff },
        { juce::Label::textColourId, 0xffffffff },
        { juce::Label::backgroundWhenEditingColourId, 0xff555555 },
        { juce::Label::outlineWhenEditingColourId, 0xff29aae1 },
        { juce::Toolbar::backgroundColourId, 0xff3b3b3b },
        { juce::Toolbar::buttonMouseOverBackgroundColourId, 0xff2a2a2a },
        { juce::Toolbar::buttonMouseDownBackgroundColourId, 0xff737373 },
        { HalvendorLookAndFeel::iconButtonColourId, 0xff6f798a },
        { HalvendorLookAndFeel::iconButtonOnColourId, 0xff535353 },
    };
    // The failing id is printed in hex because JUCE's colour ids are defined that way, which makes
    // the entry easy to search for.
    for (auto [id, argb] : table)
        EXPECT_EQ (look.findColour (id).getARGB(), argb) << std::hex << id;

    // Neither button is given a look of its own, so findColour falls through to the default look
    // that the fixture installed. A colour set on the component itself is found first and wins
    // over the table.
    juce::TextButton plain, own;
    own.setColour (juce::TextButton::buttonOnColourId, colourAlertPink);
    EXPECT_EQ (plain.findColour (juce::TextButton::buttonOnColourId), colourActiveGreen);
    EXPECT_EQ (own.findColour (juce::TextButton::buttonOnColourId), colourAlertPink);

    // A colour the table does not name keeps the base look's value.
    juce::LookAndFeel_V3 base;
    EXPECT_EQ (look.findColour (juce::Slider::thumbColourId), base.findColour (juce::Slider::thumbColourId));
}

TEST_F (LookTest, FontsAndSizes)
{
    juce::ComboBox small, large;
    small.setSize (100, 10);
    large.setSize (100, 30);
    // 8.5 is 0.85 of the height of 10. The same share of the larger box would be 25.5, so the
    // expected 15 pins an upper limit on the font height.
    EXPECT_FLOAT_EQ (look.getComboBoxFont (small).getHeight(), 8.5f);
    EXPECT_FLOAT_EQ (look.getComboBoxFont (small).getHorizontalScale(), 0.9f);
    EXPECT_FLOAT_EQ (look.getComboBoxFont (large).getHeight(), 15.0f);

    juce::MenuBarComponent menuBar;
    menuBar.setSize (400, 25);
    EXPECT_FLOAT_EQ (look.getMenuBarFont (menuBar, 0, "File").getHeight(), 20.0f);
    // The item width is the text width at the menu bar's own font height, rounded up so the last
    // glyph is not cut, plus 12 pixels of room. Measuring at another height than the 20 checked
    // above would give a different width.
    const float textWidth = juce::Font (20.0f).getStringWidthFloat ("File");
    EXPECT_EQ (look.getMenuBarItemWidth (menuBar, 0, "File"), (int) std::ceil (textWidth) + 12);
    EXPECT_EQ (look.getDefaultMenuBarHeight(), 25);
    EXPECT_FLOAT_EQ (look.getAlertWindowMessageFont().getHeight(), 15.0f);
    EXPECT_FLOAT_EQ (look.getAlertWindowFont().getHeight(), 18.0f);
    EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), 15.0f);
}

TEST_F (LookTest, TextIsDrawnInArialOrLiberationSans)
{
    const auto name = HalvendorLookAndFeel::getSansSerifTypefaceName();
    EXPECT_TRUE (name == "Arial" || name == "Liberation Sans") << name;
    // Accepting either name is not enough: a font that is not installed would be replaced silently
    // by some fallback when text is drawn.
    EXPECT_TRUE (juce::Font::findAllTypefaceNames().contains (name)) << name << " is not installed";

    // The font is built without a typeface name, so JUCE asks the default look which typeface to
    // use. This checks that route, where the lines above only check the name.
    juce::Font font (15.0f);
    EXPECT_EQ (font.getTypefacePtr()->getName(), name);

    auto image = paintImage (
        120, 24,
        [] (juce::Graphics& g) {
            g.setColour (juce::Colours::white);
            g.setFont (15.0f);
            g.drawText ("Velarion", 2, 0, 116, 24, juce::Justification::centredLeft);
        },
        juce::Colours::black);
    // A tolerance of 60 also counts glyph pixels that are partly blended with the black
    // background, since thin strokes may contain few pure white ones.
    EXPECT_GT (countPixels (image, image.getBounds(), juce::Colours::white, 60), 30) << "text came out blank";
}

//==============================================================================
TEST_F (LookTest, TickBoxShowsItsStateOnlyAsTheSquaresColour)
{
    struct Case
    {
        bool ticked, enabled, over;
        juce::uint32 expected;
    };
    // The disabled colours are the enabled ones with the channels divided by 1.5: red 153 becomes
    // 102 and 100 becomes 66. Hovering divides the distance to 255 by 1.4: 153 is 102 away, that
    // shrinks to about 73, and the result is 182.
    const Case cases[] = {
        { true, true, false, 0xff99eb3f },  { false, true, false, 0xff646464 }, { true, false, false, 0xff669c2a },
        { false, false, false, 0xff424242 }, { true, true, true, 0xffb6f075 },   { false, true, true, 0xff909090 },
    };
    juce::Component unused;
    for (auto& c : cases)
    {
        auto image = paintImage (20, 20, [&] (juce::Graphics& g) {
            look.drawTickBox (g, unused, 0.0f, 0.0f, 20.0f, 20.0f, c.ticked, c.enabled, c.over, false);
        });
        // A tolerance of 0 near the middle of the square also proves that no tick mark is drawn
        // over it, whether the box is ticked or not.
        EXPECT_TRUE (pixelIs (image, 9, 10, Colour (c.expected), 0)) << c.ticked << c.enabled << c.over;
        EXPECT_TRUE (pixelIs (image, 1, 10, juce::Colours::black, 0)); // outline
        EXPECT_TRUE (pixelIs (image, 9, 1, Colour (0xff808080), 0));   // box starts 2 pixels down
    }
}

TEST_F (LookTest, DisabledToggleButtonIsDarkerWithHalfBrightText)
{
    // The toggle is placed in a parent so that it can be disabled through the parent. A look that
    // tested only the button's own flag would still draw it as enabled.
    juce::Component parent;
    juce::ToggleButton toggle ("Bypass");
    parent.addAndMakeVisible (toggle);
    parent.setBounds (0, 0, 120, 20);
    toggle.setBounds (0, 0, 120, 20);
    toggle.setToggleState (true, juce::dontSendNotification);

    // The lambda captures the toggle by reference and reads its state when called, so the two
    // renders differ only by what happens to the parent between them. Painting on black matters
    // for the brightness checks: white text at half strength then measures about 0.5.
    auto render = [&] {
        return paintImage (120, 20, [&] (juce::Graphics& g) { look.drawToggleButton (g, toggle, false, false); },
                           juce::Colours::black);
    };
    auto enabled = render();
    parent.setEnabled (false); // a disabled parent disables the button
    auto disabled = render();

    // Font 15, tick 16.5 at x = 4: the square's middle is green, text from x = 21.
    EXPECT_TRUE (pixelIs (enabled, 11, 10, colourTickGreen, 0));
    // The same green with its channels divided by 1.5, matching the disabled and ticked case of
    // the tick box test.
    EXPECT_TRUE (pixelIs (disabled, 11, 10, Colour (0xff669c2a), 0));
    const juce::Rectangle<int> text (21, 0, 99, 20);
    EXPECT_GT (brightest (enabled, text).getBrightness(), 0.95f);
    EXPECT_NEAR (brightest (disabled, text).getBrightness(), 0.5f, 0.05f);
}

TEST_F (LookTest, ButtonBackgroundBrightensWhenHoveredAndMoreWhenPressed)
{
    juce::TextButton button ("OK");
    button.setSize (80, 30);
    const Colour background (0xff3c3c3c);

    struct Case
    {
        bool over, down;
        Colour base;
    };
    // Pressing counts only while the mouse is over the button, so the last case expects the plain
    // background. For the grey level 60, hovering gives 65 and pressing gives 92, far enough apart
    // for the tolerance of 2 to separate them.
    const Case cases[] = { { false, false, background },
                           { true, false, background.brighter (0.03f) },
                           { true, true, background.brighter (0.2f) },
                           { false, true, background } }; // held down outside the button

    for (auto& c : cases)
    {
        auto image = paintImage (80, 30, [&] (juce::Graphics& g) {
            look.drawButtonBackground (g, button, background, c.over, c.down);
        });
        // The gradient ends in the base colour at the bottom, starts a little brighter at the top.
        EXPECT_TRUE (pixelIs (image, 40, 27, c.base, 2)) << c.over << c.down;
        // For the plain background, brighter (0.07f) turns 60 into 72. The samples are taken one
        // row inside the highlight and shadow lines, and the tolerance of 2 allows for the
        // gradient having moved on slightly by then.
        EXPECT_TRUE (pixelIs (image, 40, 2, c.base.brighter (0.07f), 2)) << c.over << c.down;
        // Here 60 becomes 105, well above the 72 at the top of the gradient, so the line cannot be
        // mistaken for the gradient itself.
        EXPECT_TRUE (pixelIs (image, 40, 1, c.base.brighter (0.3f), 1));  // highlight line
        EXPECT_TRUE (pixelIs (image, 40, 28, c.base.darker (0.12f), 1)); // shadow line
        // The shadow, 53 for the plain background, also runs down the right side, one pixel in
        // from the edge.
        EXPECT_TRUE (pixelIs (image, 78, 15, c.base.darker (0.12f), 1));
    }
}

TEST_F (LookTest, ScrollbarThumbTurnsBlueUnderTheMouseAndIsAbsentWhenEmpty)
{
    juce::ScrollBar bar (true);
    bar.setSize (12, 100);
    // The thumb starts at y = 20, so a size of 40 covers y = 20 to 59. The probe at 40 lies on it
    // and the one at 90 on bare track.
    auto draw = [&] (int thumbSize, bool over) {
        return paintImage (12, 100, [&] (juce::Graphics& g) {
            look.drawScrollbar (g, bar, 0, 0, 12, 100, true, 20, thumbSize, over, false);
        });
    };

    auto normal = draw (40, false);
    EXPECT_TRUE (pixelIs (normal, 6, 40, Colour (0xffebebeb), 0));
    EXPECT_TRUE (pixelIs (normal, 6, 90, Colour (0xff1e1e1e), 0));
    // A quarter of 12 is 3, so x = 1 falls in the indent and shows track colour even in a row that
    // the thumb crosses.
    EXPECT_TRUE (pixelIs (normal, 1, 40, Colour (0xff1e1e1e), 0)); // indented by a quarter of the width

    auto hovered = draw (40, true);
    EXPECT_TRUE (pixelIs (hovered, 6, 40, colourHighlightBlue, 0));

    // Drawn with the mouse over it, so a hover colour would show if a thumb of size 0 left any
    // trace. The count has to match all 1200 pixels, which also rules out an outline.
    auto empty = draw (0, true);
    EXPECT_EQ (countPixels (empty, empty.getBounds(), Colour (0xff1e1e1e), 0), 12 * 100);
}

TEST_F (LookTest, ComboBoxPressSwapsBodyAndArrowColours)
{
    juce::ComboBox box;
    box.setSize (120, 24);
    // The button area is the 24 pixel square from x = 96. Its middle column, 108, crosses both
    // arrows, while x = 100 is in the button area but clear of them.
    auto draw = [&] (bool down) {
        return paintImage (120, 24, [&] (juce::Graphics& g) { look.drawComboBox (g, 120, 24, down, 96, 0, 24, 24, box); });
    };

    auto up = draw (false);
    EXPECT_TRUE (pixelIs (up, 40, 12, colourRowDark, 0));
    EXPECT_TRUE (pixelIs (up, 100, 12, colourRowDark, 0));
    EXPECT_TRUE (pixelIs (up, 108, 8, colourLightGrey, 0));  // upper arrow
    EXPECT_TRUE (pixelIs (up, 108, 17, colourLightGrey, 0)); // lower arrow
    EXPECT_TRUE (pixelIs (up, 0, 12, juce::Colours::black, 0));

    auto down = draw (true);
    EXPECT_TRUE (pixelIs (down, 40, 12, colourRowDark, 0));
    // Only the button area swaps: it takes the arrow colour and the arrow takes the body colour,
    // while the body at x = 40 stays as it was.
    EXPECT_TRUE (pixelIs (down, 100, 12, colourLightGrey, 0));
    EXPECT_TRUE (pixelIs (down, 108, 8, colourRowDark, 0));

    box.setEnabled (false);
    auto disabled = draw (false);
    // With the box disabled, the point where the upper arrow was shows the body colour.
    EXPECT_TRUE (pixelIs (disabled, 108, 8, colourRowDark, 0)); // no arrows
}

TEST_F (LookTest, ProgressBarFillsItsShareOrShowsStripesWhenUnknown)
{
    // The progress bar keeps a reference to this variable, so it has to be declared first and
    // outlive the bar. The share that gets drawn comes from the value passed to drawProgressBar,
    // not from here.
    double progress = 0.0;
    juce::ProgressBar bar (progress);
    auto draw = [&] (double value) {
        return paintImage (100, 20, [&] (juce::Graphics& g) { look.drawProgressBar (g, bar, 100, 20, value, {}); });
    };

    // The 2 pixel margin leaves 96 of the 100 pixels for the fill. Half of that is 48, which
    // covers x = 2 to 49, so 49 and 50 straddle its end.
    auto half = draw (0.5);
    EXPECT_TRUE (pixelIs (half, 2, 10, colourTickGreen, 0));
    EXPECT_TRUE (pixelIs (half, 49, 10, colourTickGreen, 0)); // 48 pixels from x = 2
    EXPECT_TRUE (pixelIs (half, 50, 10, colourProgressBackground, 0));
    EXPECT_TRUE (pixelIs (half, 1, 10, colourProgressBackground, 0));
    EXPECT_TRUE (pixelIs (half, 20, 1, colourProgressBackground, 0));

    // The lighter stripe lies 85% of the way from the darkened green back to the full green. Red
    // goes from 153 to 109 and back to about 146, so it still differs from the exact green that
    // the last check in the loop forbids.
    const auto stripe = colourTickGreen.darker (0.4f).interpolatedWith (colourTickGreen, 0.85f);
    // A value of 1.0 is drawn like an unknown one. NaN is included because every ordered
    // comparison with it is false, so a range check written the wrong way round would let it
    // through to the fill.
    for (double unknown : { 1.0, -1.0, std::nan ("") })
    {
        auto image = draw (unknown);
        const juce::Rectangle<int> inside (2, 2, 96, 16);
        // Pixels are counted over the whole inside instead of probed, so the test does not depend
        // on where the stripes happen to fall.
        EXPECT_GT (countPixels (image, inside, colourTickGreen.darker (0.4f), 2), 100) << unknown;
        EXPECT_GT (countPixels (image, inside, stripe, 3), 100) << unknown;
        EXPECT_EQ (countPixels (image, inside, colourTickGreen, 0), 0) << unknown << " must not look complete";
    }
}

TEST_F (LookTest, VerticalSliderThumbSitsOnTheMarkOfItsValue)
{
    juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    slider.setRange (0.0, 1.0);
    slider.setBounds (0, 0, 20, 200);
    slider.setValue (0.5, juce::dontSendNotification);

    // The position comes from the slider's own layout, so the bounds and range must be set before
    // this call. It is then passed on to the look the way a slider would when painting itself.
    const float position = (float) slider.getPositionOfValue (0.5);
    auto image = paintImage (20, 200, [&] (juce::Graphics& g) {
        look.drawLinearSlider (g, 0, 0, 20, 200, position, 0.0f, 0.0f, juce::Slider::LinearVertical, slider);
    });

    // Thumb 14 x 23.8, centred: its middle line is black and the 0.5 mark lies on it.
    const float thumbTop = position / 200.0f * (200.0f - 23.8f);
    const int middle = juce::roundToInt (thumbTop + 11.9f);
    EXPECT_TRUE (pixelIs (image, 10, middle, juce::Colours::black, 0));
    EXPECT_TRUE (pixelIs (image, 0, middle, juce::Colours::dimgrey, 0));
    // Four rows down the mark is gone, so the row above hit a thin mark and not a broad grey area.
    EXPECT_FALSE (pixelIs (image, 0, middle + 4, juce::Colours::dimgrey, 0));

    // The thumb is measured by counting pixels that differ from the background. Down column 6, dim
    // grey is left out as well, because scale marks would otherwise count as thumb rows. The
    // horizontal count is taken 3 rows above the middle, away from the black line and its mark.
    int thumbRows = 0, thumbColumns = 0;
    for (int y = 0; y < 200; ++y)
        if (! near (image.getPixelAt (6, y), Colour (0xff808080), 2) && ! near (image.getPixelAt (6, y), juce::Colours::dimgrey, 0))
            ++thumbRows;
    for (int x = 0; x < 20; ++x)
        if (! near (image.getPixelAt (x, middle - 3), Colour (0xff808080), 2))
            ++thumbColumns;
    // The nominal size is 14 by 23.8. The tolerance of 2 takes in partly covered edge pixels.
    EXPECT_NEAR (thumbRows, 24, 2);
    EXPECT_NEAR (thumbColumns, 15, 2);

    // The black track runs the full height beside the thumb.
    EXPECT_TRUE (pixelIs (image, 9, 2, juce::Colours::black, 0));
    EXPECT_TRUE (pixelIs (image, 10, 198, juce::Colours::black, 0));
}

TEST_F (LookTest, OtherSliderStylesLookExactlyLikeTheBaseLook)
{
    // Both renders use the same slider, which looks its colours up through the default look. Any
    // difference therefore comes from the drawing code and not from the colour table.
    juce::LookAndFeel_V3 base;
    for (auto style : { juce::Slider::LinearHorizontal, juce::Slider::LinearBar, juce::Slider::TwoValueVertical })
    {
        juce::Slider slider (style, juce::Slider::NoTextBox);
        slider.setBounds (0, 0, 200, 40);
        auto ours = paintImage (200, 40, [&] (juce::Graphics& g) {
            look.drawLinearSlider (g, 0, 0, 200, 40, 80.0f, 20.0f, 150.0f, style, slider);
        });
        auto theirs = paintImage (200, 40, [&] (juce::Graphics& g) {
            base.drawLinearSlider (g, 0, 0, 200, 40, 80.0f, 20.0f, 150.0f, style, slider);
        });
        int differing = 0;
        // Each unequal pixel adds 1. The comparison is exact, so even a one-step change in a
        // channel counts.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 200; ++x)
                differing += ours.getPixelAt (x, y) != theirs.getPixelAt (x, y);
        EXPECT_EQ (differing, 0) << style;
    }
}

TEST_F (LookTest, LevelMeterLightsSevenBlocksWithThePinkOneLast)
{
    // The blocks share the 94 pixels left between 3 pixel margins, about 13.4 each. Block 0 is
    // centred at 3 + 6.7, rounded to 10, and block 6 at 3 + 87.3, rounded to 90.
    auto blockCentre = [] (int i) { return juce::roundToInt (3.0f + ((float) i + 0.5f) * 94.0f / 7.0f); };
    // The number of lit blocks is the level times 7, rounded to the nearest: 0.5 gives 3.5 and
    // lights 4, while 0.2 gives 1.4 and lights 1.
    const std::pair<float, int> cases[] = { { 1.0f, 7 }, { 0.5f, 4 }, { 0.0f, 0 }, { 0.2f, 1 } };
    for (auto [level, lit] : cases)
    {
        auto image = paintImage (100, 20, [&] (juce::Graphics& g) { look.drawLevelMeter (g, 100, 20, level); });
        for (int i = 0; i < 7; ++i)
        {
            const auto colour = image.getPixelAt (blockCentre (i), 10);
            if (i < lit)
                EXPECT_TRUE (near (colour, i < 6 ? colourActiveGreen : colourAlertPink, 0)) << level << " block " << i;
            else
                EXPECT_TRUE (colour.getBrightness() < 0.3f) << level << " block " << i << " " << hex (colour);
        }
    }
}

//==============================================================================
TEST_F (LookTest, MenusAndMenuBar)
{
    auto menu = paintImage (100, 50, [&] (juce::Graphics& g) { look.drawPopupMenuBackground (g, 100, 50); });
    EXPECT_TRUE (pixelIs (menu, 50, 25, colourDarkGrey, 0));
    // The outline is black at 60% opacity over the menu's own colour, so the expected value is
    // blended from both.
    EXPECT_TRUE (pixelIs (menu, 0, 25, colourDarkGrey.overlaidWith (juce::Colours::black.withAlpha (0.6f)), 1));

    juce::MenuBarComponent menuBar;
    menuBar.setSize (300, 25);
    for (bool highlighted : { true, false })
    {
        // The background has to be drawn before the item, or it would cover the name. For an item
        // that is not highlighted neither call fills the corner, yet the name must still appear in
        // white.
        auto item = paintImage (60, 25, [&] (juce::Graphics& g) {
            look.drawMenuBarBackground (g, 60, 25, highlighted, menuBar);
            look.drawMenuBarItem (g, 60, 25, 0, "File", highlighted, false, highlighted, menuBar);
        });
        EXPECT_TRUE (pixelIs (item, 2, 2, highlighted ? Colour (0xff565656) : Colour (0xff808080), 0));
        EXPECT_GT (countPixels (item, item.getBounds(), juce::Colours::white, 30), 10);
    }
}

TEST_F (LookTest, TableHeaderHasLinesAtTheVisibleColumnsRightEdges)
{
    juce::TableHeaderComponent header;
    header.addColumn ("Name", 1, 100);
    header.addColumn ("Hidden", 2, 30);
    header.addColumn ("Status", 3, 50);
    // With the middle column hidden, Status moves left and covers x = 100 to 149. If the hidden
    // column still took its 30 pixels, a line would appear at 129 instead, which is why that point
    // is probed below.
    header.setColumnVisible (2, false);
    header.setSize (220, 25);

    auto image = paintImage (220, 25, [&] (juce::Graphics& g) {
        g.setColour (juce::Colours::white); // whatever colour is current, the lines are black
        look.drawTableHeaderBackground (g, header);
    });
    EXPECT_TRUE (pixelIs (image, 50, 12, Colour (0xffbababa), 0));
    EXPECT_TRUE (pixelIs (image, 99, 12, juce::Colours::black, 0));
    EXPECT_TRUE (pixelIs (image, 149, 12, juce::Colours::black, 0));
    EXPECT_TRUE (pixelIs (image, 129, 12, Colour (0xffbababa), 0)); // no line for the hidden column
    EXPECT_TRUE (pixelIs (image, 0, 12, juce::Colours::black, 0));
    EXPECT_TRUE (pixelIs (image, 200, 24, juce::Colours::black, 0));
}

TEST_F (LookTest, ToolbarGradientAndButtonBackgrounds)
{
    juce::Toolbar toolbar;
    toolbar.setSize (200, 40);
    auto image = paintImage (200, 40, [&] (juce::Graphics& g) { look.paintToolbarBackground (g, 200, 40, toolbar); });
    EXPECT_TRUE (pixelIs (image, 100, 0, Colour (0xff3b3b3b), 1));
    EXPECT_TRUE (pixelIs (image, 100, 39, Colour (0xff353535), 1));

    juce::ToolbarButton item (1, "Play", std::make_unique<juce::DrawableRectangle>(), nullptr);
    // The pairs are mouse over and mouse down, in that order. Down wins whether or not the mouse
    // is over the button, and with neither set nothing is painted.
    const std::pair<std::pair<bool, bool>, juce::uint32> cases[] = {
        { { false, true }, 0xff737373 }, { { true, true }, 0xff737373 }, { { true, false }, 0xff2a2a2a },
        { { false, false }, 0xff808080 }
    };
    for (auto [state, argb] : cases)
    {
        auto button = paintImage (30, 30, [&] (juce::Graphics& g) {
            look.paintToolbarButtonBackground (g, 30, 30, state.first, state.second, item);
        });
        EXPECT_TRUE (pixelIs (button, 15, 15, Colour (argb), 0));
    }
}

//==============================================================================
TEST_F (WindowLookTest, AlertBoxIconsSitAtTheLeftHalfWayDown)
{
    struct Case
    {
        juce::MessageBoxIconType type;
        Colour colour;
        juce::Point<int> probe; // inside the icon, clear of its mark
    };
    // The icon square is centred on (50, 95), so the first two probes lie 25 pixels left of the
    // centre. The warning icon is probed near the bottom left of the square instead.
    const Case cases[] = { { juce::MessageBoxIconType::QuestionIcon, Colour (0xff92bed7), { 25, 95 } },
                           { juce::MessageBoxIconType::InfoIcon, Colour (0xff96d480), { 25, 95 } },
                           { juce::MessageBoxIconType::WarningIcon, Colour (0xfff14e65), { 30, 124 } } };

    // Halving 200 and 201 as integers gives 100 both times, so an odd height must leave the icon
    // on the same whole pixels and not shift or blur it.
    for (int height : { 200, 201 })
        for (auto& c : cases)
        {
            juce::AlertWindow alert ("Title", "Message", c.type);
            alert.setSize (300, height);
            juce::TextLayout layout;
            auto image = paintImage (300, height, [&] (juce::Graphics& g) {
                look.drawAlertBox (g, alert, { 20, 20, 260, 100 }, layout);
            });
            // The icon fills (15, 60, 70, 70) for both heights.
            EXPECT_TRUE (pixelIs (image, c.probe.x, c.probe.y, c.colour, 2)) << height;
            // These two points lie one pixel left of and one pixel above the icon square, so
            // together with the probe inside they pin its position.
            EXPECT_TRUE (pixelIs (image, 14, 95, colourDarkGrey, 0));
            EXPECT_TRUE (pixelIs (image, 50, 59, colourDarkGrey, 0));
            EXPECT_TRUE (pixelIs (image, 0, 100, juce::Colours::black, 0));
        }

    // The same probe point without an icon must show the window colour, which confirms that the
    // colours found above came from the icon.
    juce::AlertWindow plain ("Title", "Message", juce::MessageBoxIconType::NoIcon);
    plain.setSize (300, 200);
    juce::TextLayout layout;
    auto image = paintImage (300, 200, [&] (juce::Graphics& g) { look.drawAlertBox (g, plain, { 20, 20, 260, 100 }, layout); });
    EXPECT_TRUE (pixelIs (image, 25, 95, colourDarkGrey, 0));
}

TEST_F (WindowLookTest, AlertTextStartsRightOfTheIcon)
{
    for (bool withIcon : { true, false })
    {
        juce::AlertWindow alert ("Title", "Message", withIcon ? juce::MessageBoxIconType::InfoIcon
                                                                : juce::MessageBoxIconType::NoIcon);
        alert.setSize (300, 200);
        juce::AttributedString text ("MMMMMMMM");
        text.setFont (juce::Font (15.0f));
        text.setColour (juce::Colours::white);
        juce::TextLayout layout;
        layout.createLayout (text, 150.0f);

        auto image = paintImage (300, 200, [&] (juce::Graphics& g) { look.drawAlertBox (g, alert, { 20, 20, 200, 40 }, layout); });
        // Finds the leftmost bright pixel. The rows stop at 40, above the icon's top at 60,
        // because the icon itself is bright enough to pass the 0.7 limit. If nothing bright is
        // found the value stays 300, which the case without an icon rejects.
        int left = 300;
        for (int y = 20; y < 40; ++y)
            for (int x = 2; x < 298; ++x) // inside the outline
                if (image.getPixelAt (x, y).getBrightness() > 0.7f)
                    left = std::min (left, x);
        if (withIcon)
            EXPECT_GE (left, 105);
        else
            EXPECT_LT (left, 25);
    }
}

TEST_F (WindowLookTest, TitleBarShadesNameAndMainWindowWithoutName)
{
    juce::DocumentWindow dialog ("Global Snapshot Filter", juce::Colours::black, juce::DocumentWindow::allButtons,
                                 false);
    dialog.setSize (400, 300);
    // Title bar shades depend on whether the window is active, so the expected colours below hold
    // only for an inactive one. ASSERT stops the test here instead of reporting a string of
    // misleading colour failures.
    ASSERT_FALSE (dialog.isActiveWindow());

    auto draw = [&] (juce::DocumentWindow& window) {
        return paintImage (400, 22, [&] (juce::Graphics& g) {
            look.drawDocumentWindowTitleBar (window, g, 400, 22, 20, 300, nullptr, false);
        });
    };

    auto titled = draw (dialog);
    EXPECT_TRUE (pixelIs (titled, 5, 5, Colour (0xff565656), 0)); // inactive
    // The bottom row is halfway between the two greys: 86 and 50 average to 68.
    EXPECT_TRUE (pixelIs (titled, 5, 21, Colour (0xff565656).interpolatedWith (Colour (0xff323232), 0.5f), 2));
    const auto titleText = Colour (0xffb6b6b6);
    EXPECT_GT (countPixels (titled, { 100, 0, 200, 22 }, titleText, 30), 20);
    // The title space runs from x = 20 to 320, so its centre is 170. Text aligned to the left
    // would start near 20 and be counted here.
    EXPECT_EQ (countPixels (titled, { 0, 0, 100, 22 }, titleText, 30), 0); // centred in the title space

    juce::DocumentWindow mainWindow ("Velarion", juce::Colours::black, juce::DocumentWindow::allButtons, false);
    // Must come before the drawing call, since the mark is what makes the look leave out the name.
    VelarionLook::markAsMainWindow (mainWindow);
    auto untitled = draw (mainWindow);
    // All 8000 pixels of the upper 20 rows must be the flat shade, so even a faint trace of text
    // would fail.
    EXPECT_EQ (countPixels (untitled, { 0, 0, 400, 20 }, Colour (0xff565656), 0), 400 * 20);

    // A name wider than the title space starts at its left edge, ellipsised.
    dialog.setName ("A very long window name that cannot possibly fit in the space of the title bar");
    auto longName = paintImage (400, 22, [&] (juce::Graphics& g) {
        look.drawDocumentWindowTitleBar (dialog, g, 400, 22, 20, 200, nullptr, false);
    });
    // The title space is now 200 wide and ends at x = 220. The text has to begin within its first
    // 10 pixels and leave nothing beyond the end.
    EXPECT_GT (countPixels (longName, { 20, 0, 10, 22 }, titleText, 40), 0);
    EXPECT_EQ (countPixels (longName, { 221, 0, 179, 22 }, titleText, 40), 0);
}

TEST_F (LookTest, TitleBarButtonsAreMadeAndPlaced)
{
    // The look hands over a raw pointer that the caller owns, so it is wrapped at once and freed
    // even when an assertion ends the test early.
    std::unique_ptr<juce::Button> close (look.createDocumentWindowButton (juce::DocumentWindow::closeButton));
    std::unique_ptr<juce::Button> maximise (look.createDocumentWindowButton (juce::DocumentWindow::maximiseButton));
    std::unique_ptr<juce::Button> minimise (look.createDocumentWindowButton (juce::DocumentWindow::minimiseButton));
    ASSERT_TRUE (close && maximise && minimise);
    EXPECT_EQ (close->getName(), "closeWindowButton");
    EXPECT_EQ (close->getWidth(), 16);
    EXPECT_EQ (close->getHeight(), 14);
    // The button constants are bit flags, so 3, 5 and 7 are combinations of them. The function
    // makes one button for a single flag and returns null for a combination or for 0.
    for (int other : { 0, 3, 5, 7 })
        EXPECT_EQ (look.createDocumentWindowButton (other), nullptr) << other;

    auto* image = dynamic_cast<juce::ImageButton*> (maximise.get());
    ASSERT_NE (image, nullptr);
    // An ImageButton also shows its down image while toggled on, the state JUCE gives the maximise
    // button of a full-screen window, so that image has to be the restore one. Comparing the pixel
    // data pointers checks that the embedded image is shared and not copied.
    EXPECT_TRUE (image->getDownImage().getPixelData() == EmbeddedImages::titleBarRestoreImage.getImage().getPixelData());
    EXPECT_TRUE (image->getNormalImage().getPixelData() == EmbeddedImages::titleBarMaximiseImage.getImage().getPixelData());

    // No buttons are requested and the window stays off the desktop, so only the three buttons
    // made above are placed and no display is needed.
    juce::DocumentWindow window ("W", juce::Colours::black, 0, false);
    look.positionDocumentWindowButtons (window, 0, 0, 300, 22, minimise.get(), maximise.get(), close.get(), false);
    // Placed from the right edge: the close button starts 25 pixels in, 20 for its width and 5 for
    // the margin. Maximise is another 25 to the left, which leaves a gap of 5, and minimise
    // follows directly at 20.
    EXPECT_EQ (close->getBounds(), juce::Rectangle<int> (275, 0, 20, 22));
    EXPECT_EQ (maximise->getBounds(), juce::Rectangle<int> (250, 0, 20, 22));
    EXPECT_EQ (minimise->getBounds(), juce::Rectangle<int> (230, 0, 20, 22));

    look.positionDocumentWindowButtons (window, 0, 0, 300, 22, minimise.get(), maximise.get(), close.get(), true);
    // On the left the buttons sit 20 pixels apart without a gap, and the order changes too:
    // minimise comes straight after close, with maximise last.
    EXPECT_EQ (close->getBounds(), juce::Rectangle<int> (4, 0, 20, 22));
    EXPECT_EQ (minimise->getBounds(), juce::Rectangle<int> (24, 0, 20, 22));
    EXPECT_EQ (maximise->getBounds(), juce::Rectangle<int> (44, 0, 20, 22));

    // Windows may lack some buttons, so null pointers must be skipped without moving the close
    // button.
    look.positionDocumentWindowButtons (window, 0, 0, 300, 22, nullptr, nullptr, close.get(), false);
    EXPECT_EQ (close->getX(), 275);
}

// Without a compositing manager (a bare X server, as here) a call-out box's
// window cannot be see-through: it is painted whole in the box's colour,
// never left black around the outline and arrow.
TEST_F (WindowLookTest, ACallOutBoxOnABareXServerHasNoBlackMargins)
{
    if (juce::Desktop::canUseSemiTransparentWindows())
        GTEST_SKIP() << "a compositing manager runs on this display";

    // Declared before the box because it refers to both, so they must be destroyed after it.
    // Giving the box a parent makes it a child component and not a desktop window of its own.
    juce::Component parent, content;
    parent.setSize (400, 300);
    content.setSize (120, 80);
    juce::CallOutBox box (content, { 150, 10, 20, 20 }, &parent);
    juce::Path outline;
    // Shrinking the outline by 20 pixels leaves a margin around it, and the corner probes below
    // fall in that margin.
    outline.addRoundedRectangle (box.getLocalBounds().reduced (20).toFloat(), 5.0f);
    juce::Image cached;
    auto image = paintImage (box.getWidth(), box.getHeight(),
                             [&] (juce::Graphics& g) { look.drawCallOutBoxBackground (box, g, outline, cached); });

    const auto bounds = image.getBounds();
    // The right and bottom edges are exclusive, so subtracting 4 gives a point 3 pixels in from
    // the last one, mirroring the 3 used at the left and top.
    for (auto corner : { juce::Point<int> (3, 3), juce::Point<int> (bounds.getRight() - 4, 3),
                         juce::Point<int> (3, bounds.getBottom() - 4),
                         juce::Point<int> (bounds.getRight() - 4, bounds.getBottom() - 4) })
        EXPECT_TRUE (pixelIs (image, corner.x, corner.y, colourDarkGrey, 0)) << corner.toString();
    EXPECT_TRUE (pixelIs (image, bounds.getCentreX(), bounds.getCentreY(), colourDarkGrey, 0));
}
