#pragma once

#include "ui/cues/RecallComboCueEditor.h"

/** The "Recall View Set" page of a view set cue: the view sets of the
    plug-in window manager; a choice names the cue "Recall View Set: " and
    the set's name. */
class ViewSetCueEditor : public RecallComboCueEditor
{
public:
    ViewSetCueEditor (Cue& cue, DataModule& dataModule);

protected:
    std::vector<Item> getItems() const override;
};
