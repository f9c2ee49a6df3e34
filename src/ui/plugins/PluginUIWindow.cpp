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

void PluginUIWindow::visibilityChanged()
{
    // The framework brings a window that comes up to the front with the
    // keyboard focus.  An editor that comes up while a modal box is open
    // (shown late after its plug-in was picked, as the chooser is opened
    // again at once) would take the keys typed into that box: the box stays
    // in front, with the keys.
    if (auto* modal = getCurrentlyModalComponent(); modal != nullptr && isShowing())
    {
        modal->getTopLevelComponent()->toFront (false);
        return;
    }
    juce::ResizableWindow::visibilityChanged();
}

void PluginUIWindow::moved()
{
    juce::ResizableWindow::moved();
    owner.followEditorWindow();
}
