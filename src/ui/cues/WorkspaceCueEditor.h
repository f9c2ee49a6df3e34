#pragma once

#include "ui/cues/RecallComboCueEditor.h"

/** The "Change Workspace" page of a workspace cue: the workspaces of the
    workspace manager; a choice names the cue "Recall Workspace " and the
    workspace's name. */
class WorkspaceCueEditor : public RecallComboCueEditor
{
public:
    WorkspaceCueEditor (Cue& cue, DataModule& dataModule);

protected:
    std::vector<Item> getItems() const override;
};
