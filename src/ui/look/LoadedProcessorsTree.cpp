/*
 * Keeps a tree of rows in step with the loaded processors. The tree adds and deletes rows as
 * processors are reported joining and leaving; each row listens to its own processor and, on a
 * content change, pulls moved rows under itself, sorts its sub-items or has the tree sort the top
 * level. Rows are found by a depth-first search for the processor pointer, so a chain's row must
 * exist before its plug-ins are reported.
 */
#include "ui/look/LoadedProcessorsTree.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "library/DataModule.h"
#include "ui/look/TreeItems.h"

namespace
{
using ProcessorTreeItem = LoadedProcessorsTree::ProcessorTreeViewItem;

/** Depth first below start (start itself excluded): the first item showing
    p, or for a null p the first item without a processor. */
ProcessorTreeItem* findBelow (const juce::TreeViewItem& start, VrProcessorBase* p)
{
    for (int i = 0; i < start.getNumSubItems(); ++i)
    {
        // An item of another class is skipped together with everything below it.
        if (auto* item = dynamic_cast<ProcessorTreeItem*> (start.getSubItem (i)))
        {
            if (item->getProcessor() == p)
                return item;
            if (auto* found = findBelow (*item, p))
                return found;
        }
    }
    return nullptr;
}

/** Takes item out of its parent without deleting it. */
} // namespace

//==============================================================================
LoadedProcessorsTree::ProcessorTreeViewItem::ProcessorTreeViewItem() = default;

LoadedProcessorsTree::ProcessorTreeViewItem::~ProcessorTreeViewItem()
{
    // The weak reference is null once the processor is gone, and then there is nothing to
    // unregister from.
    if (auto* p = processor.get())
        p->removeProcessorListener (this);
}

void LoadedProcessorsTree::ProcessorTreeViewItem::attachTo (VrProcessorBase* p)
{
    // Removing first leaves a single registration when the same processor is attached again. p
    // must not be null.
    p->removeProcessorListener (this);
    processor = p;
    p->addProcessorListener (this);
}

void LoadedProcessorsTree::ProcessorTreeViewItem::paintItem (juce::Graphics& g, int width, int height)
{
    if (auto* p = processor.get())
        g.drawText (p->getName(), 0, 0, width, height, juce::Justification::centredLeft, true);
}

void LoadedProcessorsTree::ProcessorTreeViewItem::sortBySlotOrder()
{
    auto* chain = dynamic_cast<ProcessorChain*> (processor.get());
    if (chain == nullptr)
        return;

    struct SlotOrder
    {
        ProcessorChain& chain;

        int keyOf (juce::TreeViewItem* item) const
        {
            auto* row = dynamic_cast<ProcessorTreeItem*> (item);
            auto* slot = row != nullptr ? dynamic_cast<PluginContainer*> (row->getProcessor()) : nullptr;
            // A row that shows no plug-in slot gets key 0, level with the plug-in at index 0.
            return slot != nullptr ? chain.indexOfPlugin (slot) : 0;
        }

        int compareElements (juce::TreeViewItem* a, juce::TreeViewItem* b) const { return keyOf (a) - keyOf (b); }
    } order { *chain };

    sortSubItems (order);
}

void LoadedProcessorsTree::ProcessorTreeViewItem::processorContentChanged (VrProcessorBase* source, int changeType)
{
    switch (changeType)
    {
        case ProcessorChangeType::pluginMovedIn:
        {
            auto* chain = dynamic_cast<ProcessorChain*> (source);
            auto* view = getOwnerView();
            auto* root = view != nullptr ? view->getRootItem() : nullptr;
            if (chain == nullptr || root == nullptr)
                return;

            for (int i = 0; i < chain->getNumPlugins(); ++i)
            {
                auto* slot = chain->getPlugin (i);
                if (findBelow (*this, slot) != nullptr)
                    continue;
                if (auto* item = findBelow (*root, slot))
                {
                    // The item must leave its old parent undeleted before it is added here. Slots
                    // are visited in ascending order, so lower ones have been dealt with when i
                    // serves as the insert position.
                    TreeItems::detach (*item);
                    addSubItem (item, i);
                }
            }
            break;
        }

        case ProcessorChangeType::pluginListChanged:
            if (source != processor.get() || dynamic_cast<ProcessorChain*> (source) == nullptr)
                return;
            if (getNumSubItems() > 1)
                sortBySlotOrder();
            treeHasChanged();
            break;

        case ProcessorChangeType::chainOrderChanged:
            // Chain order concerns the root's sub-items, which a row cannot sort by itself. An
            // item outside a tree has no owner view, and the cast then gives null.
            if (auto* tree = dynamic_cast<LoadedProcessorsTree*> (getOwnerView()))
            {
                tree->sortTopLevelByChainOrder();
                treeHasChanged();
            }
            break;

        default:
            break;
    }
}

//==============================================================================
LoadedProcessorsTree::LoadedProcessorsTree (const juce::String& componentName, DataModule* dataModuleToUse)
    : juce::TreeView (componentName), dataModule (dataModuleToUse)
{
    // The chain manager reports its chains through the same list.
    if (dataModule != nullptr)
        dataModule->addProcessorAddRemoveListener (this);

    setRootItem (&rootItem);
    setRootItemVisible (false);
}

LoadedProcessorsTree::~LoadedProcessorsTree()
{
    if (dataModule != nullptr)
        dataModule->removeProcessorAddRemoveListener (this);

    // rootItem is a member and is destroyed before the TreeView base, so the view has to let go of
    // it first; only then are the rows deleted.
    setRootItem (nullptr);
    rootItem.clearSubItems();
}

LoadedProcessorsTree::ProcessorTreeViewItem* LoadedProcessorsTree::findItemFor (VrProcessorBase* p) const
{
    return findBelow (rootItem, p);
}

void LoadedProcessorsTree::processorAdded (VrProcessorBase* p)
{
    // Owned here until a parent takes it, so the returns below that do not release it delete the
    // item, whose destructor also unregisters it.
    std::unique_ptr<ProcessorTreeViewItem> item (createTreeItem());
    if (item == nullptr)
        return;

    if (p != nullptr)
        item->attachTo (p);

    auto* slot = dynamic_cast<PluginContainer*> (p);
    if (slot != nullptr && slot->isInsideChain())
    {
        // A plug-in whose chain has no item gets none.
        auto* chain = slot->getOwnerChain();
        // The null test matters: findBelow with null would match the first row without a processor
        // and hang the plug-in there.
        if (auto* chainItem = chain != nullptr ? findBelow (rootItem, chain) : nullptr)
        {
            chainItem->addSubItem (item.release());
            chainItem->setOpen (true);
        }
        return;
    }

    // Appended last whatever the chain order; the top level is sorted only on a chainOrderChanged
    // report.
    rootItem.addSubItem (item.release());
}

void LoadedProcessorsTree::processorRemoved (VrProcessorBase* p)
{
    // Deletes the item with the rows below it.
    if (auto* item = findBelow (rootItem, p))
        if (auto* parent = item->getParentItem())
            parent->removeSubItem (item->getIndexInParent(), true);
}

void LoadedProcessorsTree::sortTopLevelByChainOrder()
{
    if (rootItem.getNumSubItems() < 2)
        return;

    struct ChainOrder
    {
        static const ProcessorChain* chainOf (juce::TreeViewItem* item)
        {
            auto* row = dynamic_cast<ProcessorTreeItem*> (item);
            return row != nullptr ? dynamic_cast<ProcessorChain*> (row->getProcessor()) : nullptr;
        }

        static int compareElements (juce::TreeViewItem* a, juce::TreeViewItem* b)
        {
            auto* ca = chainOf (a);
            auto* cb = chainOf (b);
            if (ca != nullptr && cb != nullptr)
                return ca->getOrderIndex() - cb->getOrderIndex();
            // A chain scores 0 and anything else 1: chain against plug-in gives 0 - 1 = -1, so the
            // chain comes first, and two stand-alone plug-ins compare as equal.
            return (ca == nullptr ? 1 : 0) - (cb == nullptr ? 1 : 0);
        }
    } order;

    rootItem.sortSubItems (order);
}
