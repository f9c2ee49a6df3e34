#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A bar that lays its child buttons out side by side in one row of equal
    widths: with n children, each is (W - marginLeft - marginRight) / n - gap
    pixels wide, the first starting at marginLeft + gap / 2, with gap pixels
    between neighbours.  The owner adds the buttons as visible children, in
    the order they are to appear.  Message thread only. */
class LiquidButtonBar : public juce::Component
{
public:
    LiquidButtonBar();

    int gap = 3;
    int marginTop = 0;
    int marginBottom = 0;
    int marginLeft = 0;
    int marginRight = 0;

    void paint (juce::Graphics&) override {}
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LiquidButtonBar)
};
