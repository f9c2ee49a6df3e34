/*
 * Offers the window manager's view sets as the choices of a recall combo box, each as an id and a
 * name.
 */
#include "ui/cues/ViewSetCueEditor.h"

#include "cues/actions/ViewSetCue.h"
#include "ui/cues/CueEditorControls.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/shell/UiComponent.h"

ViewSetCueEditor::ViewSetCueEditor (Cue& c, DataModule& dm)
    : RecallComboCueEditor (c, dm, ViewSetCue::typeId, "View Set to recall:", "Recall View Set: ", { 2, 31 })
{
    // Called here because a virtual call from the base constructor would not reach this class's
    // getItems.
    refreshFromCue();
}

std::vector<RecallComboCueEditor::Item> ViewSetCueEditor::getItems() const
{
    std::vector<Item> items;
    if (auto* ui = UiComponent::findFor (getDataModule()))
    {
        auto& windows = ui->getPluginWindowManager();
        for (int i = 0; i < windows.getNumViewSets(); ++i)
            if (auto* set = windows.getViewSet (i))
                items.push_back ({ set->ViewSetId, set->name });
    }
    return items;
}
