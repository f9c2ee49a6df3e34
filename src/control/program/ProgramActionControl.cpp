/*
 * Maps one flat set of parameter ids onto three kinds of program action. getParameterTree
 * publishes the ids as nodes; setParameterFromControl takes such an id back with a value and picks
 * the action by comparing ranges. The constructor registers the object with the controller
 * manager, when there is one. Callers that know a command's id can skip the value test and use
 * invokeProgramCommand directly, which is also where the command range ends up.
 */
#include "control/program/ProgramActionControl.h"
#include "control/ControllerManager.h"
#include "engine/processors/ControllerTransformOptions.h"
#include "control/program/ViewSetRecaller.h"
#include "engine/ids/ControllableIds.h"

ProgramActionControl::ProgramActionControl (juce::ApplicationCommandManager& commandManager,
                                            ViewSetRecaller* viewSetRecaller, ControllerManager* manager)
    : VrControllable (manager), commands (commandManager), viewSets (viewSetRecaller), controllerManager (manager)
{
    controllableId = controllableIdText;

    if (manager != nullptr)
        manager->setProgramActions (this);
}

ProgramActionControl::~ProgramActionControl() = default;

void ProgramActionControl::getParameterTree (juce::ValueTree& parent)
{
    if (! parent.isValid())
        return;

    using namespace ControllableIds;

    for (int i = 0; i < commands.getNumCommands(); ++i)
    {
        auto* info = commands.getCommandForIndex (i);
        if (info == nullptr)
            continue;

        // The parent's children serve as the index of groups, so commands of one category share a
        // node even when they were not registered next to each other.
        auto group = parent.getChildWithProperty (ctrl_ParameterName, info->categoryName);
        if (! group.isValid())
        {
            // The id -1 marks a group. setParameterFromControl ignores ids below 1, so a control
            // bound to a group node does nothing.
            group = createParameterNode (-1, info->categoryName);
            parent.appendChild (group, nullptr);
        }

        group.appendChild (createParameterNode (info->commandID, info->shortName), nullptr);
    }

    // Looked up after the loop because the loop is what creates the groups. Without the group the
    // view sets are not listed, but their ids still work.
    auto viewSetGroup = parent.getChildWithProperty (ctrl_ParameterName, "View Sets");
    if (viewSetGroup.isValid())
        for (int id = firstViewSetId; id <= lastListedViewSetId; ++id)
            viewSetGroup.appendChild (createParameterNode (id, "Recall View Set " + juce::String (id - viewSetIndexOffset + 1)),
                                      nullptr);

    auto generalGroup = parent.getChildWithProperty (ctrl_ParameterName, "General");
    if (generalGroup.isValid())
        generalGroup.appendChild (createParameterNode (touchAndTurnId, "Touch'n Turn"), nullptr);
}

bool ProgramActionControl::setParameterFromControl (int parameterId, ControllerTransformOptions& transform,
                                                    VrControl*, float value)
{
    if (parameterId <= lastCommandId)
    {
        // Command id 0 and negative ids (group nodes) name no command.
        if (parameterId > 0 && transform.toggleState (false, value))
            invokeProgramCommand (parameterId);
    }
    else if ((unsigned int) (parameterId - firstViewSetId) <= (unsigned int) (lastViewSetId - firstViewSetId))
    {
        // The range test folds both bounds into one comparison: 0x200050 minus 0x200100 is
        // negative and wraps to a huge unsigned number, far above the limit of 49. The value plays
        // no part in this branch.
        if (viewSets != nullptr)
            viewSets->recallViewSet (parameterId - viewSetIndexOffset);
    }
    else if (parameterId == touchAndTurnId)
    {
        // The weak reference reads null once the manager is deleted, so it is fetched once and
        // tested before use. Without a manager the target is null too and the movement is dropped.
        auto* manager = controllerManager.get();
        auto* target = manager != nullptr ? manager->getTouchAndTurnTarget() : nullptr;
        const int targetParameterId = manager != nullptr ? manager->getTouchAndTurnParameterId() : 0;

        // The target is never this very action, which would call itself for ever.
        if (target != nullptr && ! (target == this && targetParameterId == touchAndTurnId))
            target->setParameterFromControl (targetParameterId, transform, nullptr, value);
    }

    return true;
}

std::vector<ProgramCommands::Command> ProgramActionControl::getProgramCommands() const
{
    std::vector<Command> list;
    for (int i = 0; i < commands.getNumCommands(); ++i)
        if (auto* info = commands.getCommandForIndex (i))
            list.push_back ({ info->commandID, info->categoryName, info->shortName });
    return list;
}

void ProgramActionControl::invokeProgramCommand (juce::CommandID id)
{
    juce::ApplicationCommandTarget::InvocationInfo info (id);
    info.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::direct;
    // The flag posts the command instead of running it here, so a slow command does not hold up
    // the caller.
    commands.invoke (info, true);
}
