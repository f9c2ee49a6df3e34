#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** What a global snapshot needs of a stored window layout (the user
    interface's workspace): it stores the current layout at capture, puts it
    back at recall and keeps itself in the snapshot's "Workspace" node.  The
    user interface makes them (SnapshotUiHost::createWorkspace); without a
    user interface a snapshot keeps the stored node as it is.  Message thread
    only. */
class SnapshotWorkspace
{
public:
    virtual ~SnapshotWorkspace() = default;

    /** Takes the active view set's id, the view mode, the dock layout, a copy
        of the active view set and the cue-list windows. */
    virtual void storeCurrentLayout() = 0;

    /** With restoreViewSet the stored view set is recalled by its id first;
        then the view mode, dock layout and cue-list windows. */
    virtual void recall (bool restoreViewSet) = 0;

    /** The id of the view set stored with the layout, -1 when none. */
    virtual int getStoredViewSetId() const = 0;

    virtual void writeToValueTree (juce::ValueTree& out) const = 0;
    virtual void readFromValueTree (const juce::ValueTree& in) = 0;
};
