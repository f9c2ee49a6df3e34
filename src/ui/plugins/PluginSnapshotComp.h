#pragma once

#include "ui/look/PlaceholderPanel.h"

class DataModule;
class PluginContainer;
class PluginSnapshot;
class PluginWindowManager;

/** The content of the "Plugin Snapshots" dock panel: the snapshots of the selected plug-in.  For now a named panel. */
class PluginSnapshotComp : public PlaceholderPanel
{
public:
    PluginSnapshotComp (PluginWindowManager* windowManager, DataModule* dataModule);

    /** A row of the snapshot list, dragged as "PluginSnapshotListItem": a
        cue tree reads the plug-in and the snapshot of the row from it.
        Both are held weakly. */
    class snapshotListItem : public juce::Component
    {
    public:
        snapshotListItem (PluginContainer* plugin, PluginSnapshot* snapshot);
        ~snapshotListItem() override;

        static constexpr const char* dragDescription = "PluginSnapshotListItem";

        PluginContainer* getPlugin() const;
        PluginSnapshot* getSnapshot() const;

    private:
        juce::WeakReference<PluginContainer> plugin;
        juce::WeakReference<PluginSnapshot> snapshot;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (snapshotListItem)
    };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginSnapshotComp)
};
