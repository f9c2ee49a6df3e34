#pragma once

#include "ui/look/FolderTreeItem.h"
#include <juce_gui_basics/juce_gui_basics.h>

class GlobalSnapshot;
class GlobalSnapshotTree;

/** One global snapshot's row in the snapshot tree: its name, a strip of
    twelve marks summarising what its filter lets through, and the filter,
    MIDI and options buttons (GlobalSnapItemContent).  Double-click recalls
    the snapshot; the row drags as "GlobalSnapshotTreeItem"; it flashes
    green when the snapshot announces a change.  The snapshot is held
    weakly: once it is gone the row paints nothing.  Message thread only. */
class GlobalSnapshotTreeItem : public FolderTreeItem,
                               public juce::ChangeListener
{
public:
    GlobalSnapshotTreeItem (GlobalSnapshot& snapshot, GlobalSnapshotTree& tree);
    ~GlobalSnapshotTreeItem() override;

    GlobalSnapshot* getSnapshot() const noexcept { return snapshot.get(); }
    int getFlashCounter() const noexcept { return flashCounter; }

    /** The mark states of the filter strip, left to right: 0 recalled,
        1 partly recalled, 2 not recalled. */
    static std::array<int, 12> getStripStates (const GlobalSnapshot& snapshot);
    /** The fill of the row for its state and selection (flash excluded). */
    static juce::Colour getBackground (bool isActiveSnapshot, bool isSelected);

    bool mightContainSubItems() override { return false; }
    juce::String getUniqueName() const override;
    int getItemHeight() const override { return 36; }
    std::unique_ptr<juce::Component> createItemComponent() override;
    void paintItem (juce::Graphics& g, int width, int height) override;
    void itemClicked (const juce::MouseEvent&) override {}
    void itemDoubleClicked (const juce::MouseEvent&) override;
    juce::var getDragSourceDescription() override;
    void renameItem() override {}

    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    juce::WeakReference<GlobalSnapshot> snapshot;
    GlobalSnapshotTree& tree;
    int flashCounter = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalSnapshotTreeItem)
};
