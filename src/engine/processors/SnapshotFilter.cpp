/*
 * Keeps the exclusion flags as properties of two child trees, one for aspects and one for
 * processors. The single-flag setters write through the shared undo manager and then announce the
 * change; the getters read a missing flag or list as false. The group and bulk operations build on
 * these setters, so one call can announce several times. Copying, storing and loading work on deep
 * copies and pass no undo manager.
 */
#include "engine/processors/SnapshotFilter.h"
#include "engine/ids/ProjectIds.h"
#include "engine/ids/SnapshotFilterIds.h"
#include "base/AppUndoManager.h"

namespace ids = SnapshotFilterIds;

// These names only select a group in setGroupFiltered and getGroupState; they are not written into
// the flag tree.
const juce::Identifier SnapshotFilter::groupSignalChains { "SignalChains" };
const juce::Identifier SnapshotFilter::groupMidi { "MIDI" };
const juce::Identifier SnapshotFilter::groupRouting { "Routing" };
const juce::Identifier SnapshotFilter::groupControllermaps { "Controllermaps" };

namespace
{
// Processor 12 has its flag in the property "12".
juce::Identifier processorKey (int processorId) { return juce::Identifier (juce::String (processorId)); }
} // namespace

bool SnapshotFilter::isStoredFilter (const juce::ValueTree& parent)
{
    // Without children, getChild gives an invalid tree, which has no type, so the answer is false.
    return parent.getChild (0).hasType (ids::SnapshotFilter);
}

SnapshotFilter::SnapshotFilter() : tree (ids::SnapshotFilter)
{
    // Building a filter is not an edit the user can undo.
    tree.appendChild (juce::ValueTree (ids::GlobalFilter), nullptr);
    tree.appendChild (juce::ValueTree (ids::PluginFilter), nullptr);
}

SnapshotFilter::~SnapshotFilter() = default;

void SnapshotFilter::announce()
{
    // The weak reference reads as null once the owner is deleted, so a filter may outlive its
    // owner.
    if (auto* o = owner.get())
        o->snapshotFilterChanged();
}

void SnapshotFilter::copyFrom (const SnapshotFilter& other)
{
    // The member now refers to a new tree; ValueTree handles copied from getTree earlier still
    // refer to the old one.
    tree = other.tree.createCopy();
    announce();
}

void SnapshotFilter::setAspectFiltered (const juce::Identifier& aspect, bool filtered)
{
    // A ValueTree is a handle to shared data, so writing through this local changes the filter's
    // own tree.
    auto global = tree.getChildWithName (ids::GlobalFilter);
    if (global.isValid())
        global.setProperty (aspect, filtered, &AppUndoManager::get());
    announce();
}

bool SnapshotFilter::isAspectFiltered (const juce::Identifier& aspect) const
{
    // If the list is missing, getProperty on the invalid tree still gives the default, false.
    return (bool) tree.getChildWithName (ids::GlobalFilter).getProperty (aspect, false);
}

void SnapshotFilter::setProcessorFiltered (int processorId, bool filtered)
{
    auto plugins = tree.getChildWithName (ids::PluginFilter);
    if (plugins.isValid())
        plugins.setProperty (processorKey (processorId), filtered, &AppUndoManager::get());
    announce();
}

bool SnapshotFilter::isProcessorFiltered (int processorId) const
{
    return (bool) tree.getChildWithName (ids::PluginFilter).getProperty (processorKey (processorId), false);
}

void SnapshotFilter::setAll (bool filtered, const juce::Array<int>& loadedPluginIds, const juce::Array<int>& chainIds)
{
    auto global = tree.getChildWithName (ids::GlobalFilter);
    if (global.isValid())
        for (auto* aspect : ids::aspects)
            global.setProperty (*aspect, filtered, &AppUndoManager::get());

    // Each of these calls announces by itself: with 3 plug-ins and 2 chains the owner is told 6
    // times, counting the call at the end. Listeners must cope with seeing the flags partly
    // changed.
    for (auto id : loadedPluginIds)
        setProcessorFiltered (id, filtered);
    for (auto id : chainIds)
        setProcessorFiltered (id, filtered);
    announce();
}

void SnapshotFilter::filterEverything (const juce::Array<int>& loadedPluginIds, const juce::Array<int>& chainIds)
{
    setAll (true, loadedPluginIds, chainIds);
}

void SnapshotFilter::filterNothing (const juce::Array<int>& loadedPluginIds, const juce::Array<int>& chainIds)
{
    setAll (false, loadedPluginIds, chainIds);
}

void SnapshotFilter::setGroupFiltered (const juce::Identifier& group, bool filtered)
{
    if (group == groupSignalChains)
    {
        setAspectFiltered (ids::chainSettings, filtered);
        setAspectFiltered (ids::chainOrder, filtered);
    }
    else if (group == groupMidi)
    {
        setAspectFiltered (ids::midiModifers, filtered);
        setAspectFiltered (ids::midiFilter, filtered);
        setAspectFiltered (ids::midiKeyZone, filtered);
    }
    else if (group == groupRouting)
    {
        setAspectFiltered (ids::audioPatch, filtered);
        setAspectFiltered (ids::midiPatch, filtered);
    }
    else if (group == groupControllermaps)
    {
        setAspectFiltered (ids::controllerMap, filtered);
    }
    // Reached for an unknown group too, which changes no flag but is still announced.
    announce();
}

int SnapshotFilter::getGroupState (const juce::Identifier& group) const
{
    juce::Array<juce::Identifier> members;
    if (group == groupSignalChains)
        members = { ids::chainSettings, ids::chainOrder, ids::chainEffectType };
    else if (group == groupMidi)
        members = { ids::midiModifers, ids::midiFilter, ids::midiKeyZone };
    else if (group == groupRouting)
        members = { ids::midiPatch, ids::audioPatch };
    else
        return 0;

    int set = 0;
    for (auto& aspect : members)
        if (isAspectFiltered (aspect))
            ++set;
    // For the MIDI group with its three flags: none set gives 0, one or two give 1, three give 2.
    return set == 0 ? 0 : (set == members.size() ? 2 : 1);
}

void SnapshotFilter::writeToValueTree (juce::ValueTree& parent) const
{
    parent.setProperty (ProjectIds::name, name, nullptr);
    // A tree node can have only one parent, so a copy is attached and the filter keeps its own.
    // readFromValueTree looks at the first child only, so the parent must have no child before
    // this one.
    parent.appendChild (tree.createCopy(), nullptr);
}

void SnapshotFilter::readFromValueTree (const juce::ValueTree& parent)
{
    if (! parent.isValid())
        return;

    name = parent.getProperty (ProjectIds::name, "Filter").toString();
    auto first = parent.getChild (0);
    // The copy keeps later edits out of the parent's tree. If there is no child, a bare tree takes
    // its place and the loop below gives it both lists.
    tree = first.isValid() ? first.createCopy() : juce::ValueTree (ids::SnapshotFilter);
    // A stored filter without one of its flag lists would ignore every edit
    // of those flags: give it the missing list.
    for (auto list : { ids::GlobalFilter, ids::PluginFilter })
        if (! tree.getChildWithName (list).isValid())
            tree.appendChild (juce::ValueTree (list), nullptr);
    announce();
}
