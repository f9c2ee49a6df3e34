/*
 * Maps each project command id, and the exit id, to the texts and default shortcut shown for it.
 * It only describes commands; nothing here carries one out. A single switch picks the case and one
 * local helper writes the result.
 */
#include "ui/shell/CommandIDs.h"

void fillCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    using juce::KeyPress;
    using juce::ModifierKeys;
    constexpr int cmd = ModifierKeys::commandModifier;

    // Without a key argument the KeyPress is invalid and no shortcut is added. Shortcuts are
    // appended to the result, so filling the same result twice would list them twice.
    auto set = [&result] (const char* name, const char* description, const char* category, KeyPress key = {})
    {
        // The 0 sets the flags afresh, so a caller that disables or ticks a command must do so
        // after this call.
        result.setInfo (name, description, category, 0);
        if (key.isValid())
            result.addDefaultKeypress (key.getKeyCode(), key.getModifiers());
    };

    switch (commandID)
    {
        case CommandIDs::newProject:
            set ("New Project", "Close current project and create a new empty project", "Project", KeyPress ('n', cmd, 0));
            break;
        case CommandIDs::openProject:
            set ("Open Project", "Close current project and open a saved project", "Project", KeyPress ('o', cmd, 0));
            break;
        case CommandIDs::saveProject:
            set ("Save Project", "Save the current project to file", "Project", KeyPress ('s', cmd, 0));
            break;
        case CommandIDs::saveProjectAs:
            set ("Save As", "Save the current project to a new file", "Project",
                 KeyPress ('s', cmd | ModifierKeys::shiftModifier, 0));
            break;
        case CommandIDs::closeProject:
            set ("Close Project", "Close current project and create a new empty project", "Project");
            break;
        case CommandIDs::exitApplication:
            set ("Exit", "Exit the application", "General");
            break;
        case CommandIDs::renameProject:
            set ("Rename Project", "Rename the project (And the project file)", "Project");
            break;
        case CommandIDs::saveAsTemplate:
            set ("Save As Template", "Save the current project as a new template", "Project");
            break;
        default:
            break;
    }
}
