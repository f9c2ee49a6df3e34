/*
 * Gives the cue trees' node and property names one shared juce::Identifier each; matching compares
 * pooled, case-sensitive text, so a changed text no longer finds data stored under the old one.
 */
#pragma once

#include <juce_core/juce_core.h>

/** Names of the cue trees. */
namespace CueIds
{
inline const juce::Identifier VRCue { "VRCue" };
inline const juce::Identifier CueTypeId { "CueTypeId" };
inline const juce::Identifier CueUid { "CueUid" };
inline const juce::Identifier CueName { "CueName" };
inline const juce::Identifier CueNumber { "CueNumber" };
inline const juce::Identifier CuePreWait { "CuePreWait" };
inline const juce::Identifier CuePostWait { "CuePostWait" };
inline const juce::Identifier CueFadeTime { "CueFadeTime" };
inline const juce::Identifier CueGroupMode { "CueGroupMode" };
inline const juce::Identifier CueGroupSubItems { "CueGroupSubItems" };
inline const juce::Identifier DefaultName { "DefaultName" };
} // namespace CueIds
