#include "ui/look/FolderTree.h"

FolderTree::FolderTree() : juce::TreeView (juce::String())
{
    setMultiSelectEnabled (true);
    setRootItemVisible (false);
    setOpenCloseButtonsVisible (false);
    setIndentSize (10);
}

void FolderTree::itemMoved (juce::TreeViewItem*, int) {}
