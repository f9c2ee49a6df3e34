#pragma once

#include "ui/look/LoadedProcessorsTree.h"

class GlobalSnapshot;

/** The plug-ins side of a snapshot's filter editor: the loaded chains (with
    their plug-ins) and stand-alone plug-ins, each green while a recall of
    the edited snapshot touches it and pink while it is left alone.  A row
    for which the snapshot holds nothing says "No Data In Snapshot".  A
    click switches the row; a click on a chain switches the chain and all
    its plug-ins to the opposite of the chain's former state.

    The snapshot is held weakly: without one the rows paint nothing and
    clicks change nothing.  Message thread only. */
class GSFilterProcessorsTree : public LoadedProcessorsTree
{
public:
    explicit GSFilterProcessorsTree (DataModule* dataModule);
    ~GSFilterProcessorsTree() override;

    void setSnapshot (GlobalSnapshot* snapshot);
    GlobalSnapshot* getSnapshot() const noexcept { return snapshot.get(); }

    /** True when the snapshot holds stored state for the processor: its own
        plug-in or chain entry, or a chain entry whose order lists it. */
    static bool snapshotHasDataFor (const GlobalSnapshot& snapshot, int processorId);

    class gsTreeItem : public ProcessorTreeViewItem
    {
    public:
        explicit gsTreeItem (GSFilterProcessorsTree& owner) : tree (owner) {}

        void paintItem (juce::Graphics& g, int width, int height) override;
        void itemClicked (const juce::MouseEvent& event) override;

    private:
        GSFilterProcessorsTree& tree;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (gsTreeItem)
    };

    ProcessorTreeViewItem* createTreeItem() override;

private:
    juce::WeakReference<GlobalSnapshot> snapshot;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GSFilterProcessorsTree)
};
