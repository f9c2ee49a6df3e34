/*
 * Passes the stored view-set id to the user interface by way of the global snapshot list, while
 * RecallCue does the storing and locking; a missing list or interface makes the recall a no-op.
 */
#include "cues/actions/ViewSetCue.h"
#include "library/DataModule.h"
#include "library/snapshots/GlobalSnapshotList.h"
#include "library/snapshots/SnapshotUiHost.h"

ViewSetCue::ViewSetCue() : RecallCue (typeId, "viewSetId", "Recall View Set") {}

Cue* ViewSetCue::createCopy() const
{
    return createCopyAs<ViewSetCue>();
}

void ViewSetCue::recall (DataModule& dataModule, int viewSetId)
{
    if (auto* snapshots = dataModule.getGlobalSnapshotList())
        if (auto* ui = snapshots->getUiHost())
            ui->recallViewSetById (viewSetId);
}
