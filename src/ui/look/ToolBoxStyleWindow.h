#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A floating tool window: a document window with a black background and all
    three title-bar buttons that is put on the desktop at construction, stays
    above the program's other windows and hides while the program is not the
    active application (makeFloatingToolWindow).  Subclasses give the title
    and decide what closing does; hiding and showing are the owner's
    business. */
class ToolBoxStyleWindow : public juce::DocumentWindow
{
public:
    explicit ToolBoxStyleWindow (const juce::String& title);

    /** The resizable window's style flags plus the minimise, maximise and
        close flags of the title-bar buttons the window has. */
    int getDesktopWindowStyleFlags() const override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToolBoxStyleWindow)
};
