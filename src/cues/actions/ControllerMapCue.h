#pragma once

#include "cues/actions/RecallCue.h"

/** Makes the first controller map with the stored mapId the active map; a
    map id that names no map (a deleted one) leaves the active map as it
    is. */
class ControllerMapCue : public RecallCue
{
public:
    static constexpr int typeId = 30;

    ControllerMapCue();
    Cue* createCopy() const override;

protected:
    void recall (DataModule& dataModule, int mapId) override;
};
