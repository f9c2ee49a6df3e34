#pragma once

#include "library/snapshots/GlobalSnapshotListener.h"
#include "ui/look/FolderItem.h"
#include "ui/look/FolderTree.h"
#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;
class GlobalSnapshot;
class GlobalSnapshotFilterDialog;
class GlobalSnapshotList;

/** The tree of the global snapshots in user-made folders: a hidden root
    folder "root" holding folders and one row per snapshot (its unique name
    is the snapshot's id as an unsigned 32-bit decimal number, by which the
    folder arrangement stored with the project finds it), following the
    snapshot list as its listener.  New snapshots go to the end of the root
    folder; a cleared list (a closed project) leaves the tree empty, folders
    included.  Deleting a folder deletes the snapshots in it.

    A row flashes green when its snapshot announces a change: the tree
    repaints every 100 ms for eight ticks.  The tree owns the filter dialog
    (built once, shown for one snapshot at a time) and remembers the
    snapshot whose filter was copied.  Message thread only. */
class GlobalSnapshotTree : public FolderTree,
                           public GlobalSnapshotListener,
                           private juce::Timer
{
public:
    GlobalSnapshotTree (GlobalSnapshotList* snapshotList, DataModule* dataModule);
    ~GlobalSnapshotTree() override;

    FolderItem& getRootFolder() noexcept { return root; }
    GlobalSnapshotList* getSnapshotList() const noexcept { return snapshotList; }
    DataModule* getDataModule() const noexcept { return dataModule; }
    GlobalSnapshotFilterDialog& getFilterDialog() noexcept { return *filterDialog; }

    /** The snapshots of the selected rows, in selection order (folders are
        skipped). */
    juce::Array<GlobalSnapshot*> getSelectedSnapshots() const;
    /** The snapshot of the first selected row, or null (also when that row
        is a folder). */
    GlobalSnapshot* getFirstSelectedSnapshot() const;

    /** Asks (unless the first selected row is a folder) and deletes the
        snapshots of the selected rows; folders stay. */
    void deleteSelectedSnapshots();

    /** Shows the filter dialog for the snapshot beside the tree. */
    void openFilterDialog (GlobalSnapshot* snapshot);

    /** The snapshot whose filter "Copy Snapshot Filter" remembered. */
    void setCopiedFilterSource (GlobalSnapshot* snapshot);
    GlobalSnapshot* getCopiedFilterSource() const noexcept { return copiedFilterSource.get(); }

    /** Starts the tree's share of a row's flash. */
    void startFlash();
    bool isFlashing() const { return isTimerRunning(); }

    void createNewFolder (const juce::String& name) override;
    void deleteFolder (FolderItem* folder, bool askFirst) override;
    void itemMoved (juce::TreeViewItem* item, int newIndex) override;

    void globalSnapshotAdded (GlobalSnapshot* snapshot) override;
    void globalSnapshotRemoved (GlobalSnapshot* snapshot) override;
    void globalSnapshotsChanged() override;
    void globalSnapshotsCleared() override;
    void globalSnapshotRenamed (int index, const juce::String& name) override;

    /** The unique name of a snapshot's row. */
    static juce::String rowNameFor (int snapshotId);

private:
    void timerCallback() override;
    void addItemFor (GlobalSnapshot* snapshot);

    GlobalSnapshotList* snapshotList;
    DataModule* dataModule;
    FolderItem root { "root" };
    std::unique_ptr<GlobalSnapshotFilterDialog> filterDialog;
    juce::WeakReference<GlobalSnapshot> copiedFilterSource;
    int highlightTicks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalSnapshotTree)
};
