/*
 * Shows the loaded processors as coloured rows and lets clicks edit the filter of one snapshot.
 * The tree holds the snapshot, and its rows ask for it on each paint and click, so setSnapshot
 * needs only a repaint. No row stores a flag of its own: colours are read from the snapshot's
 * filter, clicks write to it, and a repaint shows the result.
 */
#include "ui/control/GSFilterProcessorsTree.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "library/snapshots/GlobalSnapshot.h"
#include "look/ColourPalette.h"

namespace
{
constexpr int openCloseWidthPx = 19; // clicks left of this only open or close a chain
constexpr int markerWidthPx = 14;
} // namespace

GSFilterProcessorsTree::GSFilterProcessorsTree (DataModule* dataModule)
    : LoadedProcessorsTree ("GSFilterProcessorsTree", dataModule)
{
    setIndentSize (10);
    // The tree's own open/close buttons are off because paintItem draws a plus or minus and
    // itemClicked does the opening.
    setOpenCloseButtonsVisible (false);
}

GSFilterProcessorsTree::~GSFilterProcessorsTree() = default;

LoadedProcessorsTree::ProcessorTreeViewItem* GSFilterProcessorsTree::createTreeItem()
{
    return new gsTreeItem (*this);
}

void GSFilterProcessorsTree::setSnapshot (GlobalSnapshot* newSnapshot)
{
    snapshot = newSnapshot;
    repaint();
}

bool GSFilterProcessorsTree::snapshotHasDataFor (const GlobalSnapshot& s, int processorId)
{
    if (s.findPluginEntry (processorId) != nullptr || s.findChainEntry (processorId) != nullptr)
        return true;

    // A processor may have no entry of its own and still be named in the settings of a stored
    // chain, so the chains are searched too.
    for (auto* chain : s.getChainEntries())
        if (chain->settings.containsProcessor (processorId))
            return true;

    return false;
}

void GSFilterProcessorsTree::gsTreeItem::paintItem (juce::Graphics& g, int width, int height)
{
    auto* s = tree.getSnapshot();
    auto* p = getProcessor();
    // The snapshot is a weak reference and the row's processor may be null, so both are looked up
    // again for each paint.
    if (s == nullptr || p == nullptr)
        return;

    const int id = p->getProcessorId();
    const auto area = juce::Rectangle<int> (width, height).toFloat();
    // A filtered processor is one the recall leaves alone, so a true flag gives pink.
    g.setColour (s->getFilter().isProcessorFiltered (id) ? colourAlertPink : colourActiveGreen);
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (area, 4.0f, 1.0f);

    const bool hasRows = getNumSubItems() > 0;
    // Rows with children start their text at 17, clear of the 14 pixel marker; rows without start
    // at 3.
    const int textX = hasRows ? 17 : 3;

    if (snapshotHasDataFor (*s, id))
    {
        g.setFont ((float) height * 0.8f);
        g.drawFittedText (p->getName(), textX, 0, width - textX, height, juce::Justification::centredLeft, 1);
    }
    else
    {
        // The row is split in halves for the name and the notice. In a row 200 wide, the name of a
        // childless processor gets x 3 to 100 and the notice x 100 to 197.
        g.setFont (juce::Font ((float) height * 0.7f, juce::Font::italic));
        g.drawFittedText (p->getName(), textX, 0, width / 2 - 3, height, juce::Justification::centredLeft, 1);
        g.drawFittedText ("No Data In Snapshot", width / 2, 0, width / 2 - 3, height,
                          juce::Justification::centredRight, 1);
    }

    if (hasRows)
    {
        g.setFont ((float) height * 0.8f);
        g.drawText (isOpen() ? "-" : "+", 0, 0, markerWidthPx, height, juce::Justification::centred);
    }
}

void GSFilterProcessorsTree::gsTreeItem::itemClicked (const juce::MouseEvent& event)
{
    if (! event.mods.isLeftButtonDown())
        return;

    // This strip never changes the filter, even on a row without children, where the click does
    // nothing.
    if (event.x <= openCloseWidthPx)
    {
        if (getNumSubItems() > 0)
            setOpen (! isOpen());
        return;
    }

    auto* s = tree.getSnapshot();
    auto* p = getProcessor();
    if (s == nullptr || p == nullptr)
        return;

    auto& filter = s->getFilter();
    // The new flag comes from the clicked row alone. If a chain is unfiltered and one of its two
    // plug-ins is filtered, a click on the chain filters all three, whatever the plug-ins had
    // before.
    const bool newFlag = ! filter.isProcessorFiltered (p->getProcessorId());

    // Only a chain that has child rows passes its flag on; one without them changes just its own.
    if (auto* chain = dynamic_cast<ProcessorChain*> (p); chain != nullptr && getNumSubItems() > 0)
        for (int i = 0; i < chain->getNumPlugins(); ++i)
            if (auto* plugin = chain->getPlugin (i))
                filter.setProcessorFiltered (plugin->getProcessorId(), newFlag);

    filter.setProcessorFiltered (p->getProcessorId(), newFlag);

    if (auto* parent = getParentItem())
        parent->repaintItem();
    tree.repaint();
}
