#pragma once

#include "library/DataModule.h"
#include "library/project/ProjectUiHost.h"
#include "library/snapshots/SnapshotUiHost.h"
#include "ui/look/ProjectProgressWindow.h"
#include "ui/look/TooltipsUnderMouse.h"
#include "ui/pages/ChainSettingsDialog.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class ChainViewComp;
class ControllerWindow;
class CueListWindowManager;
class DockablePanelComponent;
class LiveCueList;
class PatchGridView;
class PluginWindowManager;
class ProgramActionControl;
class VRPanelManager;
class ViewBar;
class ViewSetBar;
class WireView;
class WorkspaceManager;

/** The pages of the main window: the view modes. */
enum ViewMode
{
    chainsView = 1,
    liveCueListView = 2,
    patchGridView = 3,
    wireView = 4
};

/** The root user-interface component: the main window's content below the
    title bar, the model of the main menu bar and the command target behind
    the main window.  It owns every manager, bar and page of the main user
    interface; the panel manager shows the page of the current view mode as
    its centre component, so the four pages are never children of this
    component.

    Layout: the view bar over the full width, 30 pixels high; the panel
    manager below it.  The view-set bar is the panel manager's top bar.

    Commands: it lists its own 40 commands, then the plug-in window
    manager's 27 and the workspace manager's 12, performs its own and hands
    the others to those two in turn.  Its next command target is the
    application object, so that the framework's own commands (quit) reach
    it.

    For the project it is the ProjectUiHost (progress overlay, disabling,
    selection, view sets, meters, the "WindowManager" child with the view
    sets and the "uiComp" child with the folders of the global-snapshot
    tree) and for global snapshots the SnapshotUiHost.  It
    makes the project's global snapshot list and hands it to the data module.

    Message thread only. */
class UiComponent : public juce::Component,
                    public juce::ApplicationCommandTarget,
                    public juce::MenuBarModel,
                    public ProjectUiHost,
                    public SnapshotUiHost
{
public:
    explicit UiComponent (DataModule::Ptr dataModule);
    ~UiComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Stores the mode; 1 to 4 also make that page the centre component. */
    void setViewMode (int mode);
    int getViewMode() const noexcept { return viewMode; }

    /** All view sets replaced by one new empty set (a project was closed). */
    void resetViewSets() override;

    /** Tooltips on or off (see TooltipsUnderMouse). */
    void setTooltipsEnabled (bool on);
    bool areTooltipsEnabled() const noexcept { return tooltips.isEnabled(); }
    /** The tooltip window: only while tooltips are on and the mouse is over
        one of the program's windows. */
    juce::TooltipWindow* getTooltipWindow() const noexcept { return tooltips.getWindow(); }

    /** Opens the project file named on the command line (double quotes are
        dropped; only a path beginning with "~" or "/" counts), or, for
        anything else, the most recent project when "OpenProjectOnStartup"
        is on.  Returns the file it asked the project to open, or none. */
    juce::File openCommandLineProject (const juce::String& commandLine);

    /** Writes the key mappings' differences from the defaults to
        "KeyCommands.xml"; a failure is shown and logged, the mappings stay
        in force.  Returns whether the file was written. */
    bool saveKeyMappings();

    /** Writes the files that keep the program's set-up between runs: the
        settings, the key mappings (when they differ from the defaults), the
        audio and MIDI device set-up and the known plug-ins.  Those that cannot be written are named in one
        message ("Settings not saved") with the system's reason for each.
        The quit sequence calls it while questions can still be asked.
        Returns whether every file was written. */
    bool saveSettingsFiles();

    /** Tells the views of the selected processor to show it again (its
        channels may have new names) without marking the project changed. */
    void refreshSelectionViews();

    /** The root component that the data module's global snapshot list was
        made with, or null (no user interface, or none yet). */
    static UiComponent* findFor (const DataModule& dataModule);

    DataModule& getDataModule() const noexcept { return *dataModule; }
    PluginWindowManager& getPluginWindowManager() const noexcept { return *pluginWindowManager; }
    CueListWindowManager& getCueListWindowManager() const noexcept { return *cueListWindowManager; }
    VRPanelManager& getPanelManager() const noexcept { return *panelManager; }
    WorkspaceManager& getWorkspaceManager() const noexcept { return *workspaceManager; }
    ProgramActionControl& getProgramActions() const noexcept { return *programActions; }
    ViewBar& getViewBar() const noexcept { return *viewBar; }
    ViewSetBar& getViewSetBar() const noexcept { return *viewSetBar; }
    ChainViewComp& getChainsPage() const noexcept { return *chainsPage; }
    LiveCueList& getLiveCueListPage() const noexcept { return *liveCueListPage; }
    PatchGridView& getPatchGridPage() const noexcept { return *patchGridPage; }
    WireView& getWirePage() const noexcept { return *wirePage; }
    /** The "Controllers" window, made at its first use: its text field
        alone would keep the desktop's ten-a-second mouse poll running from
        start-up (the framework's text editors listen to every mouse click). */
    ControllerWindow& getControllerWindow();
    bool hasControllerWindow() const noexcept { return controllerWindow != nullptr; }
    ProjectProgressWindow& getProgressWindow() noexcept { return progressWindow; }

    /** The content of the "Global Snapshots" dock panel, or null. */
    juce::Component* getGlobalSnapshotsContent() const;

    /** The dock panel that a panel command shows and hides, or null. */
    DockablePanelComponent* getPanelForCommand (juce::CommandID commandID) const;

    // MenuBarModel
    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;

    /** Non-command menu item ids. */
    enum MenuItemIds
    {
        addPluginItem = 10,
        addPluginBeforeItem = 11,
        addPluginAfterItem = 12,
        firstRecentProjectItem = 100,
        lastRecentProjectItem = 129,
        aboutItem = 1001
    };

    // ApplicationCommandTarget
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    // ProjectUiHost
    SnapshotUiHost* getSnapshotUiHost() override { return this; }
    void showProgress (const juce::String& statusText) override;
    void hideProgress() override;
    void setInterfaceEnabled (bool enabled) override;
    void deselectAllProcessors() override;
    void stopMeterUpdates() override;
    void startMeterUpdates() override;
    bool writeProjectChild (juce::ValueTree& child) override;
    bool readProjectChild (const juce::Identifier& type, const juce::ValueTree& child) override;

    // SnapshotUiHost
    std::unique_ptr<SnapshotWorkspace> createWorkspace() override;
    void recallViewSetById (int viewSetId) override;
    void recallWorkspaceById (int workspaceId) override;

    /** The file of the user's key mappings. */
    static juce::File getKeyMappingsFile();

private:
    void performFullScreenToggle();
    void showControllerWindow (bool mapMode);
    void addPluginFromMenu (int itemId);
    int runBlockingDialog (const juce::String& title, juce::Component& content);

    // Members in the order of their meaning; the destructor deletes them in
    // its own order.
    std::unique_ptr<ProgramActionControl> programActions;
    std::unique_ptr<PluginWindowManager> pluginWindowManager;
    std::unique_ptr<CueListWindowManager> cueListWindowManager;
    DataModule::Ptr dataModule;
    std::unique_ptr<VRPanelManager> panelManager;
    std::unique_ptr<ViewBar> viewBar;
    std::unique_ptr<ViewSetBar> viewSetBar;
    static constexpr int tooltipDelayMs = 700;
    TooltipsUnderMouse tooltips { tooltipDelayMs };
    std::unique_ptr<WorkspaceManager> workspaceManager;
    std::unique_ptr<ChainViewComp> chainsPage;
    std::unique_ptr<LiveCueList> liveCueListPage;
    std::unique_ptr<PatchGridView> patchGridPage;
    std::unique_ptr<WireView> wirePage;
    int viewMode = chainsView;
    std::unique_ptr<ControllerWindow> controllerWindow;

    // The project's global snapshot list, owned here because the data module
    // only refers to it; it goes after the data module has let go of it.
    std::unique_ptr<GlobalSnapshotList> globalSnapshotList;
    ProjectProgressWindow progressWindow;
    // The chain manager asks it for a new chain's settings.
    ChainSettingsDialog chainSettingsDialog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UiComponent)
};

/** The folders of the global-snapshot tree in the project's "uiComp" child:
    the root folder of the panel content's tree writes itself onto out, or
    rebuilds its folders from in.  Nothing happens unless panelContent is the
    global snapshots panel with a folder as its tree's root. */
void saveGlobalSnapshotFolders (juce::Component* panelContent, juce::ValueTree& out);
void restoreGlobalSnapshotFolders (juce::Component* panelContent, const juce::ValueTree& in);
