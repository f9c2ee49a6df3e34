/*
 * Adds two pages that work on the data module to the tabbed options frame, and keeps the project's
 * address, without owning it, for getProject.
 */
#include "ui/options/ProjectOptionsWindow.h"
#include "ui/options/GenericProjectOptions.h"
#include "ui/options/ProjectMidiOptions.h"

ProjectOptionsWindow::ProjectOptionsWindow (VrProject& p, DataModule& dataModule) : project (&p)
{
    getTabs().setTabBarDepth (tabBarDepth);
    addPage (TRANS ("General"), new GenericProjectOptions (dataModule));
    addPage (TRANS ("Midi"), new ProjectMidiOptions (dataModule));
    getTabs().setCurrentTabIndex (0);
    setSize (600, 500);
}
