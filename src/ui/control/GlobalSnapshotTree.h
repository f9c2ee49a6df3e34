#pragma once

#include "library/snapshots/GlobalSnapshotListener.h"
#include "ui/look/FolderItem.h"
#include "ui/look/FolderTree.h"

class DataModule;
class GlobalSnapshotList;

/** The tree of the global snapshots in user-made folders: a root folder
    "root" holding folders and one item per snapshot (its unique name is
    the snapshot's id), following the snapshot list as its listener.  New
    snapshots go into the root folder; a cleared list (a closed project)
    leaves the tree empty, folders included.  Message thread only. */
class GlobalSnapshotTree : public FolderTree,
                           public GlobalSnapshotListener
{
public:
    GlobalSnapshotTree (GlobalSnapshotList* snapshotList, DataModule* dataModule);
    ~GlobalSnapshotTree() override;

    FolderItem& getRootFolder() noexcept { return root; }

    void createNewFolder (const juce::String& name) override;
    void deleteFolder (FolderItem* folder, bool askFirst) override;

    void globalSnapshotAdded (GlobalSnapshot* snapshot) override;
    void globalSnapshotRemoved (GlobalSnapshot* snapshot) override;
    void globalSnapshotsChanged() override;
    void globalSnapshotsCleared() override;
    void globalSnapshotRenamed (int index, const juce::String& name) override;

private:
    void addItemFor (GlobalSnapshot* snapshot);

    GlobalSnapshotList* snapshotList;
    FolderItem root { "root" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalSnapshotTree)
};
