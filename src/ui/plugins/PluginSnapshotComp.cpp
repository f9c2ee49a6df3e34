#include "ui/plugins/PluginSnapshotComp.h"

PluginSnapshotComp::PluginSnapshotComp (PluginWindowManager*, DataModule*) : PlaceholderPanel ("Plugin Snapshots")
{
    setSize (250, 300);
}
