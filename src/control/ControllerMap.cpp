/*
 * Holds the list of assignments that bind controls to parameters, and attaches or detaches them
 * together when the map is switched on or off. The manager turns a controllable id into an object
 * when an assignment is made; later searches compare the ids that the assignments report. The list
 * owns its assignments, so taking one out also deletes it.
 */
#include "control/ControllerMap.h"
#include "control/ControlAssignment.h"
#include "control/ControllerManager.h"
#include "control/VrControl.h"
#include "control/VrControllable.h"

ControllerMap::ControllerMap (ControllerManager& controllerManager)
    : manager (controllerManager),
      mapId ((int) juce::Time::getApproximateMillisecondCounter() + juce::Random::getSystemRandom().nextInt (300000))
{
}

ControllerMap::~ControllerMap()
{
    // Cleared before the assignments go, so that code reached while they are deleted gets null
    // from a weak reference instead of a half-destroyed map.
    masterReference.clear();

    for (int i = assignments.size(); --i >= 0;)
        assignments.remove (i);
}

ControlAssignment* ControllerMap::addAssignment (juce::WeakReference<VrControl> control,
                                                 const juce::String& controllableId, int parameterId)
{
    // An existing binding is returned before anything is looked up, so asking twice neither makes
    // a duplicate nor sends a change message.
    for (auto* assignment : assignments)
        if (assignment->matches (control, controllableId, parameterId))
            return assignment;

    auto* target = manager.findControllableById (controllableId);
    if (target == nullptr || control.get() == nullptr)
        return nullptr;

    auto* assignment = assignments.add (new ControlAssignment (control, target, parameterId));
    sendChangeMessage();
    return assignment;
}

ControlAssignment* ControllerMap::findAssignmentForParameter (const juce::String& controllableId,
                                                              int parameterId) const
{
    for (auto* assignment : assignments)
        if (assignment->getControllableId() == controllableId && assignment->getParameterId() == parameterId)
            return assignment;

    return nullptr;
}

void ControllerMap::removeAssignmentsForControl (VrControl* control)
{
    // Runs backwards because a removal shifts the later entries down: with matches at 1 and 2, a
    // forward walk would remove 1, find the second match moved to 1, and step past it.
    for (int i = assignments.size(); --i >= 0;)
        if (assignments.getUnchecked (i)->getControl() == control)
            assignments.remove (i);
}

void ControllerMap::removeAssignmentsForControllable (const juce::String& controllableId)
{
    for (int i = assignments.size(); --i >= 0;)
        if (assignments.getUnchecked (i)->getControllableId() == controllableId)
            assignments.remove (i);

    sendChangeMessage();
}

void ControllerMap::refreshFeedbackFor (const juce::String& controllableId)
{
    for (int i = 0; i < assignments.size(); ++i)
    {
        auto* assignment = assignments.getUnchecked (i);
        if (assignment->getControllableId() == controllableId)
            assignment->parameterChanged (assignment->getParameterId(), nullptr,
                                          assignment->getTarget()->getParameterValue (assignment->getParameterId()));
    }
}

void ControllerMap::activate()
{
    for (int i = 0; i < assignments.size(); ++i)
        assignments.getUnchecked (i)->attach();
}

void ControllerMap::deactivate()
{
    for (int i = 0; i < assignments.size(); ++i)
        assignments.getUnchecked (i)->detach();
}
