#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A folder of a folder tree (FolderTree): it owns its sub-items, folders and
    items alike, opens and closes on a click on its marker, offers "Rename
    Folder" and "Delete Folder And Content" on a right click (unless
    contextMenuDisabled), takes dragged selections of its own tree in, and
    writes itself to and reads itself from a value tree.

    Value-tree form of a folder: the properties "ID" (its unique name),
    "idInt", "name" and "contentType" = "folder"; one child per sub-item, in
    order: a "sub" child (itself a folder node) for a folder, and for any
    other item a child of type "content" + the item's unique name with "ID"
    = that unique name and "contentType" = "item".  Reading looks only at
    "contentType", "name", "idInt" and "ID".  Message thread only. */
class FolderItem : public juce::TreeViewItem
{
public:
    explicit FolderItem (const juce::String& name);

    juce::String name;
    /** A random id, replaced by the stored one on restore; not unique. */
    int idInt;
    bool contextMenuDisabled = false;

    /** Makes a folder of this kind with the name and appends it. */
    virtual FolderItem* createSubFolder (const juce::String& name);
    /** Hands the folder to its tree's deleteFolder, asking first. */
    virtual void deleteFolder();
    /** Moves the items (taken out of their parents, not copied) into this
        folder at insertIndex (-1 appends).  An item whose parent is listed
        too travels with its parent; this folder and the folders that hold
        it are never moved into it. */
    virtual void moveItemsHere (juce::Array<juce::TreeViewItem*>& items, int insertIndex);

    /** With an empty name, asks for one ("New Folder"); creates nothing when
        the question is cancelled or the name is empty. */
    void addNewFolder (juce::String name);
    /** Asks for a new name ("Rename Folder"); an empty name is accepted. */
    void renameFolder();

    /** The first item below this folder, at any depth, whose unique name is
        uniqueName (folders are searched, never matched); or null. */
    juce::TreeViewItem* findItemByName (const juce::String& uniqueName) const;

    void saveToValueTree (juce::ValueTree& node) const;
    /** Rebuilds this folder from node, adding to what it holds; the items
        node names are looked up under root (skipped when missing). */
    void restoreFromValueTree (const juce::ValueTree& node, FolderItem* root);

    /** Right-click menu items. */
    enum MenuItem
    {
        renameItem = 1,
        deleteItem = 2
    };

    bool mightContainSubItems() override { return true; }
    juce::String getUniqueName() const override;
    void paintItem (juce::Graphics& g, int width, int height) override;
    void itemClicked (const juce::MouseEvent& event) override;
    juce::var getDragSourceDescription() override;
    bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails&) override { return true; }
    void itemDropped (const juce::DragAndDropTarget::SourceDetails& details, int insertIndex) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FolderItem)
};
