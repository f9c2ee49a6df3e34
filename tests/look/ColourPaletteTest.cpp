/*
 * Pins the palette's colour values, the shades derived from them and the choice of an accent
 * colour by number. Expected colours are written as packed 0xAARRGGBB numbers, so a difference of
 * one step in one channel fails. The accent test builds a small parent and child, because the look
 * is searched for from the component upwards.
 */
#include "look/ColourPalette.h"
#include "look/HalvendorLookAndFeel.h"
#include "ui/look/VelarionLook.h"
#include <gtest/gtest.h>

TEST (ColourPalette, ConstantsHaveTheirValuesAndSharedValuesStaySeparateObjects)
{
    const std::pair<const juce::Colour*, juce::uint32> table[] = {
        { &colourTitleBar, 0xff464646 },           { &colourWhite, 0xffffffff },
        { &colourLightGrey, 0xffb2b2b2 },          { &colourWindowBackground, 0xff151515 },
        { &colourDarkGrey, 0xff3b3b3b },           { &colourPanelBackground, 0xff3b3b3b },
        { &colourProgressBackground, 0xff202020 }, { &colourHighlightBlue, 0xff29aae1 },
        { &colourMagenta, 0xfff300ff },            { &colourTickGreen, 0xff99eb3f },
        { &colourInputBlue, 0xff25a7fc },          { &colourOutputOrange, 0xfffca525 },
        { &colourPurple, 0xfff53fd6 },             { &colourAlertPink, 0xffff097a },
        { &colourActiveGreen, 0xff99eb3f },        { &colourSelectedBlue, 0xff379bc0 },
        { &colourWarningPink, 0xffff097a },        { &colourRowDark, 0xff212125 },
        { &colourRowSelected, 0xffa9b3c2 },        { &colourTreeItemBackground, 0xff282828 },
        { &colourControlGrey, 0xff565759 },        { &colourControlLight, 0xffa9b3c2 },
        { &colourMeterBackground, 0xff1f1f1f },
    };
    for (auto& [colour, argb] : table)
        EXPECT_EQ (colour->getARGB(), argb) << juce::String::toHexString ((int) argb);

    // Compares addresses, not values: the two names in each pair hold the same ARGB number, yet
    // neither may become a reference to the other.
    EXPECT_NE (&colourDarkGrey, &colourPanelBackground);
    EXPECT_NE (&colourTickGreen, &colourActiveGreen);
    EXPECT_NE (&colourAlertPink, &colourWarningPink);
    EXPECT_NE (&colourRowSelected, &colourControlLight);
}

TEST (ColourPalette, RecurringShadesTruncateEachChannel)
{
    // brighter divides the distance from 255 by 1 + amount and drops the fraction: 0x46 is 70, and
    // 255 - 185 / 1.1 = 86.8 is stored as 86, or 0x56. Rounding would give 0x57.
    EXPECT_EQ (colourTitleBar.brighter (0.1f).getARGB(), 0xff565656u);
    EXPECT_EQ (colourTitleBar.darker (0.4f).getARGB(), 0xff323232u);
    EXPECT_EQ (colourDarkGrey.darker (0.4f).getARGB(), 0xff2a2a2au);
    EXPECT_EQ (colourDarkGrey.brighter (0.4f).getARGB(), 0xff737373u);
    EXPECT_EQ (colourWhite.darker (0.4f).getARGB(), 0xffb6b6b6u);
    EXPECT_EQ (colourTickGreen.darker (0.4f).getARGB(), 0xff6da72du);
    EXPECT_EQ (juce::Colours::white.withAlpha (0.15f).getAlpha(), 0x26);
}

TEST (ColourPalette, AccentIsPickedThroughTheLookInForceModuloNine)
{
    VelarionLook look;
    juce::Component parent, child;
    parent.addChildComponent (child);
    parent.setLookAndFeel (&look);

    // Negative numbers must wrap into 0 to 8 as well, where C++ % alone would leave -1 as -1: here
    // -1 and -10 both land on entry 8, and -9 on entry 0.
    const std::pair<int, juce::uint32> cases[] = {
        { 0, 0xff4fc4f6 }, { 4, 0xff8de690 }, { 8, 0xff8dbf67 }, { 9, 0xff4fc4f6 },
        { 17, 0xff8dbf67 }, { -1, 0xff8dbf67 }, { -9, 0xff4fc4f6 }, { -10, 0xff8dbf67 },
    };
    for (auto [n, argb] : cases)
    {
        auto accent = HalvendorLookAndFeel::findAccentColour (child, n); // found through the parent
        ASSERT_TRUE (accent.has_value()) << n;
        EXPECT_EQ (accent->getARGB(), argb) << n;
    }

    auto hashed = HalvendorLookAndFeel::findAccentColour (child, juce::String ("Reverb").hashCode());
    EXPECT_TRUE (look.accentColours.contains (*hashed));

    juce::LookAndFeel_V4 other;
    parent.setLookAndFeel (&other);
    EXPECT_FALSE (HalvendorLookAndFeel::findAccentColour (child, 3).has_value());
    // other is declared after parent and so destroyed before it; parent has to let go of it first,
    // as JUCE asserts when a look is destroyed while in use.
    parent.setLookAndFeel (nullptr);
}
