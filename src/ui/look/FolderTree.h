#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class FolderItem;

/** A tree of user-made folders (FolderItem) and the things that live in them
    (FolderTreeItem): multiple selection, the root item hidden, no open/close
    buttons (folders draw their own marker) and an indent of 10 pixels.

    A derived tree creates its root folder, installs it with setRootItem and
    deletes it; it makes and deletes folders through the two operations
    below and may follow moves through itemMoved.  Message thread only. */
class FolderTree : public juce::TreeView
{
public:
    FolderTree();

    /** Adds a folder to the root folder (an empty name asks for one). */
    virtual void createNewFolder (const juce::String& name) = 0;

    /** With askFirst, asks the user and stops on refusal; deletes the
        folder's contents (sub-folders through this operation without
        asking) and removes the folder from its parent. */
    virtual void deleteFolder (FolderItem* folder, bool askFirst) = 0;

    /** Called after a folder took an item in; newIndex is the position that
        was asked for (-1 when the item was appended). */
    virtual void itemMoved (juce::TreeViewItem* item, int newIndex);

protected:
    /** The deletion itself, for deleteFolder once the user agreed: the
        folder's items go, its sub-folders through deleteFolder without
        asking, then the folder leaves its parent. */
    void removeFolderAndContents (FolderItem* folder);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FolderTree)
};
