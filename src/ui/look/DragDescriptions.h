#pragma once

#include <juce_core/juce_core.h>

/** What dragged things carry as their drag-and-drop description. */
namespace DragDescriptions
{
/** A row of the plug-in snapshot list or of the workspace list. */
inline const juce::String PluginSnapshotListItem { "PluginSnapshotListItem" };
inline const juce::String WorkspaceListItem { "WorkspaceListItem" };

/** A cell of a grid layout, dragged onto another cell of its grid. */
inline const juce::String GridDrag { "GridDrag" };

/** A folder of a folder tree: this text followed by the folder's id. */
inline const juce::String ListFolder { "ListFolder" };

/** A plug-in box of the chains page, dropped on another box or chain row. */
inline const juce::String chainPlugin { "chainPlugin" };
} // namespace DragDescriptions
