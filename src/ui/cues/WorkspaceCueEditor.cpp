/*
 * Lists the workspaces of the data module's UI as id and name pairs for the recall combo page.
 */
#include "ui/cues/WorkspaceCueEditor.h"

#include "cues/actions/WorkspaceCue.h"
#include "ui/cues/CueEditorControls.h"
#include "ui/shell/UiComponent.h"
#include "ui/shell/workspaces/WorkspaceManager.h"

WorkspaceCueEditor::WorkspaceCueEditor (Cue& c, DataModule& dm)
    : RecallComboCueEditor (c, dm, WorkspaceCue::typeId, "Workspace to recall:", "Recall Workspace ", { 5, 28 })
{
    refreshFromCue();
}

std::vector<RecallComboCueEditor::Item> WorkspaceCueEditor::getItems() const
{
    std::vector<Item> items;
    // Without a UI for this data module the list stays empty.
    if (auto* ui = UiComponent::findFor (getDataModule()))
    {
        auto& workspaces = ui->getWorkspaceManager();
        // Null entries are skipped, so the list can be shorter than the count.
        for (int i = 0; i < workspaces.getNumWorkspaces(); ++i)
            if (auto* workspace = workspaces.getWorkspace (i))
                items.push_back ({ workspace->getId(), workspace->getName() });
    }
    return items;
}
