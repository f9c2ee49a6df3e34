/*
 * Draws one row and turns clicks into filter changes, reading the filter through the tree each
 * time. Whether a row counts as a group follows from its having sub-rows, and that decides which
 * filter calls, text indent and click behaviour apply.
 */
#include "ui/control/GsFilterTreeItem.h"
#include "engine/processors/SnapshotFilter.h"
#include "ui/control/GsFilterTree.h"
#include "look/ColourPalette.h"

namespace
{
constexpr int openCloseWidthPx = 19;  // clicks left of this only open or close a group
constexpr int markerWidthPx = 14;     // the "+" / "-" of a group row
constexpr juce::uint32 partlyRecalledOrange = 0xffffa500;
} // namespace

GsFilterTreeItem::GsFilterTreeItem (GsFilterTree& owner, const juce::String& text, const juce::String& keyText)
    : tree (owner), label (text), key (keyText)
{
}

juce::Colour GsFilterTreeItem::getStateColour() const
{
    auto* filter = tree.getFilter();
    if (filter == nullptr)
        return juce::Colour (colourRowDark);

    // Filtered means left out of the recall, so true gives pink and false green.
    if (! isGroup())
        return juce::Colour (filter->isAspectFiltered (juce::Identifier (key)) ? colourAlertPink : colourActiveGreen);

    // The group states run 0 for all recalled, 1 for some and 2 for none.
    switch (filter->getGroupState (juce::Identifier (key)))
    {
        case 0: return juce::Colour (colourActiveGreen);
        case 1: return juce::Colour (partlyRecalledOrange);
        case 2: return juce::Colour (colourAlertPink);
        default: return juce::Colour (colourRowDark);
    }
}

void GsFilterTreeItem::paintItem (juce::Graphics& g, int width, int height)
{
    if (tree.getFilter() == nullptr)
        return;

    const auto area = juce::Rectangle<int> (width, height).toFloat();
    g.setColour (getStateColour());
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (area, 4.0f, 1.0f);

    // The text scales with the row: a height of 20 gives a font height of 16.
    g.setFont ((float) height * 0.8f);
    const int textX = isGroup() ? 17 : 5;
    g.drawFittedText (label, textX, 0, width - textX, height, juce::Justification::centredLeft, 1);

    if (isGroup())
        g.drawText (isOpen() ? "-" : "+", 0, 0, markerWidthPx, height, juce::Justification::centred);
}

void GsFilterTreeItem::itemClicked (const juce::MouseEvent& event)
{
    if (! event.mods.isLeftButtonDown())
        return;

    // Pixel 19 still belongs to this zone. A single aspect ignores clicks here too, so a near miss
    // on a marker never switches a row.
    if (event.x <= openCloseWidthPx)
    {
        if (isGroup())
            setOpen (! isOpen());
        return;
    }

    auto* filter = tree.getFilter();
    if (filter == nullptr)
        return;

    const juce::Identifier id (key);
    // Only a fully recalled group (state 0) gets switched off; states 1 and 2 both become fully
    // recalled. An orange group therefore turns green on the first click and pink on the second.
    if (isGroup())
        filter->setGroupFiltered (id, filter->getGroupState (id) == 0);
    else
        filter->setAspectFiltered (id, ! filter->isAspectFiltered (id));

    // An aspect's click can change the colour of its group row, and a group's click changes all
    // its sub-rows, so more than the clicked row needs painting.
    if (auto* parent = getParentItem())
        parent->repaintItem();
    tree.repaint();
}
