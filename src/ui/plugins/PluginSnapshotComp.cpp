#include "ui/plugins/PluginSnapshotComp.h"
#include "engine/hosting/PluginContainer.h"
#include "library/snapshots/PluginSnapshot.h"

PluginSnapshotComp::PluginSnapshotComp (PluginWindowManager*, DataModule*) : PlaceholderPanel ("Plugin Snapshots")
{
    setSize (250, 300);
}

PluginSnapshotComp::snapshotListItem::snapshotListItem (PluginContainer* p, PluginSnapshot* s)
    : plugin (p), snapshot (s)
{
}

PluginSnapshotComp::snapshotListItem::~snapshotListItem() = default;

PluginContainer* PluginSnapshotComp::snapshotListItem::getPlugin() const
{
    return plugin.get();
}

PluginSnapshot* PluginSnapshotComp::snapshotListItem::getSnapshot() const
{
    return snapshot.get();
}
