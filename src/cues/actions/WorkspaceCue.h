#pragma once

#include "cues/actions/RecallCue.h"

/** Recalls a workspace of the user interface by its WorkspaceId; nothing
    without a user interface. */
class WorkspaceCue : public RecallCue
{
public:
    static constexpr int typeId = 28;

    WorkspaceCue();
    Cue* createCopy() const override;

protected:
    void recall (DataModule& dataModule, int workspaceId) override;
};
