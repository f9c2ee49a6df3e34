#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The base of every item of a folder tree that is not a folder.  Each kind
    of item supplies a unique name that identifies its model object from one
    run of the program to the next (the folder layout is stored under it),
    its own drag description, and renameItem, which the tree's rename command
    calls for a selected item (empty where the item has no name of its own
    to change). */
class FolderTreeItem : public juce::TreeViewItem
{
public:
    virtual void renameItem() = 0;
};
