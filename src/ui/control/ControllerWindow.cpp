#include "ui/control/ControllerWindow.h"
#include "ui/control/ControllersWindow.h"
#include "ui/commands/CommandManager.h"

ControllerWindow::ControllerWindow (ControllerManager* manager, DataModule* module)
    : juce::DocumentWindow ("Controllers", juce::Colours::black, juce::DocumentWindow::allButtons, false)
{
    content = new ControllersWindow (manager, module);
    setContentOwned (content, true);
    setResizable (true, false);

    // The program's shortcuts (Ctrl+Q above all) work while this window has
    // the focus, as in the main window.
    addKeyListener (CommandManager::get().getKeyMappings());
    setVisible (false);
}

ControllerWindow::~ControllerWindow()
{
    clearContentComponent();
}

ControllerEditor& ControllerWindow::getEditor() noexcept
{
    return content->getEditor();
}

void ControllerWindow::closeButtonPressed()
{
    setVisible (false);
}

void ControllerWindow::visibilityChanged()
{
    // On the desktop only while shown: the native window of a hidden one
    // would keep its repaint timer ticking all the while.
    if (isVisible() && ! isOnDesktop())
        addToDesktop();
    else if (! isVisible() && isOnDesktop())
        removeFromDesktop();

    juce::DocumentWindow::visibilityChanged();
}
