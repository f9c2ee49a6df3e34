#include "ui/control/ControllerWindow.h"

ControllerWindow::ControllerWindow (ControllerManager* manager, DataModule* module)
    : juce::DocumentWindow ("Controllers", juce::Colours::black, juce::DocumentWindow::allButtons, true),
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
