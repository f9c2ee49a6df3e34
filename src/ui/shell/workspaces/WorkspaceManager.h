#pragma once

#include "ui/shell/workspaces/Workspace.h"
#include <juce_gui_basics/juce_gui_basics.h>

class UiComponent;

/** The project's workspaces, in creation or load order (a workspace's
    position n, counted from 1, is its number for the recall commands
    "Recall Workspace 1" to "Recall Workspace 10"), and the active one: the
    workspace last added or recalled, none after it is deleted or a
    "Workspaces" tree is loaded.

    It answers twelve application commands through the root component:
    "Add New Workspace", "Update Active Workspace" and the ten recalls.
    Change messages follow an add, a recall, a delete, a rename and a load;
    an update, a save and a store by other callers send none.

    Project save writes the list as the project's "Workspaces" child and
    project load reads it back; a project without that child leaves the
    workspaces as they were.  Message thread only; a workspace cue recalls
    by id from the cue timer thread while it holds the message-thread
    lock. */
class WorkspaceManager : public juce::ChangeBroadcaster,
                         public juce::ApplicationCommandTarget
{
public:
    /** No workspaces, none active. */
    explicit WorkspaceManager (UiComponent* owner);
    /** Deletes the workspaces, the last one first. */
    ~WorkspaceManager() override;

    //==========================================================================
    int getNumWorkspaces() const noexcept { return workspaces.size(); }
    Workspace* getWorkspace (int index) const noexcept { return workspaces[index]; }
    Workspace* getActiveWorkspace() const noexcept { return activeWorkspace.get(); }

    /** "Add New Workspace": a new workspace named "Workspace <n>" (n the new
        count), made active, holding the current layout. */
    Workspace* addNewWorkspace();
    /** "Update Active Workspace": stores the current layout into the active
        workspace; nothing when none is active. */
    void updateActiveWorkspace();

    /** Makes the workspace at the index active and recalls it with its view
        set; an index out of range is ignored. */
    void recallWorkspace (int index);
    /** Recalls the first workspace with the id; nothing when none has it. */
    void recallWorkspaceById (int workspaceId);

    /** Removes and deletes the workspace at the index.  When it is the
        active one, none is active from then on, also when the user cancels
        the confirmation question. */
    void deleteWorkspace (int index, bool confirm);

    /** Gives the workspace at the index the name; an empty name asks the
        user ("Rename Workspace"), prefilled with the current name, which
        Cancel keeps.  The answer is written back into name. */
    void renameWorkspace (int index, juce::String& name);

    /** Appends one "Workspace" tree per workspace, in list order (nothing
        for an invalid tree). */
    void saveWorkspaces (juce::ValueTree& workspacesTree) const;
    /** Replaces the list by the "Workspace" children of a "Workspaces"
        tree; any other tree (an invalid one included) changes nothing. */
    void loadWorkspaces (const juce::ValueTree& workspacesTree);

    //==========================================================================
    // juce::ApplicationCommandTarget
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    /** How many workspaces have a recall command of their own. */
    static constexpr int numRecallCommands = 10;

private:
    juce::OwnedArray<Workspace> workspaces;
    UiComponent* owner; // not owned
    juce::WeakReference<Workspace> activeWorkspace;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WorkspaceManager)
};
