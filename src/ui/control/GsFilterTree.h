#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class SnapshotFilter;

/** The functions side of a snapshot's filter editor: one row per aspect of
    the rig a recall can touch, some of them under group rows ("Routing",
    "Signal Chains", "MIDI").  A row is green while its aspect is recalled
    and pink while it is left alone; a group row is orange while only some
    of its aspects are.  A click switches the row (a group row switches its
    whole group); a click in the leftmost 19 pixels only opens or closes a
    group.

    The tree points at the filter of the snapshot being edited, or at
    nothing (it then paints nothing and clicks change nothing).  The filter
    is not owned: the editor points the tree elsewhere before its snapshot
    goes.  Message thread only. */
class GsFilterTree : public juce::TreeView
{
public:
    GsFilterTree();
    ~GsFilterTree() override;

    void setFilter (SnapshotFilter* filterToEdit);
    SnapshotFilter* getFilter() const noexcept { return filter; }

    /** The row with that label text, depth first; or null. */
    juce::TreeViewItem* findRow (const juce::String& label) const;

private:
    std::unique_ptr<juce::TreeViewItem> root;
    SnapshotFilter* filter = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GsFilterTree)
};
