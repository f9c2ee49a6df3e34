/*
 * Fills the tabbed options frame with four newly made pages, which the tabs then own, and opens on
 * the first.
 */
#include "ui/options/ProgramOptionsWindow.h"
#include "ui/options/AutoSaveOptions.h"
#include "ui/options/GenericProgramOptions.h"
#include "ui/options/GlobalSnapshotsOptions.h"
#include "ui/options/MessagesOptions.h"

ProgramOptionsWindow::ProgramOptionsWindow (DataModule& dataModule)
{
    getTabs().setTabBarDepth (tabBarDepth);
    addPage (TRANS ("General"), new GenericProgramOptions());
    addPage (TRANS ("Messages"), new MessagesOptions());
    addPage (TRANS ("Global Snapshots"), new GlobalSnapshotsOptions());
    addPage (TRANS ("Auto Save"), new AutoSaveOptions (dataModule));
    getTabs().setCurrentTabIndex (0);
    // Replaces the 600 x 400 that the base constructor set.
    setSize (600, 500);
}
