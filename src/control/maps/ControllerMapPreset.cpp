/*
 * Copies one controllable's assignments out of a map into a tree of their own, which
 * ControllerMapPresetList saves and later applies. The preset's name must be set before storing,
 * since it is written into the tree as well.
 */
#include "control/maps/ControllerMapPreset.h"
#include "control/ControlAssignment.h"
#include "control/maps/ControllerMap.h"
#include "control/VrController.h"
#include "engine/processors/VrControllable.h"
#include "engine/ids/ControllableIds.h"

void ControllerMapPreset::storeFromMap (VrController& controller, ControllerMap* map, VrControllable* controllable)
{
    using namespace ControllableIds;

    if (map == nullptr || controllable == nullptr)
        return;

    typeId = controllable->getControllableTypeId();
    controllerId = controller.getUid();
    const auto controllableId = controllable->getControllableId();

    // A new tree is made because ValueTree objects share their data: clearing the old one in place
    // would also change it for other holders.
    tree = juce::ValueTree (ControllableIds::ControllerMapPreset);
    tree.setProperty (TypeId, typeId, nullptr);
    tree.setProperty (ControllerId, (juce::int64) controllerId, nullptr);
    tree.setProperty (Name, name, nullptr);
    tree.setProperty (SelectMode, map->getSelectMode (controllableId), nullptr);

    juce::ValueTree assignments (Assignments);
    for (auto* assignment : map->getAssignmentsFor (controllableId))
    {
        juce::ValueTree node (Assignment);
        assignment->saveToTree (node);
        assignments.appendChild (node, nullptr);
    }
    tree.appendChild (assignments, nullptr);
}
