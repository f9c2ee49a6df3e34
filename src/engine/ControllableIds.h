#pragma once

#include <juce_core/juce_core.h>

/** Names used by the parameter trees of controllables and by control
    assignments. */
namespace ControllableIds
{
inline const juce::Identifier ctrl_ParameterName { "ctrl_ParameterName" };
inline const juce::Identifier ctrl_ControllableId { "ctrl_ControllableId" };
inline const juce::Identifier ctrl_ParameterId { "ctrl_ParameterId" };
inline const juce::Identifier ctrl_isProcessor { "ctrl_isProcessor" };
} // namespace ControllableIds
