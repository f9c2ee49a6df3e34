#pragma once

#include "ui/shell/docking/DockManager.h"

class CueListWindowManager;
class DataModule;
struct EmbeddedImage;
class PluginWindowManager;
class WorkspaceManager;

/** The ids of the main window's dock panels: the key of a panel in the dock
    layout tree and in the areas' "PanelOrder". */
enum DockPanelId
{
    audioRoutingPanel = 100,
    midiRoutingPanel = 110,
    pluginSnapshotsPanel = 120,
    pluginPresetsPanel = 140,
    navigatorPanel = 600,
    cueListsPanel = 610,
    globalSnapshotsPanel = 620,
    transportPanel = 640,
    workspacesPanel = 650
};

/** The dock manager of the main window.  It makes the nine dock panels, each
    around its content with a translated title, an icon and its id: the four
    panels that follow the selected plug-in in the left area ("Audio",
    "MIDI", "Plugin Snapshots", "Plugin Presets") and the five project panels
    in the right area ("Navigator", "Cue Lists", "Global Snapshots",
    "Transport & Tempo", "Workspaces").  "MIDI", "Plugin Presets",
    "Transport & Tempo" and "Workspaces" start rolled up.  The panels (owned by the dock
    manager) are kept by pointer for the panel commands.  Message thread
    only. */
class VRPanelManager : public DockManager
{
public:
    VRPanelManager (PluginWindowManager* windowManager, DataModule* dataModule, WorkspaceManager* workspaceManager,
                    CueListWindowManager* cueListWindowManager);

    DockablePanelComponent* audioRouting = nullptr;
    DockablePanelComponent* midiRouting = nullptr;
    DockablePanelComponent* pluginSnapshots = nullptr;
    DockablePanelComponent* pluginPresets = nullptr;
    DockablePanelComponent* navigator = nullptr;
    DockablePanelComponent* cueLists = nullptr;
    DockablePanelComponent* globalSnapshots = nullptr;
    DockablePanelComponent* transport = nullptr;
    DockablePanelComponent* workspaces = nullptr;

    PluginWindowManager* pluginWindowManager;
    DataModule* dataModule;

private:
    DockablePanelComponent* makePanel (juce::Component* content, const EmbeddedImage& icon, int panelId,
                                       const juce::String& title, int side, bool rolledUp);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VRPanelManager)
};
