/*
 * Implements the folders of a tree: creating, renaming, moving items between them, and saving and
 * restoring the layout. Both a drop and a restore move items through moveItemsHere, which detaches
 * each item, inserts it here and tells the owning FolderTree. Saving writes folders in full but
 * other items only as references by unique name, so a restore needs those items to be in the tree
 * under root already. Deletion is left to the FolderTree.
 */
#include "ui/look/FolderItem.h"
#include "base/PromptService.h"
#include "ui/look/DragDescriptions.h"
#include "ui/look/FolderTreeIds.h"
#include "ui/look/AskForName.h"
#include "look/ColourPalette.h"
#include "look/EmbeddedImages.h"
#include "ui/look/FolderTree.h"

namespace
{
/** True when item is folder or one of the folders that hold it. */
bool isSelfOrAncestor (const juce::TreeViewItem* item, const juce::TreeViewItem* folder)
{
    for (auto* f = folder; f != nullptr; f = f->getParentItem())
        if (f == item)
            return true;
    return false;
}
} // namespace

// The random id keeps folders of the same name apart; restoring replaces it with the stored one,
// if there is one.
FolderItem::FolderItem (const juce::String& folderName)
    : name (folderName), idInt (juce::Random::getSystemRandom().nextInt())
{
}

FolderItem* FolderItem::createSubFolder (const juce::String& folderName)
{
    auto* folder = new FolderItem (folderName);
    // The parent item now owns the folder and deletes it.
    addSubItem (folder);
    return folder;
}

void FolderItem::deleteFolder()
{
    // Does nothing while the folder is in no FolderTree.
    if (auto* tree = dynamic_cast<FolderTree*> (getOwnerView()))
        tree->deleteFolder (this, true);
}

void FolderItem::moveItemsHere (juce::Array<juce::TreeViewItem*>& items, int insertIndex)
{
    if (items.isEmpty())
        return;

    auto* first = items.getFirst();
    // Read before the loop, since removing items shifts the indices.
    const int firstIndex = first->getParentItem() != nullptr ? first->getIndexInParent() : 0;

    for (int k = 0; k < items.size(); ++k)
    {
        auto* item = items.getUnchecked (k);

        // It travels with its parent; and a folder never goes into itself.
        if (items.contains (item->getParentItem()) || isSelfOrAncestor (item, this))
            continue;

        // False detaches the item without deleting it; it must live on to be added below.
        if (auto* parent = item->getParentItem())
            parent->removeSubItem (item->getIndexInParent(), false);

        // An insertIndex of -1 appends. When the first item comes from further down, k spreads the
        // items: with insertIndex 1 and firstIndex 3, three items go to 1, 2 and 3 and keep their
        // order.
        const int position = insertIndex == -1 ? -1 : (firstIndex <= insertIndex ? insertIndex : insertIndex + k);
        addSubItem (item, position);

        if (auto* tree = dynamic_cast<FolderTree*> (getOwnerView()))
            tree->itemMoved (item, position);
    }
}

void FolderItem::addNewFolder (juce::String folderName)
{
    if (folderName.isEmpty())
    {
        folderName = TRANS ("New Folder");
        if (! askForName (TRANS ("New Folder"), TRANS ("Folder Name:"), folderName))
            return;
    }

    // OK with an empty box creates no folder.
    if (folderName.isNotEmpty())
        createSubFolder (folderName);
}

void FolderItem::renameFolder()
{
    auto newName = name;
    if (! askForName (TRANS ("Rename Folder"), TRANS ("New name:"), newName))
        return;

    // The name is part of getUniqueName, so that changes too, while idInt stays.
    name = newName;
    if (auto* view = getOwnerView())
        view->repaint();
}

// Searches depth first and returns the first match. A folder is only entered, never returned, even
// when its own unique name is the one asked for.
juce::TreeViewItem* FolderItem::findItemByName (const juce::String& uniqueName) const
{
    for (int i = 0; i < getNumSubItems(); ++i)
    {
        auto* item = getSubItem (i);
        if (auto* folder = dynamic_cast<FolderItem*> (item))
        {
            if (auto* found = folder->findItemByName (uniqueName))
                return found;
        }
        else if (item->getUniqueName() == uniqueName)
        {
            return item;
        }
    }
    return nullptr;
}

void FolderItem::saveToValueTree (juce::ValueTree& node) const
{
    node.setProperty (FolderTreeIds::ID, getUniqueName(), nullptr);
    node.setProperty (FolderTreeIds::idInt, idInt, nullptr);
    node.setProperty (FolderTreeIds::name, name, nullptr);
    node.setProperty (FolderTreeIds::contentType, FolderTreeIds::folder, nullptr);

    for (int i = 0; i < getNumSubItems(); ++i)
    {
        auto* item = getSubItem (i);
        if (auto* folder = dynamic_cast<FolderItem*> (item))
        {
            juce::ValueTree sub (FolderTreeIds::sub);
            folder->saveToValueTree (sub);
            node.appendChild (sub, nullptr);
        }
        else
        {
            const auto uniqueName = item->getUniqueName();
            juce::ValueTree content (FolderTreeIds::contentPrefix + uniqueName);
            content.setProperty (FolderTreeIds::ID, uniqueName, nullptr);
            content.setProperty (FolderTreeIds::contentType, FolderTreeIds::item, nullptr);
            node.appendChild (content, nullptr);
        }
    }
}

// Folders are created anew, while other items are looked up below root and moved here. A null root
// restores folders only, and a stored item that no longer exists is skipped.
void FolderItem::restoreFromValueTree (const juce::ValueTree& node, FolderItem* root)
{
    name = node.getProperty (FolderTreeIds::name, "Unknown Folder").toString();
    idInt = (int) node.getProperty (FolderTreeIds::idInt, idInt);

    for (const auto& child : node)
    {
        if (child.getProperty (FolderTreeIds::contentType).toString() == FolderTreeIds::folder)
        {
            auto* sub = createSubFolder (child.getProperty (FolderTreeIds::name, "Folder").toString());
            sub->restoreFromValueTree (child, root);
        }
        else if (root != nullptr)
        {
            if (auto* item = root->findItemByName (child.getProperty (FolderTreeIds::ID).toString()))
            {
                juce::Array<juce::TreeViewItem*> items { item };
                // Appending in stored order brings back that order.
                moveItemsHere (items, -1);
            }
        }
    }
}

// The name "Drums" with id 42 gives "Drums-42"; ids can be negative, as in "Drums--7".
juce::String FolderItem::getUniqueName() const { return name + "-" + juce::String (idInt); }

void FolderItem::paintItem (juce::Graphics& g, int width, int height)
{
    const bool selected = isSelected();
    g.fillAll (selected ? colourRowSelected : colourTreeItemBackground);

    g.setColour (selected ? juce::Colours::black : juce::Colours::white);
    g.drawText (name, 23, 0, width, height, juce::Justification::centredLeft, true);

    if (isOpen())
        g.drawImageAt (EmbeddedImages::folderOpenImage.getImage(), 4, 4);
    else
        g.drawImageAt (EmbeddedImages::folderClosedImage.getImage(), 4, 5);
}

void FolderItem::itemClicked (const juce::MouseEvent& event)
{
    if (event.mods.isLeftButtonDown())
    {
        // The strip left of the text, which starts at x = 23, holds the folder picture; a click
        // there opens or closes the folder.
        if (event.x <= 19)
            setOpen (! isOpen());
        return;
    }

    if (event.mods.isRightButtonDown() && ! contextMenuDisabled)
    {
        juce::PopupMenu menu;
        menu.addItem (renameItem, TRANS ("Rename Folder"));
        menu.addItem (deleteItem, TRANS ("Delete Folder And Content"));

        switch (PromptService::get().showMenu (menu))
        {
            case renameItem: renameFolder(); break;
            case deleteItem: deleteFolder(); break; // may delete this folder
            default: break;
        }
    }
}

juce::var FolderItem::getDragSourceDescription()
{
    // The id, not the name, so a rename leaves the description unchanged.
    return DragDescriptions::ListFolder + juce::String (idInt);
}

void FolderItem::itemDropped (const juce::DragAndDropTarget::SourceDetails& details, int insertIndex)
{
    auto* view = getOwnerView();

    // Only a drag of this tree's own items moves its selection: a drag from
    // anywhere else says nothing about what is selected here.
    if (view == nullptr || details.sourceComponent.get() != view)
        return;

    // Copied out first, because moving items can change the selection being read.
    juce::Array<juce::TreeViewItem*> selection;
    for (int i = 0; i < view->getNumSelectedItems (-1); ++i)
        if (auto* item = view->getSelectedItem (i))
            selection.add (item);

    // A drop into a selected folder or anything below it is refused whole; moveItemsHere alone
    // would skip just that folder and move the rest.
    for (const juce::TreeViewItem* f = this; f != nullptr; f = f->getParentItem())
        if (selection.contains (const_cast<juce::TreeViewItem*> (f)))
            return;

    moveItemsHere (selection, insertIndex);
}
