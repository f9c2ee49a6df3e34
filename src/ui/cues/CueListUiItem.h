#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class Cue;
class CueListUi;

/** One row of a cue tree: a cue, a group (whose cues are its sub-items) or,
    as the tree's hidden root, the cue list itself.  It holds its cue weakly,
    listens to its change messages and is named after its CueUid, so open
    groups and selected rows survive a rebuild.  Without its cue it is an
    empty 20-pixel row that does nothing.

    Drops.  Cue tool items and rows of a cue tree go into groups (and into
    the list); snapshot rows and audio files go anywhere: a new cue at the
    top level of the list is wrapped in a new group of its own
    (insertNewCue).  Moves and copies of rows follow moveOrCopyCues.
    Message thread only. */
class CueListUiItem : public juce::TreeViewItem,
                      public juce::ChangeListener
{
public:
    static constexpr const char* dragDescription = "CueListItem";
    static constexpr const char* pluginSnapshotDescription = "PluginSnapshotListItem";
    static constexpr const char* globalSnapshotDescription = "GlobalSnapshotTreeItem";

    explicit CueListUiItem (Cue* cue = nullptr);
    ~CueListUiItem() override;

    /** Follows another cue and rebuilds the sub-items. */
    void setCue (Cue* cue);
    Cue* getCue() const;

    /** Makes one sub-item per child of a group, keeping the tree's open
        groups and selection. */
    void refreshSubItems();

    /** The tree this item belongs to, or null. */
    CueListUi* getCueTree() const;

    /** Inserts a new cue (taking it over) at index: into this group, into
        a new wrapping group at index + 1 when this is the list and the cue
        is not a group, or into the parent of a cue that is not a group.
        Returns the cue, or null when it had no place and was deleted. */
    Cue* insertNewCue (std::unique_ptr<Cue> newCue, int index);

    /** Moves (or copies) the cues into the target group at index, the last
        first so that they keep their order; the target itself, cues
        without a parent and groups that hold the target are left out. */
    static void moveOrCopyCues (const juce::Array<Cue*>& cues, Cue* target, int index, bool copy);

    //==========================================================================
    bool mightContainSubItems() override;
    juce::String getUniqueName() const override;
    int getItemHeight() const override;
    std::unique_ptr<juce::Component> createItemComponent() override;
    juce::var getDragSourceDescription() override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details) override;
    void itemDropped (const juce::DragAndDropTarget::SourceDetails& details, int insertIndex) override;
    void filesDropped (const juce::StringArray& files, int insertIndex) override;
    void itemClicked (const juce::MouseEvent& e) override;
    void itemDoubleClicked (const juce::MouseEvent& e) override;
    void itemSelectionChanged (bool isNowSelected) override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Opens the right-click menu of the row. */
    void showPopupMenu();
    /** Opens the time editor of the cue in a call-out box at the area. */
    void showTimeEditor (int mode, juce::Rectangle<int> screenArea);

    /** True when the sub-items are not the group's children in order. */
    bool subItemsDifferFromCues() const;

private:
    juce::WeakReference<Cue> cue;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CueListUiItem)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueListUiItem)
};
