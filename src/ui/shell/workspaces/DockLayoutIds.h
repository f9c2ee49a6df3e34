/*
 * Shares the identifiers for the dock layout tree, so that code writing it and code reading it use
 * the same names.
 */
#pragma once

#include <juce_core/juce_core.h>

/** Names of the dock layout tree. */
namespace DockLayoutIds
{
// Workspace finds its saved dock layout by this type name.
inline const juce::Identifier DockablePanelLayout { "DockablePanelLayout" };
inline const juce::Identifier dockablePanel { "dockablePanel" };
inline const juce::Identifier LeftArea { "LeftArea" };
inline const juce::Identifier RightArea { "RightArea" };
inline const juce::Identifier PanelOrder { "PanelOrder" };
inline const juce::Identifier DockAreaExpanded { "DockAreaExpanded" };
} // namespace DockLayoutIds
