/*
 * Chooses the title-bar painting by a flag kept in the window's own property set: unmarked windows
 * go to the base look, marked ones get the background and then drawMainWindowTitle(), whose empty
 * body a subclass may replace.
 */
#include "ui/look/VelarionLook.h"

namespace
{
const juce::Identifier mainWindowProperty ("vrMainWindow");
}

void VelarionLook::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                               int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                               bool drawTitleTextOnLeft)
{
    if (! isMainWindow (window))
    {
        HalvendorLookAndFeel::drawDocumentWindowTitleBar (window, g, w, h, titleSpaceX, titleSpaceW, icon,
                                                          drawTitleTextOnLeft);
        return;
    }

    // A bar without area has nothing to fill, so the title hook is not called either.
    if (w <= 0 || h <= 0)
        return;

    drawTitleBarBackground (window, g, w, h);
    drawMainWindowTitle (window, g, w, h, titleSpaceX, titleSpaceW, icon, drawTitleTextOnLeft);
}

void VelarionLook::drawMainWindowTitle (juce::DocumentWindow&, juce::Graphics&, int, int, int, int,
                                        const juce::Image*, bool)
{
}

void VelarionLook::markAsMainWindow (juce::DocumentWindow& window)
{
    window.getProperties().set (mainWindowProperty, true);
}

bool VelarionLook::isMainWindow (const juce::DocumentWindow& window)
{
    // A window that was never marked reads as false.
    return (bool) window.getProperties().getWithDefault (mainWindowProperty, false);
}
