#pragma once

#include "engine/processors/vrProcessorListener.h"
#include "engine/ProcessorAddRemoveListener.h"
#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;
class VrProcessorBase;

/** A tree of what is loaded in the rig: one top-level item per signal
    chain, with the chain's plug-ins under it in slot order, and one
    top-level item per plug-in that stands alone in the graph.

    It follows the model by itself: the data module reports plug-ins and
    chains joining and leaving, and each item watches its
    own processor for plug-ins moved into, within or out of a chain and for
    the chains being reordered.  It learns of every processor through
    processorAdded, so it must exist before the processors are loaded.

    Abstract: a derived tree supplies createTreeItem and derives its items
    from ProcessorTreeViewItem, which draws the processor's name.  Message
    thread only (the model reports on the message thread). */
class LoadedProcessorsTree : public juce::TreeView,
                             public ProcessorAddRemoveListener
{
public:
    /** One row: it shows one processor, held weakly, and is one of its
        processor listeners for as long as it exists. */
    class ProcessorTreeViewItem : public juce::TreeViewItem,
                                  public vrProcessorListener
    {
    public:
        ProcessorTreeViewItem();
        ~ProcessorTreeViewItem() override;

        /** The processor shown; null for the root and once it is gone. */
        VrProcessorBase* getProcessor() const noexcept { return processor.get(); }

        bool mightContainSubItems() override { return getNumSubItems() > 0; }
        juce::String getUniqueName() const override { return {}; }
        void paintItem (juce::Graphics& g, int width, int height) override;

        void processorChanged (VrProcessorBase*) override {}
        void processorContentChanged (VrProcessorBase* source, int changeType) override;
        void processorRenamed (VrProcessorBase*) override {}

    private:
        friend class LoadedProcessorsTree;

        /** Registers with p (only once) and shows it. */
        void attachTo (VrProcessorBase* p);

        /** Puts the sub-items in their plug-ins' slot order of the chain. */
        void sortBySlotOrder();

        juce::WeakReference<VrProcessorBase> processor;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessorTreeViewItem)
    };

    /** Registers with the data module (null: told by nobody). */
    LoadedProcessorsTree (const juce::String& componentName, DataModule* dataModule);
    ~LoadedProcessorsTree() override;

    /** A new item of the derived kind, without a processor; the tree takes
        it and attaches the processor. */
    virtual ProcessorTreeViewItem* createTreeItem() = 0;

    /** The item showing p (the first item without a processor for null),
        depth first; or null. */
    ProcessorTreeViewItem* findItemFor (VrProcessorBase* p) const;

    void processorAdded (VrProcessorBase* p) override;
    void processorRemoved (VrProcessorBase* p) override;
    void processorAddedByUser (VrProcessorBase*) override {}

private:
    /** Puts the top-level items in chain order, stand-alone plug-ins last. */
    void sortTopLevelByChainOrder();

    ProcessorTreeViewItem rootItem;
    DataModule* dataModule = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoadedProcessorsTree)
};
