/*
 * Lets the user choose which parameters a plug-in snapshot cue leaves out, as a coloured list with
 * two bulk buttons. refreshFromCue turns the cue's two ids into weak references; the row count and
 * the row names come from those. The filter itself is never copied: painting reads it from the
 * cue, and clicks and buttons write it there and then send the cue's change message. Whoever
 * changes the cue's plug-in or snapshot must have refreshFromCue run again, because the rows
 * follow the references and not the ids.
 */
#include "ui/cues/PluginSnapshotFilterEditor.h"

#include "cues/actions/PluginSnapshotCue.h"
#include "engine/hosting/PluginContainer.h"
#include "library/DataModule.h"
#include "library/plugins/PluginManager.h"
#include "engine/hosting/PluginSnapshot.h"
#include "engine/hosting/PluginSnapshotList.h"
#include "ui/cues/CueEditorControls.h"
#include "ui/look/RowPainters.h"

PluginSnapshotFilterEditor::PluginSnapshotFilterEditor (Cue& c, DataModule& dm)
    : CueEditorContentBase (c, dm)
{
    list.setName ("filterList");
    list.setComponentID ("filterList");
    list.setModel (this);
    addAndMakeVisible (list);
    CueEditorControls::setUpCaption (caption, "filterLabel", "Snapshot Filter");
    addAndMakeVisible (caption);

    const auto setUpButton = [this] (juce::TextButton& button, const juce::String& name, const juce::String& text,
                                     const juce::String& tooltip) {
        button.setName (name);
        button.setComponentID (name);
        button.setButtonText (text);
        button.setTooltip (tooltip);
        button.addListener (this);
        addAndMakeVisible (button);
    };
    setUpButton (clearButton, "btnClear", "Clear", "Clear the filter");
    setUpButton (filterAllButton, "btnAll", "Filter All", "Filter All Parameters");

    CueEditorControls::setUpCaption (dontRecallLegend, "filterLabel", "Don't Recall");
    addAndMakeVisible (dontRecallLegend);
    CueEditorControls::setUpCaption (recallLegend, "filterLabel", "Recall");
    addAndMakeVisible (recallLegend);

    setSize (600, 400);
    refreshFromCue();
}

PluginSnapshotFilterEditor::~PluginSnapshotFilterEditor()
{
    // The list member is destroyed only after this body, so it is detached from its model first
    // and cannot call back into a page that is being torn down.
    list.setModel (nullptr);
}

PluginSnapshotCue* PluginSnapshotFilterEditor::getSnapshotCue() const
{
    return dynamic_cast<PluginSnapshotCue*> (getCue());
}

void PluginSnapshotFilterEditor::refreshFromCue()
{
    // Both references are dropped before the lookup, so an id of 0 or one that matches nothing
    // leaves an empty list instead of the rows of the previous plug-in.
    plugin = nullptr;
    snapshot = nullptr;

    if (auto* cue = getSnapshotCue(); cue != nullptr && cue->getPluginId() != 0)
    {
        for (auto* loaded : getDataModule().getPluginManager().getLoadedPlugins())
            if (loaded != nullptr && loaded->getProcessorId() == cue->getPluginId())
            {
                plugin = loaded;
                break;
            }

        // The snapshot is searched only in the list of the plug-in just found, so a snapshot is
        // never set here without its plug-in.
        if (auto* p = plugin.get(); p != nullptr && cue->getSnapshotId() != 0)
            snapshot = p->getSnapshotList().findSnapshotById (cue->getSnapshotId());
    }

    // updateContent asks getNumRows again; the repaint is for a filter that changed while the
    // number of rows stayed the same.
    list.updateContent();
    list.repaint();
}

int PluginSnapshotFilterEditor::getNumRows()
{
    auto* p = plugin.get();
    return p != nullptr && snapshot.get() != nullptr ? p->getNumParameters() : 0;
}

void PluginSnapshotFilterEditor::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height,
                                                   bool rowIsSelected)
{
    auto* p = plugin.get();
    // The plug-in can go away between two refreshes while the list still has rows to paint, so the
    // weak reference is tested at each paint.
    if (p == nullptr)
    {
        g.fillAll();
        return;
    }

    // A list box may ask for rows past the last one to fill its area; those get an empty text
    // instead of a parameter name.
    const auto text = rowNumber < p->getNumParameters() ? p->getParameterName (rowNumber) : juce::String();
    auto* cue = getSnapshotCue();
    const bool leftOut = cue != nullptr && cue->parameterFilter[rowNumber] != 0;
    paintListRow (text, g, width, height, rowIsSelected, leftOut ? dontRecallColour : recallColour,
                  juce::Colour (0xff000000), 3);
}

void PluginSnapshotFilterEditor::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    auto* cue = getSnapshotCue();
    if (cue == nullptr || row < 0)
        return;

    auto& filter = cue->parameterFilter;
    // A non-zero entry means left out, the same test the painting makes. With an empty filter, a
    // first click on row 3 stores 1 for it and the next click stores 0.
    filter.set (row, filter.contains (row) && filter[row] != 0 ? 0 : 1);
    cue->sendChangeMessage();
    list.repaintRow (row);
}

void PluginSnapshotFilterEditor::buttonClicked (juce::Button* button)
{
    auto* cue = getSnapshotCue();
    if (cue == nullptr)
        return;

    if (button == &clearButton)
    {
        cue->parameterFilter.clear();
        cue->sendChangeMessage();
    }
    else if (button == &filterAllButton)
    {
        // The cue holds its snapshot once it was chosen or fired; a cue read
        // from a project has only the id, which the page has looked up.
        auto* stored = cue->getSnapshot();
        if (stored == nullptr)
            stored = snapshot.get();

        // The number of entries comes from the snapshot, not from the plug-in: a snapshot of 3
        // parameters sets entries 0 to 2 and leaves later ones as they were. Without a snapshot
        // the filter stays unchanged.
        if (stored != nullptr)
            for (int i = 0; i < stored->parameters.size(); ++i)
                cue->parameterFilter.set (i, 1);

        cue->sendChangeMessage();
    }
}

void PluginSnapshotFilterEditor::paint (juce::Graphics& g)
{
    // The legend swatches, beside "Don't Recall" and "Recall".
    g.setColour (juce::Colour (0xffff005c));
    g.fillRect (114, 6, 12, 12);
    g.setColour (juce::Colour (0xff86ed56));
    g.fillRect (228, 6, 12, 12);
}

void PluginSnapshotFilterEditor::resized()
{
    // The list begins under the 24-pixel header strip and ends one pixel above the bottom: at a
    // height of 400 it is 375 high and ends at 399.
    list.setBounds (0, 24, getWidth(), getHeight() - 25);
    caption.setBounds (0, 0, 112, 24);
    clearButton.setBounds (getWidth() - 182, 0, 86, 24);
    filterAllButton.setBounds (getWidth() - 89, 0, 86, 24);
    // The legend texts depend on the fixed swatch positions in paint: the first swatch ends at 114
    // + 12 = 126, just before 128, and the second ends at 228 + 12 = 240. Move them together.
    dontRecallLegend.setBounds (128, 0, 112, 24);
    recallLegend.setBounds (240, 0, 112, 24);
}
