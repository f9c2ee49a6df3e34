/*
 * Gives the placeholder panel its "Workspaces" title and starting size; neither pointer is used.
 */
#include "ui/shell/WorkspacePanel.h"

WorkspacePanel::WorkspacePanel (DataModule*, WorkspaceManager*) : PlaceholderPanel ("Workspaces")
{
    setSize (200, 200);
}
