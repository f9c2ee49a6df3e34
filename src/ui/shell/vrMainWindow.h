#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look and layout of the program's main window: title "Velarion",
    the three title-bar buttons, a 23-pixel title bar drawn by the default
    look (VelarionLook, which leaves out the title text on this window), the
    window background colour, and a menu bar that sits inside the title bar
    instead of below it. */
class vrMainWindow : public juce::DocumentWindow
{
public:
    vrMainWindow();
    ~vrMainWindow() override;

    /** The framework's layout, then the menu bar moved into the title bar:
        x 70, width 390, height 20, y 2 while full screen or in kiosk mode,
        otherwise y 6. */
    void resized() override;

    /** The border, plus (outside kiosk mode, with the program's own title
        bar) the title bar's height: the smaller of 23 and the height minus 4.
        A menu bar adds nothing there: it shares the title bar.  In kiosk
        mode there is no title bar, so a menu bar gets its own strip above
        the content (instead of covering the top bar). */
    juce::BorderSize<int> getContentComponentBorder() override;

    static constexpr int titleBarHeight = 23;

private:
    const int menuBarHeight = 20;
    const int menuBarX = 70;
    const int menuBarY = 2;
    const int menuBarWidth = 390;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (vrMainWindow)
};
