/*
 * Keeps a controller's presets and turns a stored one back into live assignments. setControllable
 * comes first: it sets the id that applyPreset works on and the type that fitsShownControllable
 * compares. applyPreset then finds each control by the ids saved in the preset's tree and hands it
 * to the active map. Those ids include the controller's, so setParentControllerId must rewrite
 * them when the presets are to serve a controller with another uID.
 */
#include "control/maps/ControllerMapPresetList.h"
#include "control/ControlAssignment.h"
#include "control/ControllerManager.h"
#include "control/maps/ControllerMap.h"
#include "control/VrController.h"
#include "control/VrControl.h"
#include "engine/processors/VrControllable.h"
#include "engine/ids/ControllableIds.h"


ControllerMapPresetList::ControllerMapPresetList (VrController& ownerController)
    : owner (ownerController)
{
}

ControllerMapPresetList::~ControllerMapPresetList() = default;

//==============================================================================
void ControllerMapPresetList::setControllable (const juce::String& id)
{
    controllableId = id;
    auto* controllable = owner.findControllable (id);
    controllableType = controllable != nullptr ? controllable->getControllableTypeId() : juce::String();
}

bool ControllerMapPresetList::fitsShownControllable (int index) const
{
    auto* preset = presets[index];
    // When setControllable found no controllable, the type is empty and only a preset without a
    // type fits.
    return preset != nullptr && preset->typeId == controllableType;
}

void ControllerMapPresetList::applyPreset (int row)
{
    using namespace ControllableIds;

    auto* manager = owner.getControllerManager();
    auto* map = manager != nullptr ? manager->getActiveMap() : nullptr;
    auto* preset = presets[row];
    if (map == nullptr || preset == nullptr)
        return;

    auto* controllable = manager->findControllableById (controllableId);
    if (controllable == nullptr)
        return;

    // Clearing first lets addAssignment below make new assignments instead of returning old ones.
    // It also comes before the type check, so a preset of another type leaves the controllable
    // with no assignments.
    map->removeAssignmentsForControllable (controllableId);

    if (controllable->getControllableTypeId() != preset->typeId)
        return;

    // The stored tree is read from a copy: adding assignments sends feedback,
    // which may reach code that edits presets.
    const auto stored = preset->tree.getChildWithName (Assignments).createCopy();
    for (const auto& child : stored)
    {
        auto* control = manager->findControl ((int) (juce::int64) child.getProperty (ControllerId, 0),
                                              (int) (juce::int64) child.getProperty (ParentControllerId, 0));
        if (control == nullptr)
            continue;

        // The table is set before addAssignment so that the new assignment starts with the mode;
        // the final false leaves those already added as they are.
        if ((bool) child.getProperty (selectMode, false))
            map->setSelectMode (controllableId, true, false);

        if (auto* assignment = map->addAssignment (control, controllableId, (int) child.getProperty (ParameterId, 0)))
            assignment->loadTransform (child);
    }
}

//==============================================================================
ControllerMapPreset* ControllerMapPresetList::addNewPreset()
{
    return presets.add (new ControllerMapPreset());
}

int ControllerMapPresetList::findPresetByName (const juce::String& name) const
{
    for (int i = 0; i < presets.size(); ++i)
        if (presets.getUnchecked (i)->name == name)
            return i;

    return -1;
}

void ControllerMapPresetList::saveToTree (juce::ValueTree& parent) const
{
    using namespace ControllableIds;

    juce::ValueTree list (Presets);
    for (auto* preset : presets)
    {
        juce::ValueTree node (MapPreset);
        node.setProperty (Name, preset->name, nullptr);
        node.setProperty (TypeId, preset->typeId, nullptr);
        node.setProperty (ControllerId, (juce::int64) preset->controllerId, nullptr);
        // A ValueTree can have only one parent, so a copy is appended and the preset's own tree
        // stays free for the next save.
        if (preset->tree.isValid())
            node.appendChild (preset->tree.createCopy(), nullptr);
        list.appendChild (node, nullptr);
    }
    parent.appendChild (list, nullptr);
}

void ControllerMapPresetList::loadFromTree (const juce::ValueTree& parent)
{
    using namespace ControllableIds;

    // Pointers obtained from getPreset or addNewPreset are invalid from here on.
    presets.clear();

    for (const auto& child : parent.getChildWithName (Presets))
    {
        auto* preset = addNewPreset();
        preset->name = child.getProperty (Name, juce::String()).toString();
        preset->typeId = child.getProperty (TypeId, juce::String()).toString();
        preset->controllerId = (int) (juce::int64) child.getProperty (ControllerId, 0);
        // Without a stored tree the preset's tree stays invalid; applying such a preset adds no
        // assignments.
        if (const auto stored = child.getChildWithName (ControllableIds::ControllerMapPreset); stored.isValid())
            preset->tree = stored.createCopy();
    }
}

void ControllerMapPresetList::setParentControllerId (int uid)
{
    for (auto* preset : presets)
        for (auto assignment : preset->tree.getChildWithName (ControllableIds::Assignments))
            assignment.setProperty (ControllableIds::ParentControllerId, (juce::int64) uid, nullptr);
}
