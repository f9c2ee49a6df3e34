/*
 * Sets up the main window's frame and overrides two layout steps of JUCE's DocumentWindow, so that
 * the menu bar lies in the title bar and the content starts below it.
 */
#include "ui/shell/vrMainWindow.h"
#include "look/ColourPalette.h"
#include "ui/look/VelarionLook.h"

vrMainWindow::vrMainWindow()
    : juce::DocumentWindow ("Velarion", colourWindowBackground, juce::DocumentWindow::allButtons, true)
{
    VelarionLook::markAsMainWindow (*this);
    setTitleBarHeight (titleBarHeight);
    setBackgroundColour (colourWindowBackground);
}

vrMainWindow::~vrMainWindow() = default;

void vrMainWindow::resized()
{
    // The base class places the menu bar itself, so the move below has to follow it.
    juce::DocumentWindow::resized();

    if (auto* menuBar = getMenuBarComponent())
    {
        const bool fullArea = isFullScreen() || isKioskMode();
        menuBar->setBounds (menuBarX, fullArea ? menuBarY : menuBarY + 4, menuBarWidth, menuBarHeight);
    }
}

juce::BorderSize<int> vrMainWindow::getContentComponentBorder()
{
    auto border = getBorderThickness();

    if (! isKioskMode())
        border.setTop (border.getTop() + (isUsingNativeTitleBar() ? 0 : juce::jmin (titleBarHeight, getHeight() - 4)));
    else if (getMenuBarComponent() != nullptr)
        border.setTop (border.getTop() + menuBarY + menuBarHeight);

    return border;
}
