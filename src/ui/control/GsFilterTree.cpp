/*
 * Builds a fixed tree of rows once and afterwards only swaps the snapshot they refer to. Rows hold
 * no filter state: they call getFilter() whenever they paint or are clicked, so setSnapshot()
 * needs no more than a repaint.
 */
#include "ui/control/GsFilterTree.h"
#include "ui/control/GsFilterTreeItem.h"
#include "library/snapshots/GlobalSnapshot.h"

namespace
{
struct Row
{
    const char* label;
    const char* key;
    int group; // 0 top level; otherwise the rows below a group row carry its number
};
} // namespace

GsFilterTree::GsFilterTree()
{
    setName ("GsFilterTree");
    root = std::make_unique<GsFilterTreeItem> (*this, "root", "root");
    setRootItem (root.get());
    setRootItemVisible (false);
    setOpenCloseButtonsVisible (false); // group rows draw their own marker
    setIndentSize (20);

    // addSubItem() hands the new row to its parent, which deletes it; the returned pointer is only
    // borrowed, to add sub-rows or set openness.
    auto add = [this] (juce::TreeViewItem& parent, const char* label, const char* key) {
        auto* row = new GsFilterTreeItem (*this, label, key);
        parent.addSubItem (row);
        return row;
    };

    // Rows appear in the order of these calls. The last string is the key the filter is asked
    // with, so it must stay exactly as the filter knows it; the label matters only for display and
    // findRow().
    add (*root, "Bypass & Processing", "bypassProcessing");
    add (*root, "Plugin Settings", "pluginSettings");
    auto* routing = add (*root, "Routing", "Routing");
    add (*routing, "Audio Routing", "audioPatch");
    add (*routing, "MIDI Routing", "midiPatch");
    add (*root, "Audio Gain", "pluginGain");
    add (*root, "Audio Mute", "audioMute");
    add (*root, "Midi Mute", "midiMute");
    auto* chains = add (*root, "Signal Chains", "SignalChains");
    add (*chains, "Chain Settings", "chainSettings");
    add (*chains, "Plugin Order", "chainOrder");
    auto* midi = add (*root, "MIDI", "MIDI");
    add (*midi, "Modifiers", "midiModifers");
    add (*midi, "Key Zones", "midiKeyZone");
    add (*midi, "Filter", "midiFilter");
    add (*root, "Controller Maps", "controllerMap");
    add (*root, "Workspaces", "workspace");
    add (*root, "View Sets", "viewSet");
    add (*root, "Tempo & Sync", "tempoSync");
    add (*root, "Plugin chunks", "pluginProgramChunk");

    // With "Routing" closed, 18 of the 20 rows show at first.
    routing->setOpen (false);
    chains->setOpen (true);
    midi->setOpen (true);
}

GsFilterTree::~GsFilterTree()
{
    // A TreeView does not own its root item. It must be detached here, because the root member is
    // destroyed before the base class destructor runs.
    setRootItem (nullptr);
}

void GsFilterTree::setSnapshot (GlobalSnapshot* snapshotToEdit)
{
    snapshot = snapshotToEdit;
    repaint();
}

SnapshotFilter* GsFilterTree::getFilter() const noexcept
{
    auto* s = snapshot.get();
    return s != nullptr ? &s->getFilter() : nullptr;
}

juce::TreeViewItem* GsFilterTree::findRow (const juce::String& label) const
{
    // A std::function, since the lambda has to call itself by name. Each row is tested before its
    // sub-rows, and those before its next sibling; the hidden root is never a result. Labels must
    // match in full, so "MIDI" does not stop at "MIDI Routing".
    std::function<juce::TreeViewItem*(juce::TreeViewItem&)> search = [&] (juce::TreeViewItem& item) -> juce::TreeViewItem* {
        for (int i = 0; i < item.getNumSubItems(); ++i)
        {
            auto* sub = item.getSubItem (i);
            if (auto* row = dynamic_cast<GsFilterTreeItem*> (sub); row != nullptr && row->getLabel() == label)
                return row;
            if (auto* found = search (*sub))
                return found;
        }
        return nullptr;
    };
    return search (*root);
}
