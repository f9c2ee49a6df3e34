/*
 * Fills the dock manager with its fixed set of panels when it is constructed. Each content goes
 * through makePanel, which wraps it in a panel, docks it on one side and rolls it up if asked. The
 * order of the calls is the order of the panels array, and so also of the entries that saveLayout
 * writes. The pointers kept here are borrowed from that array.
 */
#include "ui/shell/docking/VRPanelManager.h"
#include "library/DataModule.h"
#include "ui/control/GlobalSnapshotsPanel.h"
#include "look/EmbeddedImages.h"
#include "ui/plugins/PluginNavigator.h"
#include "ui/plugins/PluginPresetComponent.h"
#include "ui/plugins/PluginSnapshotComp.h"
#include "ui/plugins/edPluginAudioRouting.h"
#include "ui/plugins/edPluginMidiRouting.h"
#include "ui/shell/CueListPanel.h"
#include "ui/shell/TransportPanel.h"
#include "ui/shell/workspaces/WorkspacePanel.h"

VRPanelManager::VRPanelManager (PluginWindowManager* windowManager, DataModule* module,
                                WorkspaceManager* workspaceManager, CueListWindowManager* cueListWindowManager)
    : pluginWindowManager (windowManager), dataModule (module)
{
    using namespace EmbeddedImages;
    // The side numbers that DockManager::dockPanel understands.
    constexpr int left = 0, right = 1;

    audioRouting = makePanel (new edPluginAudioRouting (windowManager, module), AudioPanelIcon, audioRoutingPanel,
                              TRANS ("Audio"), left, false);
    // The router belongs to the module, so without a module the panel gets a null router instead
    // of a call through a null pointer.
    midiRouting = makePanel (new edPluginMidiRouting (windowManager, module, module != nullptr ? module->getRouter() : nullptr),
                             MidiPanelIcon, midiRoutingPanel, TRANS ("MIDI"), left, true);
    pluginSnapshots = makePanel (new PluginSnapshotComp (windowManager, module), PlugSnapshotPanel,
                                 pluginSnapshotsPanel, TRANS ("Plugin Snapshots"), left, false);
    pluginPresets = makePanel (new PluginPresetComponent (windowManager, module), PlugPresetsPanel,
                               pluginPresetsPanel, TRANS ("Plugin Presets"), left, true);

    auto* navigatorContent = new PluginNavigator (windowManager, module);
    // The size must be set before makePanel, because the panel's constructor derives its own size,
    // floating size and dock height from the content: 260 x 200 becomes 260 x 222 with the title
    // bar.
    navigatorContent->setSize (260, 200);
    navigator = makePanel (navigatorContent, NavigatorPanelIcon, navigatorPanel, TRANS ("Navigator"), right, false);

    auto* cueListsContent = new CueListPanel (module, cueListWindowManager);
    cueListsContent->setSize (200, 200);
    cueLists = makePanel (cueListsContent, CueListsPanelIcon, cueListsPanel, TRANS ("Cue Lists"), right, false);

    auto* snapshotsContent = new GlobalSnapshotsPanel (module);
    // As with the two panels above, the size has to be known before wrapping; setting it
    // afterwards would not change the panel's remembered sizes.
    snapshotsContent->setSize (200, 200);
    globalSnapshots = makePanel (snapshotsContent, GlobalSnapshotsPanelIcon, globalSnapshotsPanel,
                                 TRANS ("Global Snapshots"), right, false);

    transport = makePanel (new TransportPanel (module), TransportPanelIcon, transportPanel, TRANS ("Transport & Tempo"),
                           right, true);
    workspaces = makePanel (new WorkspacePanel (module, workspaceManager), WorkspacesPanelIcon, workspacesPanel,
                            TRANS ("Workspaces"), right, true);
}

DockablePanelComponent* VRPanelManager::makePanel (juce::Component* content, const EmbeddedImage& icon, int panelId,
                                                   const juce::String& title, int side, bool rolledUp)
{
    const auto drawable = icon.createDrawable();
    // The panel takes over the content but copies the icon, so the drawable may be destroyed when
    // this method returns.
    auto* panel = addPanel (content, drawable.get(), panelId, title);
    // Docking comes before rolling up, so that setRolledUp stores the height the panel has in its
    // area as the one to open to later.
    dockPanel (panel, side);
    if (rolledUp)
        panel->setRolledUp (true);
    // The caller gets a plain pointer for its member and must not delete it; the panels array does
    // that when the manager is destroyed.
    return panel;
}
