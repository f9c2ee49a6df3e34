/*
 * Carries values both ways between one control and one parameter. A control movement is handed to
 * the target together with this assignment's transform; a parameter change comes back through
 * mapToControlOutput and is set on the control as its output value. Both directions depend on
 * attach, which registers with the control and with the target, while detach and the destructor
 * undo both registrations. The control is held weakly and checked before it is called, whereas the
 * target is a plain pointer that has to outlive the assignment.
 */
#include "control/ControlAssignment.h"
#include "control/VrControl.h"
#include "engine/processors/VrControllable.h"
#include "control/VrController.h"
#include "engine/ids/ControllableIds.h"
#include <cmath>

ControlAssignment::ControlAssignment (juce::WeakReference<VrControl> boundControl, VrControllable* targetControllable,
                                      int targetParameterId)
    : control (boundControl), target (targetControllable), parameterId (targetParameterId)
{
    jassert (target != nullptr);

    // Linked before attach, because attach sends feedback at once and that value already has to
    // pass the combined transforms.
    if (auto* c = control.get())
        transform.setLink (&c->getTransform());

    controllableId = target->getControllableId();
    attach();
}

ControlAssignment::~ControlAssignment()
{
    if (auto* c = control.get())
        c->removeListener (this);

    target->removeAssignment (this);
}

void ControlAssignment::attach()
{
    controllableId = target->getControllableId();

    auto* c = control.get();
    if (c == nullptr)
        return;

    c->addListener (this);
    target->addAssignment (this);
    // The null source matches no live control, so the control receives the current value whatever
    // caused the attachment.
    parameterChanged (parameterId, nullptr, target->getParameterValue (parameterId));
}

void ControlAssignment::detach()
{
    if (auto* c = control.get())
        c->removeListener (this);

    target->removeAssignment (this);
}

bool ControlAssignment::matches (juce::WeakReference<VrControl> otherControl, const juce::String& otherControllableId,
                                 int otherParameterId) const
{
    return otherControl.get() == control.get() && otherControllableId == controllableId
           && otherParameterId == parameterId;
}

void ControlAssignment::saveToTree (juce::ValueTree& node) const
{
    using namespace ControllableIds;

    auto* c = control.get();
    if (c == nullptr)
        return;

    node.setProperty (ParentControllerId, (juce::int64) c->getOwner()->getUid(), nullptr);
    node.setProperty (ControllerId, (juce::int64) c->getId(), nullptr);
    node.setProperty (ControllableId, controllableId, nullptr);
    node.setProperty (ParameterId, parameterId, nullptr);
    node.setProperty (selectMode, transform.selectMode, nullptr);

    juce::ValueTree transformTree (Transform);
    transform.saveToTree (transformTree);
    node.appendChild (transformTree, nullptr);
}

void ControlAssignment::loadFromTree (const juce::ValueTree& node)
{
    using namespace ControllableIds;

    if (! node.isValid())
        return;

    controllableId = node.getProperty (ControllableId, controllableId).toString();
    parameterId = (int) node.getProperty (ParameterId, parameterId);
    loadTransform (node);
}

void ControlAssignment::loadTransform (const juce::ValueTree& node)
{
    transform.loadFromTree (node.getChildWithName (ControllableIds::Transform));
}

VrControl* ControlAssignment::getControl() const
{
    return control.get();
}

void ControlAssignment::controlValueChanged (VrControl* movedControl, float value)
{
    target->setParameterFromControl (parameterId, transform, movedControl, value);
}

void ControlAssignment::parameterChanged (int changedParameterId, VrControl* source, float value)
{
    auto* c = control.get();
    // Skipping the source keeps a moving control from being sent its own movement back.
    if (changedParameterId != parameterId || c == nullptr || c == source)
        return;

    c->setOutputValue (mapToControlOutput (value));
}

float ControlAssignment::mapToControlOutput (float v) const
{
    bool reverse = transform.reverse, curve = transform.expCurve;
    float outMin = transform.minOpValue, outMax = transform.maxOpValue;
    float inMin = transform.minInpValue, inMax = transform.maxInpValue;

    if (auto* linked = transform.getLink())
    {
        // The flags are joined with "or": reverse set on both transforms reverses once, it does
        // not cancel out.
        reverse = reverse || linked->reverse;
        curve = curve || linked->expCurve;
        // The two ranges are intersected: an output range of 0 to 0.8 linked with 0.2 to 1 leaves
        // 0.2 to 0.8.
        outMin = juce::jmax (outMin, linked->minOpValue);
        outMax = juce::jmin (outMax, linked->maxOpValue);
        inMin = juce::jmax (inMin, linked->minInpValue);
        inMax = juce::jmin (inMax, linked->maxInpValue);
    }

    // The forward path reverses, rescales from the input to the output range
    // and squares; this undoes the steps in the opposite order, so that a
    // control is shown the position that would set the parameter's value.
    if (curve && v > 0.0f)
        v = std::sqrt (v);

    // A zero-width output range (or a value that is not a number) gives the
    // bottom of the input range.
    const float outSpan = outMax - outMin;
    // With an output range of 0.2 to 0.8 and no curve, v = 0.5 gives t = 0.5; an input range of 0
    // to 0.5 then gives u = 0.25, or 0.75 when reversed.
    float t = outSpan != 0.0f ? (v - outMin) / outSpan : 0.0f;
    if (! std::isfinite (t))
        t = 0.0f;

    float u = (inMax - inMin) * t + inMin;

    if (reverse)
        u = 1.0f - u;

    // A value outside the output range extrapolates past the input range, so the result is limited
    // here: v = 1 with output 0.2 to 0.8 and input 0 to 1 gives about 1.33, which becomes 1.
    u = juce::jlimit (0.0f, 1.0f, std::isfinite (u) ? u : 0.0f);
    return u;
}
