/*
 * Holds the names for plug-in snapshot trees as one shared set of constants, so writers and
 * readers match on the same pooled text.
 */
#pragma once

#include <juce_core/juce_core.h>

/** Names of the plug-in snapshot trees and files. */
namespace PluginSnapshotIds
{
inline const juce::Identifier PluginSnapshotList { "PluginSnapshotList" };
inline const juce::Identifier PluginSnapshot { "PluginSnapshot" };
inline const juce::Identifier name { "name" };
inline const juce::Identifier uId { "uId" };
inline const juce::Identifier updateTime { "updateTime" };
// Has the same text as ProjectIds::pluginTypeId, so the two compare equal; changing one alone
// would part them.
inline const juce::Identifier pluginTypeId { "pluginTypeId" };
inline const juce::Identifier parameters { "parameters" };
inline const juce::Identifier chunkData { "chunkData" };
inline const juce::Identifier loadedPreset { "loadedPreset" };
} // namespace PluginSnapshotIds
