#include "ui/control/GlobalSnapshotTree.h"
#include "base/PromptService.h"
#include "library/snapshots/GlobalSnapshot.h"
#include "library/snapshots/GlobalSnapshotList.h"
#include "ui/look/FolderTreeItem.h"

namespace
{
/** One global snapshot in the tree, named by its id. */
class SnapshotItem : public FolderTreeItem
{
public:
    explicit SnapshotItem (GlobalSnapshot& s) : snapshot (&s), id (s.getId()) {}

    juce::String getUniqueName() const override { return juce::String (id); }
    bool mightContainSubItems() override { return false; }
    void renameItem() override {}
    juce::var getDragSourceDescription() override { return "GlobalSnapshotTreeItem"; }

    void paintItem (juce::Graphics& g, int width, int height) override
    {
        g.setColour (juce::Colours::white);
        g.drawText (snapshot != nullptr ? snapshot->getName() : juce::String(), 4, 0, width - 4, height,
                    juce::Justification::centredLeft);
    }

    juce::WeakReference<GlobalSnapshot> snapshot;
    int id;
};

void removeItemsOf (juce::TreeViewItem& parent, const juce::String& uniqueName)
{
    for (int i = parent.getNumSubItems(); --i >= 0;)
    {
        auto* sub = parent.getSubItem (i);
        if (dynamic_cast<FolderItem*> (sub) != nullptr)
            removeItemsOf (*sub, uniqueName);
        else if (sub->getUniqueName() == uniqueName)
            parent.removeSubItem (i);
    }
}
} // namespace

GlobalSnapshotTree::GlobalSnapshotTree (GlobalSnapshotList* list, DataModule*) : snapshotList (list)
{
    setRootItem (&root);
    if (snapshotList != nullptr)
    {
        snapshotList->addListener (this);
        for (int i = 0; i < snapshotList->getNumSnapshots(); ++i)
            addItemFor (snapshotList->getSnapshot (i));
    }
}

GlobalSnapshotTree::~GlobalSnapshotTree()
{
    if (snapshotList != nullptr)
        snapshotList->removeListener (this);
    setRootItem (nullptr);
}

void GlobalSnapshotTree::createNewFolder (const juce::String& name)
{
    root.addNewFolder (name);
}

void GlobalSnapshotTree::deleteFolder (FolderItem* folder, bool askFirst)
{
    if (folder == nullptr || folder == &root)
        return;
    if (askFirst
        && ! PromptService::get().askOkCancel (juce::MessageBoxIconType::QuestionIcon, "Delete Folder",
                                               "Delete the folder " + folder->name + " and its content?"))
        return;
    removeFolderAndContents (folder);
}

void GlobalSnapshotTree::addItemFor (GlobalSnapshot* snapshot)
{
    if (snapshot != nullptr && root.findItemByName (juce::String (snapshot->getId())) == nullptr)
        root.addSubItem (new SnapshotItem (*snapshot));
}

void GlobalSnapshotTree::globalSnapshotAdded (GlobalSnapshot* snapshot)
{
    addItemFor (snapshot);
}

void GlobalSnapshotTree::globalSnapshotRemoved (GlobalSnapshot* snapshot)
{
    if (snapshot != nullptr)
        removeItemsOf (root, juce::String (snapshot->getId()));
}

void GlobalSnapshotTree::globalSnapshotsChanged()
{
    if (snapshotList == nullptr)
        return;
    for (int i = 0; i < snapshotList->getNumSnapshots(); ++i)
        addItemFor (snapshotList->getSnapshot (i));
    repaint();
}

void GlobalSnapshotTree::globalSnapshotsCleared()
{
    // A cleared list is a closed project: its folders go too.
    root.clearSubItems();
}

void GlobalSnapshotTree::globalSnapshotRenamed (int, const juce::String&)
{
    repaint();
}
