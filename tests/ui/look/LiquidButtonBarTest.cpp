/*
 * Lays out bars of plain text buttons and compares each button's bounds with worked positions,
 * covering uneven widths, margins and a bar without buttons.
 */
#include "ui/look/LiquidButtonBar.h"
#include <gtest/gtest.h>
#include <memory>
#include <vector>

TEST (LiquidButtonBar, SharesTheWidthOutInEqualButtons)
{
    struct Case
    {
        int width, buttons;
        int buttonWidth;
        std::vector<int> xs;
    };
    // Each button gets a whole-number share of the width, less the gap: 200 / 6 = 33, so buttons
    // are 30 wide and start at 1 + 33 * i. The pixels left over stay at the right.
    const Case cases[] = {
        { 100, 4, 22, { 1, 26, 51, 76 } },
        { 100, 1, 97, { 1 } },
        { 200, 6, 30, { 1, 34, 67, 100, 133, 166 } },
    };
    for (auto& c : cases)
    {
        LiquidButtonBar bar;
        EXPECT_EQ (bar.gap, 3);
        std::vector<std::unique_ptr<juce::TextButton>> buttons;
        for (int i = 0; i < c.buttons; ++i)
            bar.addAndMakeVisible (*buttons.emplace_back (std::make_unique<juce::TextButton>()));
        bar.setSize (c.width, 30);

        for (int i = 0; i < c.buttons; ++i)
            EXPECT_EQ (buttons[(size_t) i]->getBounds(), juce::Rectangle<int> (c.xs[(size_t) i], 0, c.buttonWidth, 30))
                << c.width << " / " << c.buttons << " button " << i;
    }

    // The margins take their share first; an empty bar lays nothing out.
    LiquidButtonBar bar;
    juce::TextButton a, b;
    bar.addAndMakeVisible (a);
    bar.addAndMakeVisible (b);
    bar.marginLeft = 10;
    bar.marginRight = 6;
    bar.marginTop = 2;
    bar.marginBottom = 4;
    // Set last, so that the layout sees the margins: (100 - 16) / 2 = 42 per button, hence 39 wide
    // at 10 + 1 and 53.
    bar.setSize (100, 30);
    EXPECT_EQ (a.getBounds(), juce::Rectangle<int> (11, 2, 39, 24));
    EXPECT_EQ (b.getBounds(), juce::Rectangle<int> (53, 2, 39, 24));

    LiquidButtonBar empty;
    empty.setSize (100, 30);
    EXPECT_EQ (empty.getNumChildComponents(), 0);
}
