#pragma once

#include <memory>

class SnapshotWorkspace;

/** What global snapshots and the recall cues need of the root
    user-interface component: a new workspace for every snapshot, recalling
    a view set by its id (a snapshot recall that leaves the workspace alone
    but not the view set, and view-set cues), and recalling a workspace by
    its id (workspace cues).  The root component implements it and hands
    itself to the global snapshot list, where the cues find it; without a
    user interface (null) snapshots keep their stored workspace node
    untouched and nothing recalls a layout.  Message thread only. */
class SnapshotUiHost
{
public:
    virtual ~SnapshotUiHost() = default;

    /** A new, empty workspace owned by the caller. */
    virtual std::unique_ptr<SnapshotWorkspace> createWorkspace() = 0;

    /** Makes every view set with this id the active one; nothing when none
        has it. */
    virtual void recallViewSetById (int viewSetId) = 0;

    /** Recalls the stored workspace with this id (workspace cues); nothing
        when none has it. */
    virtual void recallWorkspaceById (int workspaceId) = 0;
};
