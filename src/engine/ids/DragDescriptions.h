#pragma once

#include <juce_core/juce_core.h>

/** What a dragged row of the plug-in snapshot list or of the workspace list
    carries as its drag-and-drop description. */
namespace DragDescriptions
{
inline const juce::String PluginSnapshotListItem { "PluginSnapshotListItem" };
inline const juce::String WorkspaceListItem { "WorkspaceListItem" };
} // namespace DragDescriptions
