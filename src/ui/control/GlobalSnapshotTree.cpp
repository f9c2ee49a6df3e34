/*
 * Shows the snapshots of a list as rows in folders and turns actions on rows and folders into
 * calls on that list. Deletions go to the list, whose listener callbacks then take the rows out,
 * so the tree does not remove snapshot rows itself when a snapshot is deleted. Rows are found by a
 * name made from the snapshot id. Weak references are used wherever a snapshot might vanish during
 * the work. The timer supplies the repaints that let a row's flash run down.
 */
#include "ui/control/GlobalSnapshotTree.h"
#include "base/PromptService.h"
#include "library/snapshots/GlobalSnapshot.h"
#include "library/snapshots/GlobalSnapshotList.h"
#include "ui/control/GlobalSnapshotFilterDialog.h"
#include "ui/control/GlobalSnapshotTreeItem.h"

namespace
{
constexpr int flashTicks = 8;
constexpr int flashIntervalMs = 100;
constexpr int dialogEdgePx = 9; // a dialog that would start this close to the left edge opens on the right

/** The snapshots of every row under item, at any depth. */
void collectSnapshots (juce::TreeViewItem& item, juce::Array<juce::WeakReference<GlobalSnapshot>>& out)
{
    // A folder is searched recursively, while a snapshot row is not searched further. A row whose
    // snapshot is gone adds nothing.
    for (int i = 0; i < item.getNumSubItems(); ++i)
    {
        auto* sub = item.getSubItem (i);
        if (auto* row = dynamic_cast<GlobalSnapshotTreeItem*> (sub))
        {
            if (auto* s = row->getSnapshot())
                out.add (s);
        }
        else
        {
            collectSnapshots (*sub, out);
        }
    }
}
} // namespace

juce::String GlobalSnapshotTree::rowNameFor (int snapshotId)
{
    // The cast makes a negative id a plain decimal name: -1 gives "4294967295".
    return juce::String ((juce::uint32) snapshotId);
}

GlobalSnapshotTree::GlobalSnapshotTree (GlobalSnapshotList* list, DataModule* module)
    : snapshotList (list), dataModule (module)
{
    setRootItem (&root);
    filterDialog = std::make_unique<GlobalSnapshotFilterDialog> (module);
    if (snapshotList != nullptr)
    {
        snapshotList->addListener (this);
        // The listener hears of later additions, so the snapshots already in the list get their
        // rows here.
        for (int i = 0; i < snapshotList->getNumSnapshots(); ++i)
            addItemFor (snapshotList->getSnapshot (i));
    }
}

GlobalSnapshotTree::~GlobalSnapshotTree()
{
    // The view must let go of root before that member is destroyed. The rows are deleted while the
    // tree still exists, as they hold a reference to it.
    stopTimer();
    if (snapshotList != nullptr)
        snapshotList->removeListener (this);
    copiedFilterSource = nullptr;
    filterDialog.reset();
    setRootItem (nullptr);
    root.clearSubItems();
}

//==============================================================================
juce::Array<GlobalSnapshot*> GlobalSnapshotTree::getSelectedSnapshots() const
{
    // The result holds plain pointers, good until a snapshot is deleted; code that deletes has to
    // hold weak references, as deleteSelectedSnapshots does.
    juce::Array<GlobalSnapshot*> result;
    for (int i = 0; i < getNumSelectedItems(); ++i)
        if (auto* row = dynamic_cast<GlobalSnapshotTreeItem*> (getSelectedItem (i)))
            if (auto* s = row->getSnapshot())
                result.add (s);
    return result;
}

GlobalSnapshot* GlobalSnapshotTree::getFirstSelectedSnapshot() const
{
    auto* row = dynamic_cast<GlobalSnapshotTreeItem*> (getSelectedItem (0));
    return row != nullptr ? row->getSnapshot() : nullptr;
}

void GlobalSnapshotTree::deleteSelectedSnapshots()
{
    if (snapshotList == nullptr || getNumSelectedItems() == 0)
        return;

    if (dynamic_cast<GlobalSnapshotTreeItem*> (getSelectedItem (0)) != nullptr
        && ! PromptService::get().askOkCancel (juce::MessageBoxIconType::QuestionIcon, "Delete Global Snapshot",
                                               "Do you want to delete the selected snapshots?"))
        return;

    // Each deletion takes its row out of the selection: list them first.
    juce::Array<juce::WeakReference<GlobalSnapshot>> doomed;
    for (auto* s : getSelectedSnapshots())
        doomed.add (s);
    // A snapshot that has gone by the time its turn comes gives null and is passed over.
    for (auto& s : doomed)
        if (auto* snapshot = s.get())
            snapshotList->removeSnapshot (snapshot);
}

void GlobalSnapshotTree::openFilterDialog (GlobalSnapshot* snapshot)
{
    auto& dialog = *filterDialog;
    dialog.getEditor().setSnapshot (snapshot);
    dialog.show();
    dialog.repaint();

    // The dialog goes to the left of the tree if there is room. With the tree at x = 500 and a
    // dialog 450 wide, x is 50 and stays. With the tree at 455 it would be 5, so the dialog moves
    // to the tree's right edge.
    const auto topLeft = getScreenPosition();
    int x = topLeft.x - dialog.getWidth();
    if (x <= dialogEdgePx)
        x = topLeft.x + getWidth();

    int y = topLeft.y;
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
    {
        const int screenHeight = display->totalArea.getHeight();
        // Moves the dialog up when it would pass the bottom: on a display 1080 high, a dialog 500
        // high at y = 700 is placed at 580.
        if (y + dialog.getHeight() > screenHeight)
            y = screenHeight - dialog.getHeight();
    }

    dialog.setTopLeftPosition (x, y);
    dialog.setAlwaysOnTop (true);
}

void GlobalSnapshotTree::setCopiedFilterSource (GlobalSnapshot* snapshot)
{
    // Remembers the snapshot and not a copy of its filter; the getter gives null once that
    // snapshot is deleted.
    copiedFilterSource = snapshot;
}

void GlobalSnapshotTree::startFlash()
{
    // A change during a running flash sets the count back to the full eight ticks.
    highlightTicks = flashTicks;
    startTimer (flashIntervalMs);
}

void GlobalSnapshotTree::timerCallback()
{
    repaint();
    // Tested before the count goes down: it runs from 8 to 1, which makes eight repaints, and ends
    // at 0 with the timer stopped.
    if (highlightTicks <= 1)
        stopTimer();
    --highlightTicks;
}

//==============================================================================
void GlobalSnapshotTree::createNewFolder (const juce::String& name)
{
    root.addNewFolder (name);
}

void GlobalSnapshotTree::deleteFolder (FolderItem* folder, bool askFirst)
{
    // The root folder is a member of the tree and must not be deleted, so it is refused along with
    // null.
    if (folder == nullptr || folder == &root)
        return;
    if (askFirst
        && ! PromptService::get().askOkCancel (juce::MessageBoxIconType::QuestionIcon, "Delete folder",
                                               "Do you want to delete the selected folder and all the snapshots "
                                               "inside?"))
        return;

    const juce::Component::SafePointer<GlobalSnapshotTree> self (this);
    // Collected up front, since each removal takes a row out of the folder being walked.
    juce::Array<juce::WeakReference<GlobalSnapshot>> inside;
    collectSnapshots (*folder, inside);
    for (auto& s : inside)
        if (auto* snapshot = s.get(); snapshot != nullptr && snapshotList != nullptr)
            snapshotList->removeSnapshot (snapshot); // takes its row out through globalSnapshotRemoved

    // The folder goes last, after the list has had its snapshots removed. It is left alone if the
    // tree itself was deleted meanwhile.
    if (self != nullptr)
        removeFolderAndContents (folder);
}

void GlobalSnapshotTree::itemMoved (juce::TreeViewItem* item, int newIndex)
{
    if (auto* row = dynamic_cast<GlobalSnapshotTreeItem*> (item))
        if (auto* s = row->getSnapshot(); s != nullptr && snapshotList != nullptr)
            // An item appended to a folder (-1) goes to the end of the list.
            snapshotList->moveSnapshot (s, newIndex >= 0 ? newIndex : snapshotList->getNumSnapshots() - 1);
}

//==============================================================================
void GlobalSnapshotTree::addItemFor (GlobalSnapshot* snapshot)
{
    // The name test keeps a snapshot from getting a second row if it is announced twice. The new
    // row belongs to its parent folder.
    if (snapshot != nullptr && root.findItemByName (rowNameFor (snapshot->getId())) == nullptr)
        root.addSubItem (new GlobalSnapshotTreeItem (*snapshot, *this));
}

void GlobalSnapshotTree::globalSnapshotAdded (GlobalSnapshot* snapshot)
{
    addItemFor (snapshot);
}

void GlobalSnapshotTree::globalSnapshotRemoved (GlobalSnapshot* snapshot)
{
    if (snapshot == nullptr)
        return;
    // The id is read here, so the snapshot must still be alive during this call. The user may have
    // moved the row, hence the removal through its actual parent.
    if (auto* item = root.findItemByName (rowNameFor (snapshot->getId())))
        if (auto* parent = item->getParentItem())
            parent->removeSubItem (item->getIndexInParent());
}

void GlobalSnapshotTree::globalSnapshotsChanged()
{
    repaint();
}

void GlobalSnapshotTree::globalSnapshotsCleared()
{
    // A cleared list is a closed project: its folders go too.
    root.clearSubItems();
}

// Rows are identified by id, and the name is fetched at each paint, so a rename leaves nothing to
// update in the tree's structure.
void GlobalSnapshotTree::globalSnapshotRenamed (int, const juce::String&)
{
}
