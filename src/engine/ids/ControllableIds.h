#pragma once

#include <juce_core/juce_core.h>

/** Names used by the parameter trees of controllables, by controls and
    their value transforms, by control assignments, controller maps, map
    presets and controllers (in the project and in "*.ctrl2" files). */
namespace ControllableIds
{
// parameter trees and controller-map targets
inline const juce::Identifier ctrl_ParameterName { "ctrl_ParameterName" };
inline const juce::Identifier ctrl_ControllableId { "ctrl_ControllableId" };
inline const juce::Identifier ctrl_ParameterId { "ctrl_ParameterId" };
inline const juce::Identifier ctrl_isProcessor { "ctrl_isProcessor" };
inline const juce::Identifier ControllerMapNode { "ControllerMapNode" };

// controls
inline const juce::Identifier Name { "Name" };
inline const juce::Identifier id { "id" };
inline const juce::Identifier ControlStyle { "ControlStyle" };
inline const juce::Identifier ControlTransform { "ControlTransform" };

// value transforms
inline const juce::Identifier Reverse { "Reverse" };
inline const juce::Identifier Toggle { "Toggle" };
inline const juce::Identifier Relative { "Relative" };
inline const juce::Identifier expCurve { "expCurve" };
inline const juce::Identifier MaxOpValue { "MaxOpValue" };
inline const juce::Identifier MinOpValue { "MinOpValue" };
inline const juce::Identifier MaxInpValue { "MaxInpValue" };
inline const juce::Identifier MinInpValue { "MinInpValue" };
inline const juce::Identifier selectMode { "selectMode" };

// controllers ("HardwareController" in a project, "VRController" in a file)
inline const juce::Identifier VRController { "VRController" };
inline const juce::Identifier ControllerName { "ControllerName" };
inline const juce::Identifier ControllerType { "ControllerType" };
inline const juce::Identifier uID { "uID" };
inline const juce::Identifier Controls { "Controls" };
inline const juce::Identifier MapPresets { "MapPresets" };

// MIDI controllers and their controls
inline const juce::Identifier MidiInputId { "MidiInputId" };
inline const juce::Identifier MidiOutputId { "MidiOutputId" };
inline const juce::Identifier MidiData { "MidiData" };

// OSC controllers and their controls
inline const juce::Identifier OSCInPort { "OSCInPort" };
inline const juce::Identifier OSCOutPort { "OSCOutPort" };
inline const juce::Identifier OSChostIp { "OSChostIp" };
inline const juce::Identifier OSCAddressPatern { "OSCAddressPatern" }; // spelt so in stored files

// control assignments and controller maps
inline const juce::Identifier Assignments { "Assignments" };
inline const juce::Identifier Assignment { "Assignment" };
inline const juce::Identifier ParentControllerId { "ParentControllerId" };
inline const juce::Identifier ControllerId { "ControllerId" };
inline const juce::Identifier ControllableId { "ControllableId" };
inline const juce::Identifier ParameterId { "ParameterId" };
inline const juce::Identifier Transform { "Transform" };
inline const juce::Identifier mapId { "mapId" };
inline const juce::Identifier ActiveMap { "ActiveMap" };

// controller-map presets
inline const juce::Identifier Presets { "Presets" };
inline const juce::Identifier MapPreset { "MapPreset" };
inline const juce::Identifier ControllerMapPreset { "ControllerMapPreset" };
inline const juce::Identifier TypeId { "TypeId" };
inline const juce::Identifier SelectMode { "SelectMode" };

// the controller manager's parameter tree
inline const juce::Identifier ControlParameterList { "ControlParameterList" };
inline const juce::Identifier ProgramActionsTree { "ProgramActionsTree" };
inline const juce::Identifier PluginTree { "PluginTree" };
} // namespace ControllableIds
