/*
 * Fills the window and builds the File menu from command ids; names, shortcuts and enabled states
 * come from the shared command manager, which also carries out a chosen item.
 */
#include "ui/shell/StartupContent.h"
#include "ui/look/ColourPalette.h"
#include "ui/shell/CommandIDs.h"
#include "ui/shell/CommandManager.h"

StartupContent::StartupContent()
{
    // Lets the menu bar follow the manager's command changes; the destructor ends this, as the
    // manager is not owned here.
    setApplicationCommandManagerToWatch (&CommandManager::get());
    setSize (1024, 700);
}

StartupContent::~StartupContent()
{
    setApplicationCommandManagerToWatch (nullptr);
}

void StartupContent::paint (juce::Graphics& g) { g.fillAll (colourWindowBackground); }

juce::StringArray StartupContent::getMenuBarNames() { return { "File" }; }

juce::PopupMenu StartupContent::getMenuForIndex (int, const juce::String&)
{
    auto* commands = &CommandManager::get();
    juce::PopupMenu menu;
    for (auto id : { CommandIDs::newProject, CommandIDs::openProject, CommandIDs::saveProject,
                     CommandIDs::saveProjectAs, CommandIDs::closeProject, CommandIDs::renameProject,
                     CommandIDs::saveAsTemplate })
        menu.addCommandItem (commands, id);
    menu.addSeparator();
    menu.addCommandItem (commands, CommandIDs::exitApplication);
    return menu;
}
