#pragma once

/** The size of the panels beside a plug-in's editor in its window: presets,
    snapshots, audio routing and MIDI routing (which is taller). */
namespace PluginPanelSize
{
constexpr int width = 233;
constexpr int height = 184;
} // namespace PluginPanelSize
