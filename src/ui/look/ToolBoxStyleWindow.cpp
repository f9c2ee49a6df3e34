#include "ui/look/ToolBoxStyleWindow.h"
#include "ui/look/FloatingToolWindows.h"

ToolBoxStyleWindow::ToolBoxStyleWindow (const juce::String& title)
    : juce::DocumentWindow (title, juce::Colours::black, juce::DocumentWindow::allButtons, false)
{
    addToDesktop (getDesktopWindowStyleFlags());
    setAlwaysOnTop (true);
    makeFloatingToolWindow (*this);
}

int ToolBoxStyleWindow::getDesktopWindowStyleFlags() const
{
    // The document window adds the flag of each title-bar button it has to
    // the resizable window's flags (task-bar entry, shadow, native title bar
    // and frame when in use).
    return juce::DocumentWindow::getDesktopWindowStyleFlags();
}
