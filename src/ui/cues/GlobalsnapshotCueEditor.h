#pragma once

#include "ui/cues/CueEditorContentBase.h"

class GlobalSnapshot;
class GlobalSnapshotCue;

/** The "Global Snapshot" page of a global snapshot cue: the project's
    global snapshots, one row each; the row of the cue's snapshot is green
    and selected, and a click makes the row's snapshot the one the cue
    recalls (and names the cue after it).  The cue's snapshot is looked up
    by its id at every refresh and held weakly, so a snapshot deleted
    elsewhere simply leaves no row marked while the cue keeps its id.
    Message thread only. */
class GlobalsnapshotCueEditor : public CueEditorContentBase,
                                public juce::ListBoxModel
{
public:
    GlobalsnapshotCueEditor (Cue& cue, DataModule& dataModule);
    ~GlobalsnapshotCueEditor() override;

    void refreshFromCue() override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& event) override;

    juce::ListBox& getList() noexcept { return list; }
    /** The snapshot the cue recalls, as found at the last refresh, or null. */
    GlobalSnapshot* getTarget() const;

private:
    GlobalSnapshotCue* getSnapshotCue() const;
    GlobalSnapshot* getSnapshot (int row) const;

    juce::ListBox list;
    juce::Label caption;
    juce::WeakReference<GlobalSnapshot> target;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalsnapshotCueEditor)
};
