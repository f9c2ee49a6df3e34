#pragma once

#include "look/HalvendorLookAndFeel.h"

/** The application's default look-and-feel: the base look, except that the
    main window's title bar shows no title text and no icon (only its
    background, bottom line and buttons).  Every other document window keeps
    the base look's title bar.

    The main window says it is the main window with markAsMainWindow() in its
    constructor. */
class VelarionLook : public HalvendorLookAndFeel
{
public:
    VelarionLook() = default;

    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX,
                                     int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;

    /** Paints the main window's title content over its background; draws
        nothing here. */
    virtual void drawMainWindowTitle (juce::DocumentWindow& mainWindow, juce::Graphics&, int w, int h,
                                      int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                      bool drawTitleTextOnLeft);

    /** Marks a window as the program's main window (a property on the window). */
    static void markAsMainWindow (juce::DocumentWindow& window);
    static bool isMainWindow (const juce::DocumentWindow& window);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelarionLook)
};
