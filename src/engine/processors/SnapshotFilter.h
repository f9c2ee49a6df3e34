#pragma once

#include "engine/processors/SnapshotFilterOwner.h"
#include <juce_data_structures/juce_data_structures.h>

/** Which parts of a stored rig state a global snapshot leaves alone when it
    is recalled: one flag per aspect (plug-in settings, gains, mutes, routing,
    ...) and one per processor.  A set flag means EXCLUDED; an absent flag
    reads as not set, so an empty filter recalls everything.

    The flags live in a value tree "SnapshotFilter" with the children
    "GlobalFilter" (aspect flags) and "PluginFilter" (processor flags keyed by
    the decimal processor id).  Edits go through the application's undo
    manager and are announced to the owning snapshot, if any. */
class SnapshotFilter
{
public:
    SnapshotFilter();
    ~SnapshotFilter();

    /** The snapshot that owns this filter (none for the default filter and
        for temporary filters). */
    void setOwner (SnapshotFilterOwner* newOwner) { owner = newOwner; }
    SnapshotFilterOwner* getOwner() const { return owner.get(); }

    const juce::String& getName() const { return name; }
    void setName (const juce::String& newName) { name = newName; }

    /** Takes a deep copy of the other filter's flags (not its name). */
    void copyFrom (const SnapshotFilter& other);

    void setAspectFiltered (const juce::Identifier& aspect, bool filtered);
    bool isAspectFiltered (const juce::Identifier& aspect) const;

    void setProcessorFiltered (int processorId, bool filtered);
    bool isProcessorFiltered (int processorId) const;

    /** Sets every aspect flag, then the flags of the given loaded plug-ins and
        chains, to true (filterEverything) or false (filterNothing).
        Processors not listed keep their flags. */
    void filterEverything (const juce::Array<int>& loadedPluginIds, const juce::Array<int>& chainIds);
    void filterNothing (const juce::Array<int>& loadedPluginIds, const juce::Array<int>& chainIds);

    /** Editor groups: "SignalChains", "MIDI", "Routing", "Controllermaps". */
    void setGroupFiltered (const juce::Identifier& group, bool filtered);
    /** 0 = no flag of the group set, 1 = some, 2 = all ("Controllermaps" and
        unknown groups answer 0). */
    int getGroupState (const juce::Identifier& group) const;

    /** Writes the name into the parent's "name" and appends a copy of the
        flag tree to it. */
    void writeToValueTree (juce::ValueTree& parent) const;
    /** Reads the name ("Filter" when missing) and takes a copy of the parent's
        first child, adding a flag list it lacks (so every flag can still be
        set).  An invalid parent changes nothing. */
    void readFromValueTree (const juce::ValueTree& parent);

    /** True when the parent's first child is a "SnapshotFilter" tree, as
        writeToValueTree leaves it. */
    static bool isStoredFilter (const juce::ValueTree& parent);

    const juce::ValueTree& getTree() const { return tree; }

    static const juce::Identifier groupSignalChains, groupMidi, groupRouting, groupControllermaps;

private:
    void setAll (bool filtered, const juce::Array<int>& loadedPluginIds, const juce::Array<int>& chainIds);
    void announce();

    juce::WeakReference<SnapshotFilterOwner> owner;
    juce::ValueTree tree;
    juce::String name;

    JUCE_DECLARE_NON_COPYABLE (SnapshotFilter)
};
