/*
 * Lists the project's global snapshots and lets a click choose the one a cue recalls. The page is
 * the list's model and reads names and row count from the data module on demand; only the marked
 * target is kept, as a weak reference. A click writes the cue first and then runs
 * refreshFromCue(), which finds the target again from the cue's id.
 */
#include "ui/cues/GlobalsnapshotCueEditor.h"

#include "cues/actions/GlobalSnapshotCue.h"
#include "library/DataModule.h"
#include "library/snapshots/GlobalSnapshot.h"
#include "library/snapshots/GlobalSnapshotList.h"
#include "ui/cues/CueEditorControls.h"
#include "look/ColourPalette.h"
#include "ui/look/RowPainters.h"

GlobalsnapshotCueEditor::GlobalsnapshotCueEditor (Cue& c, DataModule& dm)
    : CueEditorContentBase (c, dm)
{
    list.setName ("listBox");
    list.setComponentID ("listBox");
    list.setModel (this);
    addAndMakeVisible (list);
    CueEditorControls::setUpCaption (caption, "caption", "Select Snapshot To Recall:");
    addAndMakeVisible (caption);
    setSize (600, 400);
    refreshFromCue();
}

GlobalsnapshotCueEditor::~GlobalsnapshotCueEditor()
{
    // The page is the list's model, so it is detached before the members are destroyed.
    list.setModel (nullptr);
}

GlobalSnapshotCue* GlobalsnapshotCueEditor::getSnapshotCue() const
{
    return dynamic_cast<GlobalSnapshotCue*> (getCue());
}

// A negative row gives null here; a row past the end is left to the snapshot list, and callers
// test for null.
GlobalSnapshot* GlobalsnapshotCueEditor::getSnapshot (int row) const
{
    auto* snapshots = getDataModule().getGlobalSnapshotList();
    return snapshots != nullptr && row >= 0 ? snapshots->getSnapshot (row) : nullptr;
}

GlobalSnapshot* GlobalsnapshotCueEditor::getTarget() const
{
    return target.get();
}

void GlobalsnapshotCueEditor::refreshFromCue()
{
    // Cleared first, so a missing cue, an id of 0 (no snapshot chosen) or an id that is not found
    // leaves no row marked.
    target = nullptr;
    auto* snapshots = getDataModule().getGlobalSnapshotList();

    if (auto* cue = getSnapshotCue(); cue != nullptr && snapshots != nullptr && cue->getGlobalSnapshotId() != 0)
        target = snapshots->findSnapshotById (cue->getGlobalSnapshotId());

    // The row count may have changed, and the list must know the new one before a row is selected.
    list.updateContent();

    if (auto* t = target.get(); t != nullptr && snapshots != nullptr)
        list.selectRow (snapshots->indexOf (t), false, true);
    else
        list.deselectAllRows();

    // The green mark depends on the target, which can change while rows and selection stay the
    // same.
    list.repaint();
}

void GlobalsnapshotCueEditor::resized()
{
    caption.setBounds (0, 0, 230, 17);
    list.setBounds (2, 17, getWidth() - 4, getHeight() - 17);
}

int GlobalsnapshotCueEditor::getNumRows()
{
    auto* snapshots = getDataModule().getGlobalSnapshotList();
    return snapshots != nullptr ? snapshots->getNumSnapshots() : 0;
}

void GlobalsnapshotCueEditor::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height,
                                                bool rowIsSelected)
{
    auto* snapshot = getSnapshot (rowNumber);
    // The null test keeps a row without a snapshot from matching an empty target.
    const bool isTarget = snapshot != nullptr && snapshot == target.get();
    paintListRow (snapshot != nullptr ? snapshot->getName() : juce::String(), g, width, height, rowIsSelected,
                  isTarget ? colourActiveGreen : juce::Colour(), isTarget ? juce::Colour (0xff000000) : juce::Colour(),
                  3);
}

void GlobalsnapshotCueEditor::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    auto* cue = getSnapshotCue();
    auto* snapshot = getSnapshot (row);
    if (cue == nullptr || snapshot == nullptr)
        return;

    cue->setGlobalSnapshot (snapshot, true);
    refreshFromCue();
    list.repaint();
}
