#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GlobalSnapshot;
class SnapshotFilter;

/** The functions side of a snapshot's filter editor: one row per aspect of
    the rig a recall can touch, some of them under group rows ("Routing",
    "Signal Chains", "MIDI").  A row is green while its aspect is recalled
    and pink while it is left alone; a group row is orange while only some
    of its aspects are.  A click switches the row (a group row switches its
    whole group); a click in the leftmost 19 pixels only opens or closes a
    group.

    The tree edits the filter of one snapshot, held weakly: without one, or
    once the snapshot is deleted (from the snapshots panel, or by a project
    closed or opened) while the editor is shown, it paints nothing and
    clicks change nothing.  Message thread only. */
class GsFilterTree : public juce::TreeView
{
public:
    GsFilterTree();
    ~GsFilterTree() override;

    void setSnapshot (GlobalSnapshot* snapshotToEdit);
    /** The edited snapshot's filter; null without a snapshot or once it is
        gone.  Read it again after anything that may delete the snapshot. */
    SnapshotFilter* getFilter() const noexcept;

    /** The row with that label text, depth first; or null. */
    juce::TreeViewItem* findRow (const juce::String& label) const;

private:
    std::unique_ptr<juce::TreeViewItem> root;
    juce::WeakReference<GlobalSnapshot> snapshot;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GsFilterTree)
};
