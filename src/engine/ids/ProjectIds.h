/*
 * Provides one program-wide set of node and property names for project, device, chain, window and
 * processor trees, so code that builds a tree and code that searches it use the same text. Each
 * constant is an inline juce::Identifier, which every including source file shares and which
 * compares by pooled string. The match is case-sensitive, and several names here differ only in
 * case or in a plural "s". A wrong choice among them still compiles and simply finds nothing, and
 * a changed text no longer matches trees stored with the old one.
 */
#pragma once

#include <juce_core/juce_core.h>

/** Names of the project file and of the processor state trees. */
namespace ProjectIds
{
// project root and header
inline const juce::Identifier VelarionProjectFile { "VelarionProjectFile" };
// Separate from "appVersion", so one node can hold both values without either replacing the other.
inline const juce::Identifier ProjectFileVersion { "ProjectFileVersion" };
inline const juce::Identifier isTemplate { "isTemplate" };
inline const juce::Identifier appVersion { "appVersion" };
inline const juce::Identifier description { "description" };

// hardware and controllers
inline const juce::Identifier AudioMidiHardware { "AudioMidiHardware" };
inline const juce::Identifier HardwareControllers { "HardwareControllers" };
inline const juce::Identifier HardwareController { "HardwareController" };
inline const juce::Identifier HardwareControl { "HardwareControl" };
inline const juce::Identifier HardwareCtrlMaps { "HardwareCtrlMaps" };
inline const juce::Identifier HardwareCtrlMap { "HardwareCtrlMap" };

// the audio core's part of "AudioMidiHardware": device set-up, channel records, MIDI devices
inline const juce::Identifier IOdeviceProperties { "IOdeviceProperties" };
inline const juce::Identifier inputDeviceName { "inputDeviceName" };
inline const juce::Identifier outputDeviceName { "outputDeviceName" };
inline const juce::Identifier ActiveInputChannels { "ActiveInputChannels" };
inline const juce::Identifier ActiveOutputChannels { "ActiveOutputChannels" };
inline const juce::Identifier AudioInputs { "AudioInputs" };
// Names a channel record of the audio part; the MIDI set-up uses "InputDevice" for its records, so
// the two kinds cannot be taken for each other by type.
inline const juce::Identifier InputChannel { "InputChannel" };
inline const juce::Identifier AudioOutputs { "AudioOutputs" };
inline const juce::Identifier OutputChannel { "OutputChannel" };
inline const juce::Identifier Index { "Index" };
// Example: if the record at position 0 names channel 4, this property holds the label at position
// 0 of the label list, while "ChannelUserLabel" holds that of channel 4. The two agree only where
// position and channel coincide.
inline const juce::Identifier UserLabel { "UserLabel" };
// The label of the channel a record names ("UserLabel" holds the label at the
// record's position in the label list, as earlier projects have it).
inline const juce::Identifier ChannelUserLabel { "ChannelUserLabel" };
inline const juce::Identifier MidiDevices { "MidiDevices" };

// the MIDI device set-up ("MidiDevices" of a project, "DefaultMidiDeviceSetup.xml");
// a device record also has a "UserLabel"
inline const juce::Identifier MidiDeviceSetup { "MidiDeviceSetup" };
inline const juce::Identifier MidiInputDevices { "MidiInputDevices" };
// Has no "Midi" prefix, unlike "MidiInputDevices", so this name cannot be formed by cutting the
// plural "s" from the other; "OutputDevice" follows the same pattern.
inline const juce::Identifier InputDevice { "InputDevice" };
inline const juce::Identifier MidiOutputDevices { "MidiOutputDevices" };
inline const juce::Identifier OutputDevice { "OutputDevice" };
// Differs only in case from "id" in the processor state, and the two do not match: a lookup with
// one misses a value stored under the other.
inline const juce::Identifier ID { "ID" };
inline const juce::Identifier HWname { "HWname" };
inline const juce::Identifier HWindex { "HWindex" };
inline const juce::Identifier ThruDeviceId { "ThruDeviceId" };
inline const juce::Identifier ThruDeviceName { "ThruDeviceName" };
// Capitalised, unlike "enabled" in the processor state; the two are distinct properties to a
// lookup.
inline const juce::Identifier Enabled { "Enabled" };

// the default channel labels ("DefaultAudioLabels.xml", value "UserLabels") and
// the stored device state ("AudioMidiSettings.xml", value "AudioMidiSettings")
inline const juce::Identifier UserLabels { "UserLabels" };
inline const juce::Identifier AudioUserLabels { "AudioUserLabels" };
inline const juce::Identifier InputLabels { "InputLabels" };
inline const juce::Identifier OutputLabels { "OutputLabels" };
inline const juce::Identifier label { "label" };
// Not interchangeable with "AudioMidiHardware": this name belongs to the separately stored device
// state, the other to the project.
inline const juce::Identifier AudioMidiSettings { "AudioMidiSettings" };
inline const juce::Identifier AudioDeviceState { "AudioDeviceState" };

// project settings
inline const juce::Identifier projectSettings { "projectSettings" };
inline const juce::Identifier setBypassWhenEnabled { "setBypassWhenEnabled" };
inline const juce::Identifier useSIPmode { "useSIPmode" };
inline const juce::Identifier BufferSize { "BufferSize" };
inline const juce::Identifier AutoSaveCounter { "AutoSaveCounter" };

// recent projects ("RecentProjects.xml")
inline const juce::Identifier RecentProjectsTree { "RecentProjectsTree" };
// Not the root of a project, which is "VelarionProjectFile"; this name belongs to the list of
// recent projects.
inline const juce::Identifier ProjectFile { "ProjectFile" };
inline const juce::Identifier file { "file" };

// plug-ins
inline const juce::Identifier Plugins { "Plugins" };
inline const juce::Identifier Plugin { "Plugin" };
// Equal to PluginSnapshotIds::pluginTypeId because both hold the same text, so a property written
// through one constant can be read through the other. Keep the two texts alike.
inline const juce::Identifier pluginTypeId { "pluginTypeId" };
inline const juce::Identifier pluginTypeName { "pluginTypeName" };
inline const juce::Identifier pluginUid { "pluginUid" };
inline const juce::Identifier pluginName { "pluginName" };
inline const juce::Identifier useMinimalView { "useMinimalView" };

// chains
inline const juce::Identifier Chains { "Chains" };
inline const juce::Identifier Chain { "Chain" };
// SnapshotFilterIds::chainSettings differs from this only in its first letter and never equals it;
// the one names a filter aspect, the other belongs to the chain trees.
inline const juce::Identifier ChainSettings { "ChainSettings" };
inline const juce::Identifier ChainColour { "ChainColour" };
inline const juce::Identifier DelayMode { "DelayMode" };
inline const juce::Identifier ChainADCgroup { "ChainADCgroup" };
inline const juce::Identifier ManualDelayMs { "ManualDelayMs" };
inline const juce::Identifier ChainIOcount { "ChainIOcount" };
inline const juce::Identifier ChainInputCount { "ChainInputCount" };
inline const juce::Identifier ChainOutputCount { "ChainOutputCount" };
inline const juce::Identifier SideChainCount { "SideChainCount" };
inline const juce::Identifier AuxCount { "AuxCount" };
inline const juce::Identifier ChainPlugins { "ChainPlugins" };
inline const juce::Identifier ChainViewOrder { "ChainViewOrder" };
// Differs from "Chain", so a check of the root type tells a chain file from a chain node.
inline const juce::Identifier VelarionChain { "VelarionChain" }; // root of a "*.chain" file
inline const juce::Identifier Buffer { "Buffer" };               // a chain copied for duplication
inline const juce::Identifier ProcessorOrder { "ProcessorOrder" };
// Shorter than "Plugin" and distinct from it, so a search for children of type "Plugin" passes
// over nodes of this type.
inline const juce::Identifier plug { "plug" };
inline const juce::Identifier type { "type" };

// windows and workspaces
inline const juce::Identifier WindowManager { "WindowManager" };
// Distinct from both "storedViewSet" below and the filter aspect "viewSet", which differs from it
// only in case.
inline const juce::Identifier ViewSet { "ViewSet" };
inline const juce::Identifier Workspaces { "Workspaces" };
inline const juce::Identifier Workspace { "Workspace" };

// tempo and synchronisation
inline const juce::Identifier TempoAndSync { "TempoAndSync" };
inline const juce::Identifier Tempo { "Tempo" };
inline const juce::Identifier Playing { "Playing" };
inline const juce::Identifier TimeSigNum { "TimeSigNum" };
// The text has this exact spelling, and a tree matches only if it was written with the same one.
inline const juce::Identifier TimeSigDenum { "TimeSigDenum" };
inline const juce::Identifier MidiClockActive { "MidiClockActive" };
inline const juce::Identifier MidiClockDevice { "MidiClockDevice" };
inline const juce::Identifier MidiClockOffset { "MidiClockOffset" };
inline const juce::Identifier MidiClockAverage { "MidiClockAverage" };

// global snapshots
inline const juce::Identifier GlobalSnapshots { "GlobalSnapshots" };
inline const juce::Identifier GlobalSnapshot { "GlobalSnapshot" };
inline const juce::Identifier GlobalSnapshotFilter { "GlobalSnapshotFilter" };
inline const juce::Identifier GlobalSnapshotTriggers { "GlobalSnapshotTriggers" };
inline const juce::Identifier GlobalSnapshotTrigger { "GlobalSnapshotTrigger" };
// Not the same property as "GSid" further down; a value set under one is not seen through the
// other.
inline const juce::Identifier snapId { "snapId" };

// cue lists and wire view
inline const juce::Identifier CueLists { "CueLists" };
inline const juce::Identifier WireView { "WireView" };
inline const juce::Identifier WireViewNode { "WireViewNode" };
inline const juce::Identifier uiComp { "uiComp" }; // the folders of the global snapshot tree

// stored view sets
inline const juce::Identifier storedViewSet { "storedViewSet" };
inline const juce::Identifier storedViewSetName { "storedViewSetName" };
inline const juce::Identifier storedViewSetId { "storedViewSetId" };
// One letter shorter than "storedViewSetItems". Taking the singular for the plural compiles, but
// getChildWithName() then returns an invalid tree rather than an error.
inline const juce::Identifier storedViewSetItem { "storedViewSetItem" };
inline const juce::Identifier storedViewSetItems { "storedViewSetItems" };
inline const juce::Identifier storedViewSetItemPosX { "storedViewSetItemPosX" };
inline const juce::Identifier storedViewSetItemPosY { "storedViewSetItemPosY" };
inline const juce::Identifier storedViewSetItemWidth { "storedViewSetItemWidth" };
inline const juce::Identifier storedViewSetItemHeight { "storedViewSetItemHeight" };
inline const juce::Identifier storedViewSetItemWindowHidden { "storedViewSetItemWindowHidden" };
inline const juce::Identifier storedViewSetItemPluginId { "storedViewSetItemPluginId" };

// workspaces
inline const juce::Identifier WorkspaceId { "WorkspaceId" };
inline const juce::Identifier WorkspaceName { "WorkspaceName" };
inline const juce::Identifier ViewMode { "ViewMode" };
inline const juce::Identifier CueListWindows { "CueListWindows" };

// global snapshot content
inline const juce::Identifier GSname { "GSname" };
inline const juce::Identifier GSid { "GSid" };
inline const juce::Identifier GSupdateTime { "GSupdateTime" };
// The filter aspect of the same wording is "midiPatch" in lower case, so an aspect's identifier
// cannot be used to look up this name; the same holds for "AudioPatch" and "audioPatch".
inline const juce::Identifier MidiPatch { "MidiPatch" };
inline const juce::Identifier AudioPatch { "AudioPatch" };
inline const juce::Identifier ChainId { "ChainId" };
inline const juce::Identifier PluginId { "PluginId" };

// routing patches
inline const juce::Identifier outputs { "outputs" };
// Carries no direction, unlike "outputNodeId" and "inputNodeId", so those can stand together in
// one node where two uses of this name would overwrite each other.
inline const juce::Identifier nodeId { "nodeId" };
inline const juce::Identifier channelId { "channelId" };
inline const juce::Identifier point { "point" };
inline const juce::Identifier outputNodeId { "outputNodeId" };
inline const juce::Identifier outputChannelId { "outputChannelId" };
inline const juce::Identifier inputNodeId { "inputNodeId" };
inline const juce::Identifier inputChannelId { "inputChannelId" };
inline const juce::Identifier isMidi { "isMidi" };

// processor state ("isloate" is the older spelling of the isolate flag, still read)
inline const juce::Identifier ProcessorSettingsContainer { "ProcessorSettingsContainer" };
// Has the same text as PluginSnapshotIds::name, so the two constants are interchangeable in a
// lookup.
inline const juce::Identifier name { "name" };
inline const juce::Identifier id { "id" };
inline const juce::Identifier processorState { "processorState" };
inline const juce::Identifier midi { "midi" };
inline const juce::Identifier enabled { "enabled" };
inline const juce::Identifier bypassed { "bypassed" };
// Equal in text to SnapshotFilterIds::audioMute, as "midiMute" is to its namesake there; only the
// tree it is used in tells the flag from the filter aspect.
inline const juce::Identifier audioMute { "audioMute" };
// Never compares equal to "isolate", so data holding just one of the two spellings is found only
// by asking for that one; reading both older and newer data takes both lookups.
inline const juce::Identifier isloate { "isloate" };
inline const juce::Identifier isolate { "isolate" };
inline const juce::Identifier inputGain { "inputGain" };
inline const juce::Identifier outputGain { "outputGain" };

// MIDI properties
inline const juce::Identifier midiMute { "midiMute" };
inline const juce::Identifier midiThru { "midiThru" };
inline const juce::Identifier midiChannels { "midiChannels" };
inline const juce::Identifier modifiers { "modifiers" };
inline const juce::Identifier modifiersEnabled { "modifiersEnabled" };
inline const juce::Identifier transpose { "transpose" };
inline const juce::Identifier channelChange { "channelChange" };
// Written with a small "z", whereas "keyZoneEnabled" has a capital one, so neither name can be
// derived from the other by adding or removing "Enabled".
inline const juce::Identifier keyzone { "keyzone" };
inline const juce::Identifier keyZoneEnabled { "keyZoneEnabled" };
inline const juce::Identifier upperNote { "upperNote" };
inline const juce::Identifier lowerNote { "lowerNote" };
// A prefix of "filterEnabled", "filterEntry" and "filterMode", but identifiers match on the whole
// text, so none of those is found through it.
inline const juce::Identifier filter { "filter" };
inline const juce::Identifier filterEnabled { "filterEnabled" };
inline const juce::Identifier filterEntry { "filterEntry" };
inline const juce::Identifier messageType { "messageType" };
inline const juce::Identifier filterMode { "filterMode" };
inline const juce::Identifier rangeStart { "rangeStart" };
inline const juce::Identifier rangeEnd { "rangeEnd" };
inline const juce::Identifier msgNumber { "msgNumber" };
} // namespace ProjectIds
