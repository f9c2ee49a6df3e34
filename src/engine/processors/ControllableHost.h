#pragma once

#include <juce_core/juce_core.h>

class VrControllable;

/** What a controllable needs of the controller manager that binds controls
    to it: its assignments taken out of every controller map when it goes,
    feedback resent through the active map, and the parameter it last
    changed recorded for "Touch'n Turn" and quick assign.  The controller
    manager implements it; a controllable holds it weakly.  Message thread
    only. */
class ControllableHost
{
public:
    virtual ~ControllableHost() = default;

    /** Removes the assignments to this controllable id from every map,
        active or not. */
    virtual void removeAssignmentsFor (const juce::String& controllableId) = 0;

    /** Resends the current value of every parameter of the controllable
        that the active map binds to a control. */
    virtual void refreshFeedbackFor (const juce::String& controllableId) = 0;

    /** A parameter changed: it becomes the "Touch'n Turn" target and, while
        quick assign is on, the last touched parameter to bind. */
    virtual void parameterTouched (VrControllable* controllable, int parameterId, float value) = 0;

    /** Makes the parameter the "Touch'n Turn" target only. */
    virtual void setTouchAndTurnTarget (VrControllable* controllable, int parameterId, float value) = 0;

protected:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ControllableHost)
};
