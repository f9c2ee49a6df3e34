/*
 * Finds the controller map with the id that recall receives and makes it the active one.
 */
#include "cues/actions/ControllerMapCue.h"
#include "control/ControllerManager.h"
#include "control/maps/ControllerMap.h"
#include "library/DataModule.h"

ControllerMapCue::ControllerMapCue() : RecallCue (typeId, "mapId", "Change Controller Map") {}

Cue* ControllerMapCue::createCopy() const
{
    return createCopyAs<ControllerMapCue>();
}

void ControllerMapCue::recall (DataModule& dataModule, int mapId)
{
    auto* controllers = dataModule.getControllerManager();
    if (controllers == nullptr)
        return;

    ControllerMap* found = nullptr;
    // The loop runs on after a match, but the null test keeps the first: with ids 3, 5, 5 and 5
    // wanted, the second map is taken.
    for (auto* map : controllers->getMaps())
        if (found == nullptr && map->getMapId() == mapId)
            found = map;

    // Null (no such map) changes nothing.
    controllers->setActiveMap (found);
}
