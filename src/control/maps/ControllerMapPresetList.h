#pragma once

#include "control/maps/ControllerMapPreset.h"
#include <juce_data_structures/juce_data_structures.h>

class VrController;

/** The map presets of one controller, shown by the user interface's preset
    list box of the controller map editor.

    A preset is keyed by its name within the list and remembers the
    controllable type it was made from; it applies only to controllables of
    that type.  The editor tells the list which controllable it shows
    (setControllable); applyPreset applies a preset to the active
    controller map.

    List tree (inside the controller's "MapPresets"): a child "Presets" with
    one "MapPreset" per preset ("Name", "TypeId", "ControllerId", then the
    preset's tree as its only child).  Message thread only. */
class ControllerMapPresetList
{
public:
    /** owner: the controller that owns the list. */
    explicit ControllerMapPresetList (VrController& owner);
    ~ControllerMapPresetList();

    //==========================================================================
    /** The controllable the editor shows; its type id is looked up through
        the owner (empty when no controllable has the id). */
    void setControllable (const juce::String& controllableId);
    const juce::String& getControllableId() const noexcept { return controllableId; }
    const juce::String& getControllableType() const noexcept { return controllableType; }

    /** True when the preset at index was made from the shown controllable's type. */
    bool fitsShownControllable (int index) const;

    /** Applies the preset at row to the shown controllable in the active
        map: the controllable's assignments there are removed; then, when
        the preset was made from the same type, every stored assignment whose
        control still exists is added again with its parameter, transform
        and select mode.  Nothing happens without an active map, for a row
        out of range or when no controllable has the shown id. */
    void applyPreset (int row);

    //==========================================================================
    /** Appends a preset with no name, no type, controller id 0 and no tree. */
    ControllerMapPreset* addNewPreset();

    /** The index of the first preset with exactly that name, or -1. */
    int findPresetByName (const juce::String& name) const;

    ControllerMapPreset* getPreset (int index) const noexcept { return presets[index]; }
    int getNumPresets() const noexcept { return presets.size(); }

    /** Appends the list tree to parent. */
    void saveToTree (juce::ValueTree& parent) const;

    /** Deletes every preset, then reads one from each child of parent's
        "Presets" (copies: the list never shares a tree with the caller). */
    void loadFromTree (const juce::ValueTree& parent);

    /** Every stored assignment of every preset names the controller uid as
        its "ParentControllerId"; the presets' own controller ids stay. */
    void setParentControllerId (int uid);

private:
    juce::OwnedArray<ControllerMapPreset> presets;
    VrController& owner;
    juce::String controllableId, controllableType;

    JUCE_DECLARE_NON_COPYABLE (ControllerMapPresetList)
};
