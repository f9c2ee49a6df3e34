#include "control/ControllerManager.h"
#include "control/ControlAssignment.h"
#include "control/ControllerMap.h"
#include "control/ProgramActionControl.h"
#include "control/VrControl.h"
#include "control/VrControllable.h"

ControllerManager::ControllerManager() = default;

ControllerManager::~ControllerManager()
{
    masterReference.clear();
    touchTurnTarget = nullptr;
    activeMap = nullptr;
    maps.clear();
    stopTimer();
}

ControllerMap* ControllerManager::getActiveMap() const
{
    return activeMap.get();
}

void ControllerManager::setActiveMap (ControllerMap* map)
{
    if (map == nullptr)
        return;

    if (auto* current = activeMap.get())
        current->deactivate();

    activeMap = map;
    map->activate();
    sendChangeMessage();
}

VrControllable* ControllerManager::findControllableById (const juce::String&)
{
    return nullptr;
}

void ControllerManager::setTouchAndTurnTarget (VrControllable* controllable, int parameterId, float value)
{
    touchTurnTarget = controllable;
    touchTurnParameterId = parameterId;

    if (auto* map = activeMap.get())
        if (auto* assignment = map->findAssignmentForParameter (ProgramActionControl::controllableIdText,
                                                                ProgramActionControl::touchAndTurnId))
            assignment->parameterChanged (ProgramActionControl::touchAndTurnId, nullptr, value);
}

VrControllable* ControllerManager::getTouchAndTurnTarget() const
{
    return touchTurnTarget.get();
}

void ControllerManager::resetQuickAssignState()
{
    lastTouchedParameterId = 0;
    quickAssignTicks = 0;
    prevControllable = nullptr;
    lastTouchedControllable = nullptr;
    prevControl = nullptr;
    lastMovedControl = nullptr;
}

void ControllerManager::toggleQuickAssign()
{
    resetQuickAssignState();
    quickAssignOn = ! quickAssignOn;

    if (quickAssignOn)
        startTimer (1000);
    else
        stopTimer();

    sendChangeMessage();
}

void ControllerManager::setLastMovedControl (VrControl* control)
{
    if (quickAssignOn)
        lastMovedControl = control;
}

void ControllerManager::setLastTouchedParameter (VrControllable* controllable, int parameterId)
{
    if (! quickAssignOn || movingControl != nullptr)
        return;

    lastTouchedControllable = controllable;
    lastTouchedParameterId = parameterId;
}

void ControllerManager::quickAssign()
{
    auto* control = lastMovedControl.get();
    auto* controllable = lastTouchedControllable.get();
    auto* map = activeMap.get();

    if (control == nullptr || controllable == nullptr || map == nullptr)
        return;
    if (control == prevControl.get())
        return;
    if (controllable == prevControllable.get() && lastTouchedParameterId == prevParameterId)
        return;

    // Recorded first: the new assignment's own feedback and the parameter
    // change it may cause must not start another assignment.
    prevControl = control;
    prevControllable = controllable;
    prevParameterId = lastTouchedParameterId;
    lastMovedControl = nullptr;
    lastTouchedControllable = nullptr;
    quickAssignTicks = 0;

    map->removeAssignmentsForControl (control);
    map->addAssignment (control, controllable->getControllableId(), prevParameterId);
}

void ControllerManager::timerCallback()
{
    if (++quickAssignTicks < 5)
        return;

    resetQuickAssignState();
    quickAssignOn = false;
    stopTimer();
    sendChangeMessage();
}
