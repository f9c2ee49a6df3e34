#pragma once

#include "ui/control/ControllerEditor.h"
#include <juce_gui_basics/juce_gui_basics.h>

class ControllerManager;
class ControllersWindow;
class DataModule;

/** The "Controllers" document window: black, with minimise, maximise and
    close buttons; made once by the root component and hidden until a
    controller command shows it.  It is on the desktop only while shown, so
    that a hidden window keeps no native window (nor its repaint timer).
    Its content is a ControllersWindow (900 x 800), which the window fits.
    Closing it only hides it: every controller, the selection and the mode
    stay.  The program's key mappings listen to its keys, so its shortcuts
    work while this window has the focus.  Message thread only. */
class ControllerWindow : public juce::DocumentWindow
{
public:
    ControllerWindow (ControllerManager* controllerManager, DataModule* dataModule);
    ~ControllerWindow() override;

    ControllersWindow& getContent() noexcept { return *content; }
    ControllerEditor& getEditor() noexcept;

    void closeButtonPressed() override;
    void visibilityChanged() override;

private:
    ControllersWindow* content = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerWindow)
};
