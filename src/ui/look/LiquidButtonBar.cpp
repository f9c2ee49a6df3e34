/*
 * Gives each child an equal slot between the margins, button plus gap.
 */
#include "ui/look/LiquidButtonBar.h"

LiquidButtonBar::LiquidButtonBar() = default;

void LiquidButtonBar::resized()
{
    const int n = getNumChildComponents();
    if (n == 0)
        return;

    // 200 pixels, 3 children and gap 3: 66 - 3 = 63.
    const int buttonWidth = (getWidth() - marginLeft - marginRight) / n - gap;
    for (int i = 0; i < n; ++i)
        getChildComponent (i)->setBounds (marginLeft + gap / 2 + i * (buttonWidth + gap), marginTop, buttonWidth,
                                          getHeight() - marginTop - marginBottom);
}
