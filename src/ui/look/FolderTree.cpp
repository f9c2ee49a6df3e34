/*
 * Sets up the tree's fixed look and empties folders from the inside out.
 */
#include "ui/look/FolderTree.h"
#include "ui/look/FolderItem.h"

FolderTree::FolderTree() : juce::TreeView (juce::String())
{
    setMultiSelectEnabled (true);
    setRootItemVisible (false);
    setOpenCloseButtonsVisible (false);
    setIndentSize (10);
}

void FolderTree::itemMoved (juce::TreeViewItem*, int) {}

void FolderTree::removeFolderAndContents (FolderItem* folder)
{
    while (folder->getNumSubItems() > 0)
    {
        // Index 0 each time: the loop ends only if deleteFolder takes the sub-folder out of this
        // folder before it returns.
        if (auto* sub = dynamic_cast<FolderItem*> (folder->getSubItem (0)))
            deleteFolder (sub, false);
        else
            folder->removeSubItem (0);
    }
    if (auto* parent = folder->getParentItem())
        parent->removeSubItem (folder->getIndexInParent());
}
