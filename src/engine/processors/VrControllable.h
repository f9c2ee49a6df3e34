#pragma once

#include "base/PendingCallPump.h"
#include <juce_data_structures/juce_data_structures.h>
#include <memory>

class ControllableAssignment;
class ControllableHost;
class ControllerTransformOptions;
class VrControl;

/** Anything a controller map can drive: every processor and the program
    actions.

    A controllable is addressed by its controllable id (which one, e.g.
    "Processor1234" or "ProgramActions") and its controllable type id (which
    kind, to match controller-map presets).  Its parameters are addressed by
    int ids whose meaning belongs to the controllable.  It keeps the list of
    the attached control assignments that target it, offers its parameters
    as "ControllerMapNode" trees, and reports parameter changes back to the
    assignments so that the bound controls get feedback.

    Threads: everything runs on the message thread (or on a thread that
    holds the message-manager lock), except parameterValueChanged and
    parameterStateChanged, which a hosted plug-in may reach from its audio
    thread or another thread of its own.  Such reports are never delivered
    on the reporting thread: they go into a fixed lock-free queue of the
    controllable (no allocation, no lock) and are delivered, in order, on
    the message thread within a few tens of milliseconds.  When the queue
    overflows, the feedback of every assigned parameter is refreshed from
    its current value instead, so that the controls still end up showing
    the latest values.  A report made off the message thread carries no
    source control (controls only move on the message thread). */
class VrControllable
{
public:
    /** host (the controller manager) may be null: no controller maps, no
        feedback beyond the assignments. */
    explicit VrControllable (ControllableHost* host);

    /** Removes this controllable's assignments from every controller map of
        the host (active or not), then clears the weak references to it. */
    virtual ~VrControllable();

    /** Appends this controllable's parameter nodes to parent. */
    virtual void getParameterTree (juce::ValueTree& parent) = 0;

    virtual juce::String getControllableId() = 0;
    virtual juce::String getControllableTypeId() = 0;

    /** This object when its controllable id equals id exactly, else null.
        Containers override it to search what they hold as well. */
    virtual VrControllable* findControllable (const juce::String& id);

    /** Applies one control movement to one parameter.  transform is the
        assignment's transform, source the control that moved (null when
        the movement is forwarded), value the control's value after the
        control's own transform.  Returns whether the id was handled. */
    virtual bool setParameterFromControl (int parameterId, ControllerTransformOptions& transform,
                                          VrControl* source, float value) = 0;

    /** The parameter's current value in 0..1, for feedback. */
    virtual float getParameterValue (int parameterId) = 0;

    /** A new "ControllerMapNode" naming this controllable, the parameter id
        (-1 for a group) and the name. */
    juce::ValueTree createParameterNode (int parameterId, const juce::String& name);

    /** Called by an assignment when it attaches: null and duplicates are
        ignored. */
    void addAssignment (ControllableAssignment* assignment);

    /** Called by an assignment when it detaches or goes: removes its first
        occurrence. */
    void removeAssignment (ControllableAssignment* assignment);

    const juce::Array<ControllableAssignment*>& getAssignments() const noexcept { return assignments; }

    /** A parameter of this controllable changed (by a control, an edit, a
        snapshot or the plug-in itself).  Every assignment, last to first,
        sends the value to its control unless that control is source; then
        the parameter becomes the "Touch'n Turn" target and, in quick-assign
        mode, the last touched parameter.  Any thread (see above). */
    void parameterValueChanged (int parameterId, VrControl* source, float value);

    /** An on/off parameter changed: every assignment, last to first, gets
        1 or 0.  Leaves "Touch'n Turn" and quick assign alone.  Any thread. */
    void parameterStateChanged (int parameterId, bool on, VrControl* source);

    /** Resends the current value of every parameter of this controllable
        that the active controller map binds to a control. */
    void refreshControlFeedback();

    /** The controller manager, or null when it is gone or there was none. */
    ControllableHost* getControllableHost() const;

    /** Delivers the reports that other threads have queued; the message
        thread does this by itself, tests may call it to avoid waiting. */
    void deliverPendingReports();

protected:
    /** The controllable id as the subclass last set it; the destructor
        uses it, since it can no longer ask the subclass. */
    juce::String controllableId;

private:
    class ReportQueue;
    using ReportPump = PendingCallPump<VrControllable, &VrControllable::deliverPendingReports>;

    void deliverValue (int parameterId, VrControl* source, float value);
    void deliverState (int parameterId, bool on, VrControl* source);
    void queueReport (int parameterId, float value, bool isState);
    void refreshFeedbackOfAssignments();

    juce::WeakReference<ControllableHost> host;
    juce::Array<ControllableAssignment*> assignments;
    std::unique_ptr<ReportQueue> pendingReports;

    JUCE_DECLARE_WEAK_REFERENCEABLE (VrControllable)
    JUCE_DECLARE_NON_COPYABLE (VrControllable)
};
