/*
 * Paints list and table rows into small images and checks them by pixel colour, for both selection
 * states. Flat areas are compared at single points, while text is judged by how many pixels in a
 * region come close to the ink colour, since antialiased glyphs are blended at their edges.
 */
#include "ui/UiTestSupport.h"
#include "look/ColourPalette.h"
#include "look/HalvendorLookAndFeel.h"
#include "ui/look/RowPainters.h"
#include <gtest/gtest.h>

using namespace UiTestSupport;
using juce::Colour;

namespace
{
const Colour base (0xff808080);
// Fully transparent means that the caller gives no colour: an unselected row then keeps the ground
// beneath it, and its text takes the default white.
const Colour none (0x00000000);
const Colour rowBackground (0xff203040);
} // namespace

TEST (RowPainters, ListRowBackgroundSelectionAndTextColour)
{
    ScopedDefaultLook<HalvendorLookAndFeel> look;

    struct Case
    {
        bool selected;
        Colour background, text, expectedFill, expectedInk;
    };
    // Selection turns the ink black even where a text colour is given, and it mixes with a given
    // background at half strength instead of replacing it.
    const Case cases[] = {
        { false, none, none, base, juce::Colours::white },
        { false, rowBackground, Colour (0xffff0000), rowBackground, Colour (0xffff0000) },
        { false, rowBackground, none, rowBackground, juce::Colours::white },
        { true, none, Colour (0xffff0000), colourRowSelected, juce::Colours::black },
        { true, rowBackground, none, rowBackground.overlaidWith (colourRowSelected.withAlpha (0.5f)), juce::Colours::black },
    };

    for (auto& c : cases)
    {
        auto image = paintImage (200, 24, [&] (juce::Graphics& g) {
            paintListRow ("Reverb", g, 200, 24, c.selected, c.background, c.text, 3);
        });
        EXPECT_TRUE (pixelIs (image, 190, 2, c.expectedFill, 1)) << c.selected << hex (c.background);
        EXPECT_GT (countPixels (image, { 3, 0, 80, 24 }, c.expectedInk, 40), 5) << c.selected << hex (c.text);
        EXPECT_EQ (countPixels (image, { 0, 0, 3, 24 }, c.expectedInk, 40), 0); // the indent
    }
}

TEST (RowPainters, LongTextStaysInsideTheRow)
{
    ScopedDefaultLook<HalvendorLookAndFeel> look;
    const juce::String text ("A plug-in name much longer than the row can ever show at once");
    auto image = paintImage (
        120, 24, [&] (juce::Graphics& g) { paintListRow (text, g, 120, 24, false, none, none, 3); },
        juce::Colours::black);
    // The text stops 3 pixels short of the right edge too, the same distance as the indent: 120 -
    // 3 = 117.
    EXPECT_EQ (countPixels (image, { 117, 0, 3, 24 }, juce::Colours::white, 80), 0);
    EXPECT_GT (countPixels (image, { 90, 0, 27, 24 }, juce::Colours::white, 80), 0); // ellipsis at the end
}

TEST (RowPainters, TableRowBackgroundAndCellStyle)
{
    for (bool selected : { false, true })
    {
        auto image = paintImage (100, 20, [&] (juce::Graphics& g) {
            paintTableRowBackground (g, 100, 20, selected);
            // Both calls leave state behind in the graphics context: this patch shows the colour
            // after the background call, and the next one shows it after the text style call.
            g.fillRect (90, 0, 10, 5); // in the colour left current
            setTableCellTextStyle (g, selected);
            EXPECT_FLOAT_EQ (g.getCurrentFont().getHeight(), 13.0f);
            g.fillRect (80, 0, 10, 5);
        });
        const auto fill = selected ? colourRowSelected : colourRowDark;
        EXPECT_TRUE (pixelIs (image, 10, 10, fill, 0));
        EXPECT_TRUE (pixelIs (image, 10, 19, fill.interpolatedWith (juce::Colours::black, 0.5f), 2)); // bottom line
        EXPECT_TRUE (pixelIs (image, 95, 2, colourWhite, 0));
        EXPECT_TRUE (pixelIs (image, 85, 2, selected ? juce::Colours::black : colourWhite, 0));
    }
}
