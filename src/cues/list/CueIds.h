#pragma once

#include <juce_core/juce_core.h>

/** Names of the cue trees.  A cue's target processor is stored under
    ProjectIds::PluginId; the audio-cue pickers' entries use
    ControllableIds::Name for their name. */
namespace CueIds
{
// containers
inline const juce::Identifier VRCue { "VRCue" };
inline const juce::Identifier CueList { "CueList" };
inline const juce::Identifier CueGroupSubItems { "CueGroupSubItems" };
inline const juce::Identifier tempTree { "tempTree" };

// every cue
inline const juce::Identifier CueTypeId { "CueTypeId" };
inline const juce::Identifier CueUid { "CueUid" };
inline const juce::Identifier CueName { "CueName" };
inline const juce::Identifier CueNumber { "CueNumber" };
inline const juce::Identifier CuePreWait { "CuePreWait" };
inline const juce::Identifier CuePostWait { "CuePostWait" };
inline const juce::Identifier CueFadeTime { "CueFadeTime" };
inline const juce::Identifier DefaultName { "DefaultName" };

// settings that several cue types store
inline const juce::Identifier audioMute { "audioMute" };
inline const juce::Identifier TargetCue { "TargetCue" };

// a cue's MIDI trigger
inline const juce::Identifier MidiTrigger { "MidiTrigger" };
inline const juce::Identifier active { "active" };
inline const juce::Identifier cueId { "cueId" };
inline const juce::Identifier triggerMessage { "triggerMessage" };

// groups and lists
inline const juce::Identifier CueGroupMode { "CueGroupMode" };
inline const juce::Identifier MidiTriggerDeviceId { "MidiTriggerDeviceId" };
inline const juce::Identifier ShowMode { "ShowMode" };
inline const juce::Identifier ArmedMidi { "ArmedMidi" };
inline const juce::Identifier ListNumber { "ListNumber" };
inline const juce::Identifier CueListWindowState { "CueListWindowState" }; // a list window's place and size

// the project's cue lists (MIDI Show Control settings)
inline const juce::Identifier MSCenabled { "MSCenabled" };
inline const juce::Identifier MSCid { "MSCid" };

// the audio-cue pickers' flat list of cues
inline const juce::Identifier ChildCue { "ChildCue" };
inline const juce::Identifier Id { "Id" };
inline const juce::Identifier IsGroup { "IsGroup" };
} // namespace CueIds
