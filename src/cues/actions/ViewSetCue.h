#pragma once

#include "cues/actions/RecallCue.h"

/** Recalls a view set of plug-in windows by its ViewSetId; nothing without
    a user interface. */
class ViewSetCue : public RecallCue
{
public:
    static constexpr int typeId = 29;

    ViewSetCue();
    Cue* createCopy() const override;

protected:
    void recall (DataModule& dataModule, int viewSetId) override;
};
