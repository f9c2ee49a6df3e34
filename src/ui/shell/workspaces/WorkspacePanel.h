#pragma once

#include "ui/look/DraggableListBoxItem.h"
#include "ui/look/IconButton.h"
#include "ui/look/LiquidButtonBar.h"
#include "ui/shell/PropertiesPanelBase.h"
#include "ui/shell/workspaces/Workspace.h"

class WorkspaceManager;

/** The content of the "Workspaces" dock panel: the workspace manager's
    workspaces as a list with the active one highlighted, its name below the
    list, and buttons and a context menu (right click) to create, update,
    recall, rename and delete workspaces.  It keeps no workspace data: every
    action goes to the manager, and the panel redraws from the manager's
    change messages.  Create and update are the application commands "Add
    New Workspace" and "Update Active Workspace".  Message thread only. */
class WorkspacePanel : public PropertiesPanelBase,
                       public juce::ListBoxModel,
                       public juce::ChangeListener,
                       public juce::Button::Listener
{
public:
    /** The row component of one workspace. */
    class WorkspaceListItem : public DraggableListBoxItem
    {
    public:
        using DraggableListBoxItem::DraggableListBoxItem;

        /** The workspace's name; "null" once the workspace is gone. */
        juce::String getRowText() override;
        juce::String getDragDescription() override { return "WorkspaceListItem"; }

        juce::WeakReference<Workspace> workspace;
    };

    WorkspacePanel (DataModule* dataModule, WorkspaceManager* workspaceManager);
    ~WorkspacePanel() override;

    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow (int row, bool isRowSelected, juce::Component* existing) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& event) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent& event) override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void buttonClicked (juce::Button* button) override;

    /** Context menu item ids. */
    enum MenuItems
    {
        renameItem = 1,
        deleteItem = 2,
        updateItem = 3
    };

    // The widgets, in the order they are built (open to the tests).
    WorkspaceManager* const workspaceManager; // not owned
    IconButton createButton { "createButton", {} };
    IconButton updateButton { "updateButton", {} };
    IconButton deleteButton { "deleteButton", "Delete the selected workspace" };
    IconButton recallButton { "recallButton", "Recall the selected workspace" };
    IconButton renameButton { "renameButton", "Rename the selected workspace" };
    juce::ListBox list { "ListBox", this };
    juce::Label labelActive { "labelActive", "Active: No Workspace" };
    LiquidButtonBar buttonBar;

private:
    /** The first selected row, -1 when none. */
    int getSelectedRow() const { return list.getSelectedRow(); }
    void renameSelected();
    void deleteSelected();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WorkspacePanel)
};
