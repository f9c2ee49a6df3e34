/*
 * Names the snapshot filter trees and collects the aspect names in one array, so code can walk the
 * aspects by index instead of listing them. The array holds pointers to the constants, not copies,
 * so an entry's text cannot drift from its constant.
 */
#pragma once

#include <juce_core/juce_core.h>

/** Names of the snapshot filter tree and its 18 aspects. */
namespace SnapshotFilterIds
{
inline const juce::Identifier SnapshotFilter { "SnapshotFilter" };
inline const juce::Identifier GlobalFilter { "GlobalFilter" };
inline const juce::Identifier PluginFilter { "PluginFilter" };

inline const juce::Identifier pluginSettings { "pluginSettings" };
inline const juce::Identifier chainSettings { "chainSettings" };
inline const juce::Identifier chainOrder { "chainOrder" };
inline const juce::Identifier chainEffectType { "chainEffectType" };
inline const juce::Identifier bypassProcessing { "bypassProcessing" };
inline const juce::Identifier pluginGain { "pluginGain" };
inline const juce::Identifier midiMute { "midiMute" };
inline const juce::Identifier audioMute { "audioMute" };
inline const juce::Identifier midiPatch { "midiPatch" };
inline const juce::Identifier audioPatch { "audioPatch" };
// Needs this spelling to match; "modifiers" in ProjectIds is a different name.
inline const juce::Identifier midiModifers { "midiModifers" }; // spelt so in stored files
inline const juce::Identifier midiFilter { "midiFilter" };
inline const juce::Identifier midiKeyZone { "midiKeyZone" };
inline const juce::Identifier controllerMap { "controllerMap" };
inline const juce::Identifier workspace { "workspace" };
inline const juce::Identifier viewSet { "viewSet" };
inline const juce::Identifier tempoSync { "tempoSync" };
inline const juce::Identifier pluginProgramChunk { "pluginProgramChunk" };

/** The 18 aspects in their stored order. */
inline const juce::Identifier* const aspects[] = {
    &pluginSettings, &chainSettings, &chainOrder, &chainEffectType, &bypassProcessing, &pluginGain,
    &midiMute, &audioMute, &midiPatch, &audioPatch, &midiModifers, &midiFilter, &midiKeyZone,
    &controllerMap, &workspace, &viewSet, &tempoSync, &pluginProgramChunk
};
// Set by hand, not derived from the array: its rows hold 6 + 7 + 5 = 18 entries, so valid indices
// are 0 to 17. Change both together, since a larger count reads past the end and a smaller one
// skips the last aspects.
constexpr int numAspects = 18;
} // namespace SnapshotFilterIds
