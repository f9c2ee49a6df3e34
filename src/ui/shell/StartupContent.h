#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The main window's content until the root user-interface component takes
    its place: an empty area in the window background colour, and the menu
    bar model with a "File" menu of the main window's commands, so that the
    program can be used to open and quit. */
class StartupContent : public juce::Component,
                       public juce::MenuBarModel
{
public:
    StartupContent();
    ~StartupContent() override;

    void paint (juce::Graphics&) override;

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StartupContent)
};
