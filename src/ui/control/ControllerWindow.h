#pragma once

#include "ui/control/ControllerEditor.h"
#include <juce_gui_basics/juce_gui_basics.h>

class ControllerManager;
class DataModule;

/** The "Controllers" document window: black, with minimise, maximise and
    close buttons; hidden until a controller command shows it, and on the
    desktop only while shown.  Its content holds the controller editor.
    Closing it hides it.  Message thread only. */
class ControllerWindow : public juce::DocumentWindow
{
public:
    ControllerWindow (ControllerManager* controllerManager, DataModule* dataModule);
    ~ControllerWindow() override;

    ControllerEditor& getEditor() noexcept { return editor; }

    void closeButtonPressed() override;
    void visibilityChanged() override;

private:
    ControllerEditor editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerWindow)
};
