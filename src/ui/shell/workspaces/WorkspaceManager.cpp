/*
 * Owns the project's workspaces in an ordered list, tracks which one is active, and offers both to
 * the user as application commands. Storing and recalling a layout is left to Workspace; this code
 * picks the workspace, marks it active and sends a change message to listeners. A workspace's
 * place in the list decides which recall command reaches it, while its id finds it wherever it
 * stands.
 */
#include "ui/shell/workspaces/WorkspaceManager.h"

#include "base/PromptService.h"
#include "engine/ids/ProjectIds.h"
#include "ui/look/AskForName.h"
#include "ui/commands/CommandIDs.h"

WorkspaceManager::WorkspaceManager (UiComponent* ownerToUse) : owner (ownerToUse) {}

WorkspaceManager::~WorkspaceManager()
{
    while (! workspaces.isEmpty())
        workspaces.removeLast();
}

//==============================================================================
Workspace* WorkspaceManager::addNewWorkspace()
{
    auto* workspace = workspaces.add (new Workspace (owner));
    // The number is the list's size with the new workspace counted: the third is "Workspace 3".
    // Names can repeat after a deletion, so they are no key.
    workspace->setName ("Workspace " + juce::String (workspaces.size()));
    activeWorkspace = workspace;
    workspace->storeCurrentLayout();
    sendChangeMessage();
    return workspace;
}

void WorkspaceManager::updateActiveWorkspace()
{
    // Null when no workspace is active, for instance after a load; then nothing is stored.
    if (auto* workspace = activeWorkspace.get())
        workspace->storeCurrentLayout();
}

void WorkspaceManager::recallWorkspace (int index)
{
    // An index outside the list gives null, so a recall command without a workspace ends here.
    auto* workspace = workspaces[index];
    if (workspace == nullptr)
        return;

    activeWorkspace = workspace;
    workspace->recall (true);
    sendChangeMessage();
}

void WorkspaceManager::recallWorkspaceById (int workspaceId)
{
    for (int i = 0; i < workspaces.size(); ++i)
    {
        if (workspaces.getUnchecked (i)->getId() == workspaceId)
        {
            // Going through the index also marks the workspace active and sends the change
            // message. An unknown id does nothing.
            recallWorkspace (i);
            return;
        }
    }
}

void WorkspaceManager::deleteWorkspace (int index, bool confirm)
{
    auto* workspace = workspaces[index];
    if (workspace == nullptr)
        return;

    if (activeWorkspace.get() == workspace)
        activeWorkspace = nullptr;

    if (confirm
        && ! PromptService::get().askOkCancel (juce::MessageBoxIconType::QuestionIcon, "Delete Workspace",
                                               "Do you want to delete the workspace " + workspace->getName() + "?"))
        return;

    // Removes by pointer, not index, so the right workspace goes even if the list shifted while
    // the prompt was open.
    workspaces.removeObject (workspace);
    sendChangeMessage();
}

// An empty name asks the user, starting from the current name, and the caller gets the result back
// through the reference. A name that is not empty is set without asking.
void WorkspaceManager::renameWorkspace (int index, juce::String& name)
{
    auto* workspace = workspaces[index];
    if (workspace == nullptr)
        return;

    if (name.isEmpty())
    {
        name = workspace->getName();
        askForName ("Rename Workspace", "Workspace Name:", name); // Cancel keeps the current name
    }

    workspace->setName (name);
    sendChangeMessage();
}

//==============================================================================
void WorkspaceManager::saveWorkspaces (juce::ValueTree& workspacesTree) const
{
    if (! workspacesTree.isValid())
        return;

    for (auto* workspace : workspaces)
    {
        juce::ValueTree child (ProjectIds::Workspace);
        workspace->writeToValueTree (child);
        // Appended in list order, which loading keeps, so each workspace keeps its recall number.
        // Children already in the tree stay.
        workspacesTree.appendChild (child, nullptr);
    }
}

void WorkspaceManager::loadWorkspaces (const juce::ValueTree& workspacesTree)
{
    // An invalid tree or one of another type leaves the present workspaces alone; a valid but
    // empty one clears them.
    if (! workspacesTree.hasType (ProjectIds::Workspaces))
        return;

    // Deleting the old workspaces also empties the weak reference to the active one, so none is
    // active after a load.
    while (! workspaces.isEmpty())
        workspaces.removeLast();

    for (const auto& child : workspacesTree)
    {
        if (! child.hasType (ProjectIds::Workspace))
            continue;
        workspaces.add (new Workspace (owner))->readFromValueTree (child);
    }

    sendChangeMessage();
}

//==============================================================================
void WorkspaceManager::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    commands.add (CommandIDs::addNewWorkspace, CommandIDs::updateActiveWorkspace);
    // The recall ids follow updateActiveWorkspace directly: adding 1 gives recallWorkspace1.
    // getCommandInfo relies on the same order to get the number back.
    for (int n = 1; n <= numRecallCommands; ++n)
        commands.add (CommandIDs::updateActiveWorkspace + n);
}

void WorkspaceManager::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    const juce::String category ("Workspaces");

    if (commandID == CommandIDs::addNewWorkspace)
    {
        result.setInfo ("Add New Workspace", "Create a new workspace to save the current window layout", category, 0);
    }
    else if (commandID == CommandIDs::updateActiveWorkspace)
    {
        result.setInfo ("Update Active Workspace", "Update the active workspace with the current window layout",
                        category, 0);
    }
    else if (commandID >= CommandIDs::recallWorkspace1 && commandID <= CommandIDs::recallWorkspace10)
    {
        const int n = commandID - CommandIDs::updateActiveWorkspace;
        result.setInfo ("Recall Workspace " + juce::String (n), "Recall the layout of workspace number " + juce::String (n),
                        category, 0);
        // The remainder maps 10 to the 0 key: workspace 3 gets Alt+3 and workspace 10 gets Alt+0.
        result.addDefaultKeypress ('0' + n % 10, juce::ModifierKeys::altModifier);
    }
}

bool WorkspaceManager::perform (const InvocationInfo& info)
{
    const auto commandID = info.commandID;

    if (commandID == CommandIDs::addNewWorkspace)
        addNewWorkspace();
    else if (commandID == CommandIDs::updateActiveWorkspace)
        updateActiveWorkspace();
    else if (commandID >= CommandIDs::recallWorkspace1 && commandID <= CommandIDs::recallWorkspace10)
        recallWorkspace (commandID - CommandIDs::recallWorkspace1); // nothing when there is no such workspace
    else
        return false;

    return true;
}
