#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>
#include <map>

class ControlAssignment;
class DataModule;
class VrControl;

/** A named set of control assignments: which control drives which
    parameter of which controllable, with which transform.  Normally only
    the active map's assignments are attached (the controller manager
    switches maps by detaching one and attaching the other).

    Besides the assignments the map keeps a select-mode table: per
    controllable id, whether its assignments act only while it is the
    selected processor.  The table is not stored as such: it is rebuilt on
    loading from the assignments' "selectMode".

    Map tree (a "HardwareCtrlMap" in the project): "Name", "mapId"
    (64-bit), then a child "Assignments" with one "Assignment" per
    assignment in list order.

    Controllable ids are compared exactly, controls by identity.  Message
    thread only. */
class ControllerMap : public juce::ChangeBroadcaster
{
public:
    /** No assignments, an empty table and name, a freshly drawn mapId. */
    explicit ControllerMap (DataModule& dataModule);

    /** Clears weak references first, then deletes the assignments from the
        last to the first; each detaches itself. */
    ~ControllerMap() override;

    //==========================================================================
    const juce::String& getName() const noexcept { return name; }
    /** A new name marks the project changed, as does every change of the
        assignments (added, removed, select mode) below. */
    void setName (const juce::String& newName);

    /** Identifies the map in projects, global snapshots and cues. */
    int getMapId() const noexcept { return mapId; }
    void setMapId (int newId) noexcept { mapId = newId; }

    //==========================================================================
    /** The assignment of this (control, controllable id, parameter id) when
        there is one already (nothing changes); else a new one for the
        controllable that the controller manager finds by the id, attached
        at once (it sends feedback), with the table's select mode for the
        controllable, and a change message.  Null when no controllable has
        the id or the control is gone. */
    ControlAssignment* addAssignment (juce::WeakReference<VrControl> control, const juce::String& controllableId,
                                      int parameterId);

    bool hasAssignment (juce::WeakReference<VrControl> control, const juce::String& controllableId,
                        int parameterId) const;

    /** The first assignment of the triple, or null. */
    ControlAssignment* findAssignment (VrControl* control, const juce::String& controllableId, int parameterId) const;

    /** Deletes the first assignment of the triple and sends a change
        message; nothing when there is none. */
    void removeAssignment (VrControl* control, const juce::String& controllableId, int parameterId);

    /** Deletes every assignment driven by the control; no change message. */
    void removeAssignmentsForControl (VrControl* control);

    /** Deletes every assignment of the controllable id, then sends one
        change message (also when none was deleted). */
    void removeAssignmentsForControllable (const juce::String& controllableId);

    int countAssignmentsForControl (VrControl* control) const;

    /** Whether any assignment, of any control, targets the parameter. */
    bool isParameterAssigned (const juce::String& controllableId, int parameterId) const;

    /** The first assignment, of any control, that targets the parameter. */
    ControlAssignment* findAssignmentForParameter (const juce::String& controllableId, int parameterId) const;

    /** The assignments of the controllable id, in list order. */
    juce::Array<ControlAssignment*> getAssignmentsFor (const juce::String& controllableId) const;

    const juce::OwnedArray<ControlAssignment>& getAssignments() const noexcept { return assignments; }

    //==========================================================================
    /** Sets the table's entry (creating it); with applyToAssignments every
        assignment of the controllable takes the mode too.  No change
        message. */
    void setSelectMode (const juce::String& controllableId, bool selectMode, bool applyToAssignments);

    /** The table's entry; false when there is none. */
    bool getSelectMode (const juce::String& controllableId) const;

    //==========================================================================
    /** Attaches, or detaches, every assignment in list order. */
    void activate();
    void deactivate();

    /** Every assignment of the controllable id, in list order, sends the
        current value of its parameter to its control. */
    void refreshFeedbackFor (const juce::String& controllableId);

    /** Gives every other controllable of the source's type (every chain for
        a chain, every loaded plug-in of the same type for a plug-in) the
        source's controls on the same parameter ids, with default transforms,
        after removing what it had; the source and every target get select
        mode on.  Nothing when no controllable has the id. */
    void applyToAllOfSameType (const juce::String& controllableId);

    //==========================================================================
    /** Writes the map tree into node. */
    virtual void saveToTree (juce::ValueTree& node);

    /** Adds the assignments of a map tree to those there are (the loaded ones
        are attached); with readHeader also the name and the mapId (0 when
        missing).  Entries whose control or controllable is missing are
        dropped; their select mode is still kept in the table.  Nothing for
        an invalid node. */
    virtual void loadFromTree (const juce::ValueTree& node, bool readHeader);

private:
    /** Marks the project changed through the controller manager. */
    void markEdited() const;
    int indexOf (VrControl* control, const juce::String& controllableId, int parameterId) const;

    juce::OwnedArray<ControlAssignment> assignments;
    std::map<juce::String, bool> selectModes;
    int mapId;
    juce::String name;
    DataModule& dataModule;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ControllerMap)
    JUCE_DECLARE_NON_COPYABLE (ControllerMap)
};
