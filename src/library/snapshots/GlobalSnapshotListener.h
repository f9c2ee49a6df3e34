#pragma once

#include <juce_core/juce_core.h>

class GlobalSnapshot;

/** Told about the global snapshot list: the snapshot tree of the user
    interface and the OSC controller listen.  The list calls its listeners
    from the last registered to the first; a listener may remove itself
    during the call.  Message thread. */
class GlobalSnapshotListener
{
public:
    /** A snapshot was appended. */
    virtual void globalSnapshotAdded (GlobalSnapshot* snapshot) = 0;
    /** The snapshot is about to be deleted. */
    virtual void globalSnapshotRemoved (GlobalSnapshot* snapshot) = 0;
    /** Something in the list or in a snapshot changed (filter, name,
        content, recall). */
    virtual void globalSnapshotsChanged() = 0;
    /** All snapshots were deleted. */
    virtual void globalSnapshotsCleared() = 0;
    /** The snapshot at that index has this name. */
    virtual void globalSnapshotRenamed (int index, const juce::String& name) = 0;

    virtual ~GlobalSnapshotListener() = default;
};
