#include "ui/plugins/PluginUIWindow.h"
#include "ui/plugins/PluginWindow.h"

PluginUIWindow::PluginUIWindow (const juce::String& name, PluginWindow& window)
    : juce::ResizableWindow (name, false), owner (window)
{
    addToDesktop (getDesktopWindowStyleFlags());
}

PluginUIWindow::~PluginUIWindow() = default;

void PluginUIWindow::focusGained (FocusChangeType)
{
    owner.toFront (false);
    owner.selectPlugin();
}

void PluginUIWindow::moved()
{
    juce::ResizableWindow::moved();
    owner.followEditorWindow();
}
