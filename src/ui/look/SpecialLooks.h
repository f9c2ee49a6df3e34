#pragma once

#include "look/HalvendorLookAndFeel.h"

/** The look of the options dialogs' tab bars: flat tabs of one fixed length,
    filled with the panel colour (the front tab opaque, the others at 30 %),
    outlined in black, with horizontal white titles.  Everything else is the
    base look. */
class SpecialLooks : public HalvendorLookAndFeel
{
public:
    SpecialLooks() = default;

    int getTabButtonSpaceAroundImage() override;
    int getTabButtonOverlap (int tabDepth) override;
    int getTabButtonBestWidth (juce::TabBarButton&, int tabDepth) override;
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void drawTabButtonText (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void createTabButtonShape (juce::TabBarButton&, juce::Path&, bool isMouseOver, bool isMouseDown) override;
    void fillTabButtonShape (juce::TabBarButton&, juce::Graphics&, const juce::Path&, bool isMouseOver,
                             bool isMouseDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpecialLooks)
};
