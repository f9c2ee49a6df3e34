#pragma once

#include <juce_events/juce_events.h>

class ControlAssignment;
class ControllerManager;
class VrControl;

/** A set of control assignments: which control drives which parameter of
    which controllable.  Normally only the active map's assignments are
    attached.

    Only what controls, controllables, "Touch'n Turn" and quick assign need
    is here so far; names, ids, the select-mode table, saving, loading and
    the bulk operations of the map editor come with the maps themselves
    (which will then reach the controller manager through the data module).
    Message thread only. */
class ControllerMap : public juce::ChangeBroadcaster
{
public:
    explicit ControllerMap (ControllerManager& manager);

    /** Deletes the assignments from the last to the first; each detaches
        itself. */
    ~ControllerMap() override;

    /** The assignment of this (control, controllable id, parameter id) when
        there is one already; else a new one for the controllable that the
        manager finds by the id, attached at once (it sends feedback), and a
        change message.  Null when no controllable has the id. */
    ControlAssignment* addAssignment (juce::WeakReference<VrControl> control, const juce::String& controllableId,
                                      int parameterId);

    /** The first assignment, of any control, that targets the parameter. */
    ControlAssignment* findAssignmentForParameter (const juce::String& controllableId, int parameterId) const;

    /** Deletes every assignment driven by the control; no change message. */
    void removeAssignmentsForControl (VrControl* control);

    /** Deletes every assignment of the controllable id, then sends one
        change message (also when none was deleted). */
    void removeAssignmentsForControllable (const juce::String& controllableId);

    /** Every assignment of the controllable id, in list order, sends the
        current value of its parameter to its control. */
    void refreshFeedbackFor (const juce::String& controllableId);

    /** Attaches, or detaches, every assignment in list order. */
    void activate();
    void deactivate();

    const juce::OwnedArray<ControlAssignment>& getAssignments() const noexcept { return assignments; }

    /** Identifies the map in projects, global snapshots and cues: the
        approximate millisecond counter plus a random 0..299999 when made. */
    int getMapId() const noexcept { return mapId; }
    void setMapId (int newId) noexcept { mapId = newId; }

private:
    ControllerManager& manager;
    int mapId;
    juce::OwnedArray<ControlAssignment> assignments;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ControllerMap)
    JUCE_DECLARE_NON_COPYABLE (ControllerMap)
};
