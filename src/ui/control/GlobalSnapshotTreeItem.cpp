/*
 * Draws one snapshot as a tree row, with its name above a strip of twelve marks for the state of
 * its filter, and recalls it on a double click. The row listens to its snapshot: a change fills
 * the flash counter and starts the tree's timer, and each paint that follows uses up one step. The
 * snapshot is held weakly, so a row that outlives it has an empty name and paints nothing.
 */
#include "ui/control/GlobalSnapshotTreeItem.h"
#include "library/snapshots/GlobalSnapshot.h"
#include "library/snapshots/GlobalSnapshotList.h"
#include "engine/processors/SnapshotFilter.h"
#include "ui/control/GlobalSnapItemContent.h"
#include "ui/control/GlobalSnapshotTree.h"
#include "look/ColourPalette.h"

namespace
{
// Must not exceed the repaints the tree's timer gives, or the row would stay green until something
// else repainted it.
constexpr int flashSteps = 8;     // paints a flash lasts
constexpr int numStripCells = 12;

/** What each mark of the filter strip shows: an aspect key, or a group name
    (isGroup). */
struct StripCell
{
    const char* key;
    bool isGroup;
};

// The order here is the order on screen, left to right, and getStripStates returns its states by
// the same indexes.
constexpr StripCell stripCells[numStripCells] = {
    { "bypassProcessing", false }, { "Routing", true },       { "pluginGain", false },
    { "audioMute", false },        { "midiMute", false },     { "SignalChains", true },
    { "MIDI", true },              { "controllerMap", false }, { "workspace", false },
    { "viewSet", false },          { "tempoSync", false },    { "pluginProgramChunk", false },
};

// 0 is green, 1 orange and any other value pink. Single aspects give 0 or 2, so orange can come
// just from a group. Green and pink are translucent on unselected rows.
juce::Colour stateColour (int state, bool selected)
{
    switch (state)
    {
        case 0: return selected ? colourActiveGreen : colourActiveGreen.withAlpha ((juce::uint8) 0x7f);
        case 1: return colourOutputOrange;
        default: return selected ? colourAlertPink : colourAlertPink.withAlpha ((juce::uint8) 0xe6);
    }
}

/** Each channel moved halfway to 255. */
juce::Colour brightenedHalfway (juce::Colour c)
{
    // The sum is formed as int, so it cannot overflow a byte: 100 becomes 177, and 255 stays 255.
    auto half = [] (juce::uint8 v) { return (juce::uint8) ((v + 255) / 2); };
    return juce::Colour (half (c.getRed()), half (c.getGreen()), half (c.getBlue()), c.getAlpha());
}
} // namespace

GlobalSnapshotTreeItem::GlobalSnapshotTreeItem (GlobalSnapshot& s, GlobalSnapshotTree& owner)
    : snapshot (&s), tree (owner)
{
    s.addChangeListener (this);
}

GlobalSnapshotTreeItem::~GlobalSnapshotTreeItem()
{
    // If the snapshot has already gone, its listener list went with it and there is nothing to
    // unregister from.
    if (auto* s = snapshot.get())
        s->removeChangeListener (this);
}

juce::String GlobalSnapshotTreeItem::getUniqueName() const
{
    auto* s = snapshot.get();
    return s != nullptr ? GlobalSnapshotTree::rowNameFor (s->getId()) : juce::String();
}

std::unique_ptr<juce::Component> GlobalSnapshotTreeItem::createItemComponent()
{
    return std::make_unique<GlobalSnapItemContent> (snapshot.get(), tree);
}

juce::var GlobalSnapshotTreeItem::getDragSourceDescription()
{
    return "GlobalSnapshotTreeItem";
}

void GlobalSnapshotTreeItem::itemDoubleClicked (const juce::MouseEvent&)
{
    auto* s = snapshot.get();
    // Without a snapshot the list is taken as null too, so one test covers both.
    if (auto* list = s != nullptr ? tree.getSnapshotList() : nullptr)
        list->recallSnapshot (s);
}

void GlobalSnapshotTreeItem::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Refilling the counter makes a new change start the flash over, even in the middle of a fade.
    flashCounter = flashSteps;
    tree.repaint();
    tree.startFlash();
}

std::array<int, 12> GlobalSnapshotTreeItem::getStripStates (const GlobalSnapshot& s)
{
    std::array<int, numStripCells> states {};
    const auto& filter = s.getFilter();
    for (int i = 0; i < numStripCells; ++i)
    {
        const juce::Identifier key (stripCells[i].key);
        // Turns an aspect's yes or no into 2 or 0, so that it shares the colour scale of the
        // groups.
        states[(size_t) i] = stripCells[i].isGroup ? filter.getGroupState (key) : (filter.isAspectFiltered (key) ? 2 : 0);
    }
    return states;
}

juce::Colour GlobalSnapshotTreeItem::getBackground (bool isActiveSnapshot, bool isSelected)
{
    if (isActiveSnapshot)
        return isSelected ? brightenedHalfway (colourSelectedBlue) : colourSelectedBlue;
    return isSelected ? colourRowSelected : colourTreeItemBackground;
}

void GlobalSnapshotTreeItem::paintItem (juce::Graphics& g, int width, int height)
{
    auto* s = snapshot.get();
    if (s == nullptr)
        return;

    const bool selected = isSelected();
    auto* list = tree.getSnapshotList();
    const bool active = list != nullptr && list->getActiveSnapshot() == s;

    // 1. Background, with the flash fading out over its last four paints.
    if (flashCounter > 0)
        g.setColour (flashCounter <= 4 ? colourTickGreen.withAlpha ((float) flashCounter * 0.25f) : colourTickGreen);
    else
        g.setColour (getBackground (active, selected));
    g.fillRect (0, 0, width, height);
    // Counts paints and not time, so a repaint from another cause also uses up a step.
    if (flashCounter > 0)
        --flashCounter;

    // 2. The filter strip.
    const int cellWidth = (int) (((double) width - 1.25 * height - 12.0) / 12.0);
    const auto states = getStripStates (*s);
    for (int i = 0; i < numStripCells; ++i)
    {
        const juce::Rectangle<int> cell (cellWidth * i + 2, height - 7, cellWidth - 2, 6);
        g.setColour (stateColour (states[(size_t) i], selected));
        g.fillRect (cell);
        g.setColour (juce::Colours::black);
        g.drawRect (cell, 1);
    }

    // 3. The name.
    g.setColour (selected ? juce::Colours::black : juce::Colours::white);
    // The limits keep the font height above zero in a row of no height. At height 24 the font is
    // 12 and the name stays in the upper half, clear of the strip that starts at y = 17.
    g.setFont (juce::jlimit (0.1f, 10000.0f, (float) height * 0.5f));
    g.drawFittedText (s->getName(), 5, 1, width, height / 2, juce::Justification::centredLeft, 1);
}
