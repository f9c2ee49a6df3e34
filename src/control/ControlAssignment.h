#pragma once

#include "control/ControlListener.h"
#include "engine/processors/ControllableAssignment.h"
#include "engine/processors/ControllerTransformOptions.h"
#include <juce_data_structures/juce_data_structures.h>

class VrControl;
class VrControllable;

/** Binds one control to one parameter of one controllable, with a transform
    of its own that links to the control's transform.

    Forward: every movement of the control goes to the controllable's
    setParameterFromControl with this assignment's transform.  Feedback: a
    changed parameter value goes back through the inverse of the combined
    transforms and is set as the control's output value, except on the
    control that caused the change.

    Only an attached assignment acts: it listens to its control and sits in
    its controllable's assignment list.  A new assignment attaches itself
    and sends feedback of the current value at once.  Controller maps own
    the assignments.

    Assignment tree (an "Assignment" node given by the map or a preset):
    "ParentControllerId" (the control's controller uID, 64-bit),
    "ControllerId" (the control's id, 64-bit), "ControllableId",
    "ParameterId", "selectMode", then a child "Transform".  The map finds
    the control again by the first two.  Message thread only. */
class ControlAssignment : public ControlListener,
                          public ControllableAssignment
{
public:
    /** The control must be alive; target must not be null and must outlive
        the assignment (a controllable removes its assignments from every
        map before it goes). */
    ControlAssignment (juce::WeakReference<VrControl> control, VrControllable* target, int parameterId);
    ~ControlAssignment() override;

    /** Refreshes the controllable id from the target; with a live control,
        listens to it, joins the target's list and sends feedback of the
        parameter's current value. */
    void attach();

    /** Stops listening to the control (when alive) and leaves the target's
        list. */
    void detach();

    /** The control is the given one (two empty references count as equal)
        and the controllable and parameter ids are equal. */
    bool matches (juce::WeakReference<VrControl> control, const juce::String& controllableId,
                  int parameterId) const;

    /** Feedback: when parameterId is this assignment's parameter, the control
        is alive and it is not source, maps value back through the inverse of
        the transforms and sets it as the control's output value. */
    void parameterChanged (int parameterId, VrControl* source, float value) override;

    /** The inverse mapping of parameterChanged: a parameter value in 0..1 to
        the control's output value in 0..1. */
    float mapToControlOutput (float parameterValue) const;

    // ControlListener: forward path and (unused) output notifications.
    void controlValueChanged (VrControl* control, float value) override;
    void controlOutputChanged (float) override {}

    /** Writes the assignment tree into node; nothing when the control is
        gone (the node stays empty). */
    void saveToTree (juce::ValueTree& node) const;

    /** Reads "ControllableId" and "ParameterId" (each kept when missing),
        then the transform (loadTransform).  The control, the target and
        select mode are the map's business.  Nothing for an invalid node. */
    void loadFromTree (const juce::ValueTree& node);

    /** Reads the first "Transform" child of node into the transform; a
        missing child changes nothing. */
    void loadTransform (const juce::ValueTree& node);

    VrControl* getControl() const;
    VrControllable* getTarget() const noexcept { return target; }
    const juce::String& getControllableId() const noexcept { return controllableId; }
    int getParameterId() const noexcept override { return parameterId; }
    ControllerTransformOptions& getTransform() noexcept { return transform; }

private:
    juce::WeakReference<VrControl> control;
    VrControllable* target;
    juce::String controllableId;
    ControllerTransformOptions transform;
    int parameterId;

    JUCE_DECLARE_NON_COPYABLE (ControlAssignment)
};
