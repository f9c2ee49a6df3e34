/*
 * Passes the stored workspace id to the user interface by way of the global snapshot list, while
 * RecallCue does the storing and locking; a missing list or interface still finishes the cue.
 */
#include "cues/actions/WorkspaceCue.h"
#include "library/DataModule.h"
#include "library/snapshots/GlobalSnapshotList.h"
#include "library/snapshots/SnapshotUiHost.h"

WorkspaceCue::WorkspaceCue() : RecallCue (typeId, "workspaceId", "Recall Workspace") {}

Cue* WorkspaceCue::createCopy() const
{
    return createCopyAs<WorkspaceCue>();
}

void WorkspaceCue::recall (DataModule& dataModule, int workspaceId)
{
    if (auto* snapshots = dataModule.getGlobalSnapshotList())
        if (auto* ui = snapshots->getUiHost())
            ui->recallWorkspaceById (workspaceId);
}
