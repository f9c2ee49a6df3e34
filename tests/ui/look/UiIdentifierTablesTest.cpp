#include "ui/look/DragDescriptions.h"
#include "ui/shell/workspaces/DockLayoutIds.h"
#include <gtest/gtest.h>

// Stored workspaces and drags depend on these texts letter for
// letter.
TEST (UiIdentifierTables, EachConstantIsNamedAfterItsText)
{
    EXPECT_EQ (DockLayoutIds::DockAreaExpanded.toString(), "DockAreaExpanded");
    EXPECT_EQ (DragDescriptions::PluginSnapshotListItem, "PluginSnapshotListItem");
    EXPECT_EQ (DragDescriptions::WorkspaceListItem, "WorkspaceListItem");
}
