#pragma once

#include "ui/look/PlaceholderPanel.h"

class DataModule;
class WorkspaceManager;

/** The content of the "Workspaces" dock panel: the project's workspaces.  For now a named panel. */
class WorkspacePanel : public PlaceholderPanel
{
public:
    WorkspacePanel (DataModule* dataModule, WorkspaceManager* workspaceManager);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WorkspacePanel)
};
