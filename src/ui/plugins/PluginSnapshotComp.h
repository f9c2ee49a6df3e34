#pragma once

#include "ui/look/PlaceholderPanel.h"

class DataModule;
class PluginWindowManager;

/** The content of the "Plugin Snapshots" dock panel: the snapshots of the selected plug-in.  For now a named panel. */
class PluginSnapshotComp : public PlaceholderPanel
{
public:
    PluginSnapshotComp (PluginWindowManager* windowManager, DataModule* dataModule);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginSnapshotComp)
};
