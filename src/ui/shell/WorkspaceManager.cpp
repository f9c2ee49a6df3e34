/*
 * Publishes the workspace commands to JUCE's command system and claims them when they are invoked.
 * One target serves the whole id range, so listing, describing and performing all rely on the ids
 * running without gaps from addNewWorkspace to recallWorkspace10.
 */
#include "ui/shell/WorkspaceManager.h"
#include "ui/shell/CommandIDs.h"

WorkspaceManager::WorkspaceManager (UiComponent* rootComponent) : owner (rootComponent) {}
WorkspaceManager::~WorkspaceManager() = default;

void WorkspaceManager::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    commands.add (CommandIDs::addNewWorkspace);
    commands.add (CommandIDs::updateActiveWorkspace);
    // Walks the ids numerically, so the ten recall ids must be consecutive.
    for (juce::CommandID id = CommandIDs::recallWorkspace1; id <= CommandIDs::recallWorkspace10; ++id)
        commands.add (id);
}

void WorkspaceManager::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    if (commandID == CommandIDs::addNewWorkspace)
    {
        result.setInfo ("Add New Workspace", "Create a new workspace to save the current window layout", "Workspaces", 0);
    }
    else if (commandID == CommandIDs::updateActiveWorkspace)
    {
        result.setInfo ("Update Active Workspace", "Update the active workspace with the current window layout",
                        "Workspaces", 0);
    }
    else if (commandID >= CommandIDs::recallWorkspace1 && commandID <= CommandIDs::recallWorkspace10)
    {
        // The number is the distance from updateActiveWorkspace, which must sit directly before
        // recallWorkspace1: the first recall id gives 1, the tenth gives 10.
        const int n = commandID - CommandIDs::updateActiveWorkspace;
        result.setInfo ("Recall Workspace " + juce::String (n), "Recall the layout of workspace number " + juce::String (n),
                        "Workspaces", 0);
        // The last digit is the key, so 3 gives Alt+3 and 10 gives Alt+0.
        result.addDefaultKeypress (juce::String (n).getLastCharacter(), juce::ModifierKeys::altModifier);
    }
}

bool WorkspaceManager::perform (const InvocationInfo& info)
{
    return info.commandID >= CommandIDs::addNewWorkspace && info.commandID <= CommandIDs::recallWorkspace10;
}
