#pragma once

#include <juce_data_structures/juce_data_structures.h>

class ControllerMap;
class VrController;
class VrControllable;

/** How one controllable was mapped to one controller's controls, kept for
    reuse on any controllable of the same type (see ControllerMapPresetList).

    The stored tree "ControllerMapPreset" holds "TypeId", "ControllerId"
    (64-bit), "Name" and "SelectMode", then a child "Assignments" with one
    "Assignment" per stored assignment, as the assignment writes itself. */
struct ControllerMapPreset
{
    juce::ValueTree tree;  // invalid until something is stored
    int controllerId = 0;  // the controller's uID when stored
    juce::String typeId;   // the controllable type it was made from
    juce::String name;

    /** Replaces the stored mapping with the map's assignments of the
        controllable, its type, the controller's uID, this preset's name and
        the map's select mode for the controllable.  Nothing for a null map
        or controllable. */
    void storeFromMap (VrController& controller, ControllerMap* map, VrControllable* controllable);
};
