#include "ui/control/ControllerWindow.h"

ControllerWindow::ControllerWindow (ControllerManager* manager, DataModule* module)
    : juce::DocumentWindow ("Controllers", juce::Colours::black, juce::DocumentWindow::allButtons, false),
      editor (module, manager)
{
    editor.setSize (900, 800);
    setContentNonOwned (&editor, true);
    setResizable (true, false);
    setVisible (false);
}

ControllerWindow::~ControllerWindow()
{
    clearContentComponent();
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
