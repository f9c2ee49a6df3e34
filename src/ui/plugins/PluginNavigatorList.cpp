/*
 * Turns reports about processors into tree rows, and gestures on the rows into model changes.
 * addProcessor and removeProcessor create and delete rows; a row then listens to its processor
 * and, when its chain reports a change, takes in or re-sorts rows. A click sets the window
 * manager's selection, and the change message from there comes back to changeListenerCallback,
 * which marks the matching row. Menus, double clicks and chain drags act on the chain manager, the
 * plug-in slots, the chains page or the view set rather than on the rows. Menus run modally, so
 * rows and processors may go while one is open.
 */
#include "ui/plugins/PluginNavigatorList.h"

#include "base/PromptService.h"
#include "engine/AudioCore.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "library/DataModule.h"
#include "library/plugins/PluginSlots.h"
#include "look/ColourPalette.h"
#include "ui/pages/ChainViewComp.h"
#include "ui/plugins/NavigatorItemContent.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/plugins/PluginContextMenu.h"
#include "ui/look/TreeItems.h"
#include "ui/shell/UiComponent.h"

namespace
{
using NavigatorListItem = PluginNavigatorList::PluginNavigatorItem;

// The chain pictures: a chain link, with a down (open) or right (closed)
// pointing mark.
const char* const chainOpenSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">)"
    R"(<rect x="1" y="5" width="8" height="5" rx="2.5" fill="none" stroke="#d8d8d8" stroke-width="1.5"/>)"
    R"(<rect x="7" y="5" width="8" height="5" rx="2.5" fill="none" stroke="#d8d8d8" stroke-width="1.5"/>)"
    R"(<path d="M5 12 L11 12 L8 15 Z" fill="#d8d8d8"/></svg>)";
const char* const chainClosedSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">)"
    R"(<rect x="1" y="5" width="8" height="5" rx="2.5" fill="none" stroke="#d8d8d8" stroke-width="1.5"/>)"
    R"(<rect x="7" y="5" width="8" height="5" rx="2.5" fill="none" stroke="#d8d8d8" stroke-width="1.5"/>)"
    R"(<path d="M12 11 L15 13.5 L12 16 Z" fill="#d8d8d8"/></svg>)";

// An SVG text that does not parse gives an empty pointer, which paintItem tests for before it
// draws.
std::unique_ptr<juce::Drawable> drawableFromSvg (const char* svg)
{
    if (auto xml = juce::parseXML (juce::String (svg)))
        return juce::Drawable::createFromSVG (*xml);
    return {};
}

/** Takes the row out of its parent without deleting it. */
} // namespace

const juce::String PluginNavigatorList::dragDescription { "PluginNavigatorItem" };

//==============================================================================
void PluginNavigatorList::PluginNavigatorFolder::moveItemsHere (juce::Array<juce::TreeViewItem*>& items, int insertIndex)
{
    if (items.isEmpty())
        return;

    // The index is read before any row is detached, because the loop changes it. It later tells a
    // move up from a move down.
    auto* first = items.getFirst();
    const int firstIndex = first->getParentItem() != nullptr ? first->getIndexInParent() : 0;
    auto* list = dynamic_cast<PluginNavigatorList*> (getOwnerView());

    for (int i = 0; i < items.size(); ++i)
    {
        auto* row = items.getUnchecked (i);
        auto* navigatorRow = dynamic_cast<NavigatorListItem*> (row);

        // A chain row is not detached here. moveChain changes the chain's order, and the row moves
        // when that change is reported, so placing it here as well would move it twice.
        if (navigatorRow != nullptr && navigatorRow->isChainRow())
        {
            if (list != nullptr)
                list->moveChain (navigatorRow->getChain(), insertIndex);
            continue;
        }

        // A row travels with a moved parent; and a plug-in of a chain stays
        // under its chain row (it may be selected along with dragged rows).
        if (items.contains (row->getParentItem()))
            continue;
        if (auto* slot = navigatorRow != nullptr ? navigatorRow->getPlugin() : nullptr; slot != nullptr && slot->isInsideChain())
            continue;

        // A tree item has one parent that owns it, so the row must leave the old parent before
        // addSubItem hands it to this one.
        TreeItems::detach (*row);
        // Moving up, each row goes one place further: rows 2 and 3 dropped at 1 land at 1 and 2.
        // Moving down, the index stays the same, because each detached row closes a gap above and
        // shifts the row placed before it up by one. So the moved rows keep their order both ways.
        addSubItem (row, insertIndex < firstIndex ? insertIndex + i : insertIndex);
    }
}

//==============================================================================
PluginNavigatorList::PluginNavigatorItem::PluginNavigatorItem (VrProcessorBase* p, PluginWindowManager* manager)
    : processor (p), plugin (dynamic_cast<PluginContainer*> (p)), chain (dynamic_cast<ProcessorChain*> (p)),
      windowManager (manager)
{
    if (chain != nullptr)
    {
        openPicture = drawableFromSvg (chainOpenSvg);
        closedPicture = drawableFromSvg (chainClosedSvg);
    }
    // The destructor undoes this, but only while the weak reference still finds the processor;
    // once that is gone there is nothing to unregister from.
    if (p != nullptr)
        p->addProcessorListener (this);
}

PluginNavigatorList::PluginNavigatorItem::~PluginNavigatorItem()
{
    if (auto* p = processor.get())
        p->removeProcessorListener (this);
}

std::unique_ptr<juce::Component> PluginNavigatorList::PluginNavigatorItem::createItemComponent()
{
    // The content component needs both the processor and the manager. With null returned, the tree
    // view gives the row no component of its own.
    if (processor == nullptr || windowManager == nullptr)
        return {};
    return std::make_unique<NavigatorItemContent> (processor.get(), windowManager);
}

void PluginNavigatorList::PluginNavigatorItem::paintItem (juce::Graphics& g, int width, int height)
{
    const bool selected = isSelected();
    const bool chainRow = isChainRow();

    if (selected)
        g.setColour (colourRowSelected);
    else
        g.setColour (colourTreeItemBackground.brighter (chainRow ? 0.2f : 0.1f));
    g.fillRect (g.getClipBounds());

    g.setColour (selected ? juce::Colours::black : juce::Colours::white);
    // A row of 27 pixels gets a font height of 16.2; the limits keep the height positive even for
    // a row of no height.
    g.setFont (juce::jlimit (0.1f, 10000.0f, (float) height * 0.6f));
    if (auto* p = processor.get())
        g.drawText (p->getName(), 23, 0, width, height, juce::Justification::centredLeft, true);

    // At the row height of 27 the picture is a 13.5 pixel square at x 2 and y 6.75. It ends at
    // 15.5, inside the 19 pixel toggle area and left of the name, which starts at 23.
    if (chainRow)
        if (auto* picture = isOpen() ? openPicture.get() : closedPicture.get())
            picture->drawWithin (g, juce::Rectangle<float> (2.0f, (float) height / 4.0f, (float) height / 2.0f,
                                                            (float) height / 2.0f),
                                 juce::RectanglePlacement::centred, 1.0f);

    g.setColour (juce::Colours::black);
    g.drawRect (0, 0, width, height, 1);
}

void PluginNavigatorList::PluginNavigatorItem::itemClicked (const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown() && e.x <= toggleAreaWidth)
        setOpen (! isOpen());

    // The click sets the shared selection, not only the tree's own, so the manager's other
    // listeners hear of it too. A row whose processor has gone has neither chain nor plug-in and
    // clears the selection.
    if (windowManager != nullptr)
    {
        if (isChainRow() || plugin != nullptr)
            windowManager->pluginSelection.selectOnly (processor.get());
        else
            windowManager->pluginSelection.deselectAll();
    }

    // A plain click ends here; a popup click, or one with the command modifier held, goes on to
    // the menu.
    if (! (e.mods.isPopupMenu() || e.mods.isCommandDown()))
        return;

    // The menus may remove this row: nothing touches it after them.
    if (auto* p = plugin.get())
        PluginContextMenu::show (*p, getOwnerView());
    else if (isChainRow())
        showChainMenu();
}

void PluginNavigatorList::PluginNavigatorItem::showChainMenu()
{
    auto* list = dynamic_cast<PluginNavigatorList*> (getOwnerView());
    auto* dataModule = list != nullptr ? list->getDataModule() : nullptr;
    if (dataModule == nullptr || dataModule->getAudioCore() == nullptr)
        return;

    juce::PopupMenu menu;
    menu.addItem (addPluginToChainItem, TRANS ("Add new plugin to chain"));
    menu.addItem (removeChainItem, TRANS ("Remove Chain"));
    menu.addItem (duplicateChainItem, TRANS ("Duplicate Chain"));

    // This copies the weak reference out of the row. The row may be deleted while the modal menu
    // is open, so the code after the menu must use locals such as list, dataModule and target, not
    // the row's members.
    const juce::WeakReference<ProcessorChain> target (chain);
    const int result = PromptService::get().showMenu (menu);

    // The chain may have gone while the menu was open.
    auto* theChain = target.get();
    if (theChain == nullptr)
        return;

    auto& chains = dataModule->getAudioCore()->getChainManager();
    switch (result)
    {
        case addPluginToChainItem:
            dataModule->getPluginSlots().chooseAndAddPlugin (list->getScreenBounds(), theChain);
            break;
        case removeChainItem:
            // The same question as the chain's own menu asks.
            chains.removeChain (target, true);
            break;
        case duplicateChainItem:
            chains.duplicateChain (theChain);
            break;
        default:
            break;
    }
}

// A plug-in row toggles its window and a chain row opens or closes. A row whose processor has gone
// does neither, since both weak references are then null.
void PluginNavigatorList::PluginNavigatorItem::itemDoubleClicked (const juce::MouseEvent&)
{
    if (auto* p = plugin.get())
        if (windowManager != nullptr)
            togglePluginWindow (*windowManager, p);

    if (isChainRow())
        setOpen (! isOpen());
}

juce::var PluginNavigatorList::PluginNavigatorItem::getDragSourceDescription()
{
    // An empty var tells the tree view not to start a drag, so a plug-in inside a chain cannot be
    // dragged out of its chain row.
    if (auto* p = plugin.get())
        if (p->isInsideChain())
            return {};
    return dragDescription;
}

void PluginNavigatorList::PluginNavigatorItem::renameItem()
{
    if (auto* p = processor.get())
        p->showRenameDialog();
}

// getUniqueName returns this text, so the tree identifies a row by its processor id and not by the
// name shown, which the user can change.
juce::String PluginNavigatorList::PluginNavigatorItem::getProcessorIdText() const
{
    if (auto* p = processor.get())
        return juce::String (p->getProcessorId());
    return {};
}

void PluginNavigatorList::PluginNavigatorItem::processorChanged (VrProcessorBase*)
{
    repaintItem();
}

void PluginNavigatorList::PluginNavigatorItem::sortRowsByChainPosition()
{
    auto* theChain = chain.get();
    if (theChain == nullptr)
        return;

    struct ChainPosition
    {
        ProcessorChain& chain;

        // A row without a living plug-in gets -1 and so sorts before the plug-ins that have a
        // place in the chain.
        int positionOf (juce::TreeViewItem* item) const
        {
            auto* row = dynamic_cast<NavigatorListItem*> (item);
            auto* slot = row != nullptr ? row->getPlugin() : nullptr;
            return slot != nullptr ? chain.indexOfPlugin (slot) : -1;
        }

        // Plug-ins at positions 2 and 0 compare as 2, a positive result, so the first of them goes
        // after the second.
        int compareElements (juce::TreeViewItem* a, juce::TreeViewItem* b) const { return positionOf (a) - positionOf (b); }
    } order { *theChain };

    sortSubItems (order);
}

void PluginNavigatorList::PluginNavigatorItem::processorContentChanged (VrProcessorBase* source, int changeType)
{
    // Plug-in rows have no chain and leave here. A chain row reacts only to its own chain's
    // reports, not to those of another source.
    auto* theChain = chain.get();
    if (theChain == nullptr || source != theChain)
        return;

    switch (changeType)
    {
        case ProcessorChangeType::pluginMovedIn:
        {
            auto* root = getOwnerView() != nullptr ? getOwnerView()->getRootItem() : nullptr;
            if (root == nullptr)
                return;

            // Rows are moved here, not created: a plug-in with no row anywhere is left to
            // addProcessor. Going in chain order makes i the right place when the earlier plug-ins
            // already have their rows. If the chain holds A, B and C and this row has A and C, the
            // row of B is found elsewhere in the tree and inserted at 1.
            for (int i = 0; i < theChain->getNumPlugins(); ++i)
            {
                auto* slot = theChain->getPlugin (i);
                if (findRow (this, slot) != nullptr)
                    continue;
                if (auto* row = findRow (root, slot))
                {
                    TreeItems::detach (*row);
                    addSubItem (row, i);
                }
            }
            break;
        }

        case ProcessorChangeType::pluginListChanged:
            sortRowsByChainPosition();
            treeHasChanged();
            break;

        case ProcessorChangeType::chainOrderChanged:
            if (auto* list = dynamic_cast<PluginNavigatorList*> (getOwnerView()))
            {
                // The rows to sort are this row's siblings, so the work goes through the list. A
                // single top row needs no sorting.
                if (list->getRootFolder().getNumSubItems() > 1)
                {
                    list->sortTopRows();
                    treeHasChanged();
                }
            }
            break;

        default:
            break;
    }
}

//==============================================================================
PluginNavigatorList::PluginNavigatorList (PluginWindowManager* manager, DataModule* module)
    : windowManager (manager), dataModule (module)
{
    setName ("list");
    setComponentID ("list");
    rootFolder.contextMenuDisabled = true;
    rootFolder.setLinesDrawnForSubItems (false);
    setRootItem (&rootFolder);

    // The rows cover only part of the tree's area: presses below them reach
    // the viewport, which hands them to mouseDown.
    getViewport()->addMouseListener (this, false);

    if (windowManager != nullptr)
        windowManager->pluginSelection.addChangeListener (this);
}

PluginNavigatorList::~PluginNavigatorList()
{
    getViewport()->removeMouseListener (this);
    if (windowManager != nullptr)
        windowManager->pluginSelection.removeChangeListener (this);

    // The root is a member and is destroyed before the TreeView base class, so the view must let
    // go of it first. Clearing the sub-items then deletes the rows, which unregister from their
    // processors, while the list is still whole.
    setRootItem (nullptr);
    rootFolder.clearSubItems();
}

PluginNavigatorList::PluginNavigatorItem* PluginNavigatorList::findRow (juce::TreeViewItem* folder, VrProcessorBase* p)
{
    // The test of p matters: a row whose processor has gone also reports null, so a search for
    // null would match such a row.
    if (folder == nullptr || p == nullptr)
        return nullptr;

    for (int i = 0; i < folder->getNumSubItems(); ++i)
    {
        auto* sub = folder->getSubItem (i);
        if (auto* row = dynamic_cast<PluginNavigatorItem*> (sub))
            if (row->getProcessor() == p)
                return row;
        if (auto* found = findRow (sub, p))
            return found;
    }
    return nullptr;
}

void PluginNavigatorList::addProcessor (VrProcessorBase* p)
{
    if (p == nullptr || findRow (&rootFolder, p) != nullptr)
        return;

    auto row = std::make_unique<PluginNavigatorItem> (p, windowManager);

    if (auto* slot = dynamic_cast<PluginContainer*> (p); slot != nullptr && slot->isInsideChain())
    {
        // If the chain has no row yet, the plug-in's row goes to the top level below. The chain
        // row fetches it from there when the chain reports pluginMovedIn.
        if (auto* chainRow = findRow (&rootFolder, slot->getOwnerChain()))
        {
            chainRow->addSubItem (row.release());
            chainRow->setOpen (true);
            return;
        }
    }

    rootFolder.addSubItem (row.release());
}

void PluginNavigatorList::removeOrphanRows (juce::TreeViewItem& parent)
{
    // Counting down means that a removal does not shift the rows still to be visited. A removed
    // row takes its sub-rows with it, so only kept rows are searched further.
    for (int i = parent.getNumSubItems(); --i >= 0;)
    {
        auto* sub = parent.getSubItem (i);
        if (auto* row = dynamic_cast<PluginNavigatorItem*> (sub); row != nullptr && row->getProcessor() == nullptr)
            parent.removeSubItem (i, true);
        else
            removeOrphanRows (*sub);
    }
}

void PluginNavigatorList::removeProcessor (VrProcessorBase* p)
{
    if (auto* row = findRow (&rootFolder, p))
        if (auto* parent = row->getParentItem())
            parent->removeSubItem (row->getIndexInParent(), true);

    // This runs even when no row matched, because a row that has already lost its processor cannot
    // be found by pointer.
    removeOrphanRows (rootFolder);
}

void PluginNavigatorList::renameSelected()
{
    // With nothing selected the cast gives null and nothing happens.
    if (auto* row = dynamic_cast<FolderTreeItem*> (getSelectedItem (0)))
        row->renameItem();
}

int PluginNavigatorList::compareTopRows (juce::TreeViewItem* a, juce::TreeViewItem* b)
{
    auto chainOf = [] (juce::TreeViewItem* item) -> ProcessorChain*
    {
        auto* row = dynamic_cast<PluginNavigatorItem*> (item);
        return row != nullptr ? row->getChain() : nullptr;
    };

    auto* ca = chainOf (a);
    auto* cb = chainOf (b);
    if (ca != nullptr && cb != nullptr)
        return ca->getOrderIndex() - cb->getOrderIndex();
    // A chain against a plug-in gives 0 - 1 = -1, so the chain comes first; two plug-ins give 0
    // and count as equal. A row whose chain has gone is ranked with the plug-ins.
    return (ca == nullptr ? 1 : 0) - (cb == nullptr ? 1 : 0);
}

void PluginNavigatorList::sortTopRows()
{
    struct TopOrder
    {
        static int compareElements (juce::TreeViewItem* a, juce::TreeViewItem* b) { return compareTopRows (a, b); }
    } order;

    // A stable sort keeps the stand-alone plug-in rows in their order.
    rootFolder.sortSubItems (order);
}

bool PluginNavigatorList::isPluginWindowShowing (PluginWindowManager& manager, PluginContainer* plugin)
{
    auto* set = manager.getActiveViewSet();
    auto* item = set != nullptr && plugin != nullptr ? set->findItem (plugin) : nullptr;
    // The view set may hold an item that is marked hidden or has no window at the moment; both
    // count as not showing.
    return item != nullptr && ! item->hidden && item->getWindow() != nullptr;
}

void PluginNavigatorList::togglePluginWindow (PluginWindowManager& manager, PluginContainer* plugin)
{
    auto* set = manager.getActiveViewSet();
    if (set == nullptr || plugin == nullptr)
        return;
    // The wanted state is the opposite of what really shows, so an item without a window is asked
    // to show even if it is not marked hidden.
    set->setPluginWindowVisible (plugin, ! isPluginWindowShowing (manager, plugin));
    manager.sendChangeMessage();
}

void PluginNavigatorList::moveChain (ProcessorChain* chainToMove, int newIndex)
{
    if (chainToMove == nullptr || dataModule == nullptr || dataModule->getAudioCore() == nullptr)
        return;

    // The chains page moves the chain's row with it; only a list without
    // the program's pages renumbers the chains itself.
    if (auto* ui = UiComponent::findFor (*dataModule))
    {
        ui->getChainsPage().getContainer().moveChain (chainToMove, newIndex);
        return;
    }

    auto& chains = dataModule->getAudioCore()->getChainManager();
    juce::Array<ProcessorChain*> ordered;
    for (int i = 0; i < chains.getNumChains(); ++i)
        ordered.add (chains.getChain (i));

    struct ByOrder
    {
        static int compareElements (ProcessorChain* a, ProcessorChain* b) { return a->getOrderIndex() - b->getOrderIndex(); }
    } byOrder;
    // The manager's list need not be in display order, so the chains are sorted by order index
    // before a position in the array can mean a place on screen.
    ordered.sort (byOrder, true);

    // A chain that the manager does not list is left alone, and no chain is renumbered.
    const int current = ordered.indexOf (chainToMove);
    if (current < 0)
        return;

    // With four chains, both -1 and 7 become 3, the last place.
    const int last = ordered.size() - 1;
    if (newIndex < 0 || newIndex > last)
        newIndex = last;
    // With A, B, C and D, moving D to 1 gives A, D, B, C.
    ordered.move (current, newIndex);

    // Renumbering every chain from 0 also removes gaps and duplicates among the old order indexes.
    for (int i = 0; i < ordered.size(); ++i)
        ordered.getUnchecked (i)->setOrderIndex (i);

    // This must follow the whole renumbering, since listeners sort by the new indexes. One report
    // is enough: the moved chain's row sorts all the top rows.
    chainToMove->notifyContentChanged (ProcessorChangeType::chainOrderChanged);
}

void PluginNavigatorList::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Clearing first leaves no row selected when the manager's selection is empty or its first
    // entry has no row.
    clearSelectedItems();
    if (windowManager == nullptr)
        return;

    // The row is marked without a notification, as it only mirrors a selection that has already
    // been made.
    if (auto* row = findRow (&rootFolder, windowManager->pluginSelection.getFirst()))
        row->setSelected (true, true, juce::dontSendNotification);
}

void PluginNavigatorList::mouseDown (const juce::MouseEvent& e)
{
    FolderTree::mouseDown (e);

    // Presses on rows are the rows' own.
    if (! e.mods.isPopupMenu() || dataModule == nullptr || getItemAt (e.getEventRelativeTo (this).y) != nullptr)
        return;

    juce::PopupMenu menu;
    menu.addItem (addNewChainItem, TRANS ("Add New Chain"));
    menu.addItem (addNewPluginItem, TRANS ("Add New Plugin"));

    // The result must be read with this menu's own enum: addNewChainItem has the same value, 100,
    // as addPluginToChainItem in the chain menu. A dismissed menu falls to the default case.
    switch (PromptService::get().showMenu (menu))
    {
        case addNewChainItem:
            if (auto* core = dataModule->getAudioCore())
                core->getChainManager().userAddNewChain();
            break;
        case addNewPluginItem:
            // An empty choice adds nothing.
            if (auto choice = dataModule->getPluginSlots().choosePlugin (getScreenBounds()))
                dataModule->getPluginSlots().addPlugin (*choice, true, nullptr);
            break;
        default:
            break;
    }
}
