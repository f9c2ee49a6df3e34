#pragma once

#include <memory>

class SnapshotWorkspace;

/** What global snapshots need of the root user-interface component: a new
    workspace for every snapshot, and recalling a view set by its id when a
    recall leaves the workspace alone but not the view set.  The root
    component implements it and hands itself to the global snapshot list;
    without a user interface (null) snapshots keep their stored workspace
    node untouched and recall no layout.  Message thread only. */
class SnapshotUiHost
{
public:
    virtual ~SnapshotUiHost() = default;

    /** A new, empty workspace owned by the caller. */
    virtual std::unique_ptr<SnapshotWorkspace> createWorkspace() = 0;

    /** Makes every view set with this id the active one; nothing when none
        has it. */
    virtual void recallViewSetById (int viewSetId) = 0;
};
