#pragma once

#include <juce_core/juce_core.h>

/** Names used by the parameter trees of controllables, by controls and
    their value transforms, and by control assignments. */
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
} // namespace ControllableIds
