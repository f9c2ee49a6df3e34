/*
 * Names the numbers by which a juce::ApplicationCommandManager tells one command from another, and
 * declares the function that describes two of the four groups. The ids are compile-time constants,
 * so they can serve as case labels. They have to stay distinct across the groups, since a manager
 * looks a command up by its number alone. The number does not reveal the owner: 0x100570 belongs
 * to the workspace manager, while 0x100560 and 0x100700 belong to the root component. The values
 * lie above JUCE's own standard ids, such as quit at 0x1001.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The application command ids.  Four targets own them: the main window
    (project commands), the root component (UiComponent), the plug-in window
    manager and the workspace manager. */
namespace CommandIDs
{
// The main window's project commands.
constexpr juce::CommandID newProject = 0x100010;
// JUCE's key mapping set writes command ids into its XML as numbers, so giving an existing command
// a new value would cut it off from key mappings saved earlier. A new command needs a number that
// is not yet taken.
constexpr juce::CommandID openProject = 0x100011;
constexpr juce::CommandID saveProject = 0x100012;
constexpr juce::CommandID saveProjectAs = 0x100013;
constexpr juce::CommandID closeProject = 0x100014;
constexpr juce::CommandID exitApplication = 0x100015;
constexpr juce::CommandID renameProject = 0x100016;
constexpr juce::CommandID saveAsTemplate = 0x100017;

// The root component's commands.
constexpr juce::CommandID midiPanic = 0x100498;
constexpr juce::CommandID fullScreen = 0x100499;
// The numbers are hexadecimal: 0x100499 + 1 is 0x10049A, so fullScreen and pluginManager are not
// neighbours.
constexpr juce::CommandID pluginManager = 0x100500;
constexpr juce::CommandID hardwareControllersSetup = 0x100501;
constexpr juce::CommandID mapControllers = 0x100502;
constexpr juce::CommandID audioMidiOptions = 0x100510;
constexpr juce::CommandID programOptions = 0x100530;
constexpr juce::CommandID projectOptions = 0x100531;
constexpr juce::CommandID keyboardShortcuts = 0x100540;
constexpr juce::CommandID showAudioRoutingPanel = 0x100550;
constexpr juce::CommandID showMidiPanel = 0x100551;
constexpr juce::CommandID showPluginSnapshotPanel = 0x100552;
constexpr juce::CommandID showPluginPresetPanel = 0x100553;
constexpr juce::CommandID showNavigatorPanel = 0x100560;
constexpr juce::CommandID showCueListPanel = 0x100561;
constexpr juce::CommandID showGlobalSnapshotsPanel = 0x100562;
constexpr juce::CommandID showTransportPanel = 0x100564;
constexpr juce::CommandID showWorkspacePanel = 0x100565;
constexpr juce::CommandID duplicateSelectedPlugin = 0x100700;
constexpr juce::CommandID removeSelectedPlugin = 0x100701;
constexpr juce::CommandID startStopTransport = 0x100900;
constexpr juce::CommandID returnToZero = 0x100901;
constexpr juce::CommandID tempoTap = 0x100902;
constexpr juce::CommandID midiClockSync = 0x100903;
constexpr juce::CommandID viewChains = 0x101001;
constexpr juce::CommandID viewLiveCueList = 0x101002;
constexpr juce::CommandID viewPatchGrid = 0x101003;
constexpr juce::CommandID viewWire = 0x101004;
constexpr juce::CommandID addNewChain = 0x101100;
constexpr juce::CommandID addNewGlobalSnapshot = 0x101200;
constexpr juce::CommandID updateActiveGlobalSnapshot = 0x101201;
constexpr juce::CommandID fireNextCue = 0x101300;
constexpr juce::CommandID stopAllAudioCues = 0x101301;
constexpr juce::CommandID stepUp = 0x101302;
constexpr juce::CommandID stepDown = 0x101303;
constexpr juce::CommandID firePreviousCue = 0x101304;
constexpr juce::CommandID goToTop = 0x101305;
constexpr juce::CommandID quickAssign = 0x101400;
constexpr juce::CommandID zoomInWireView = 0x101500;
constexpr juce::CommandID zoomOutWireView = 0x101501;

// The plug-in window manager's commands.
constexpr juce::CommandID showHideSelectedPlugin = 0x100600;
constexpr juce::CommandID togglePluginWindows = 0x100660;
constexpr juce::CommandID sendAllToBack = 0x100661;
constexpr juce::CommandID sendAllToFront = 0x100662;
constexpr juce::CommandID updateActivePluginSnapshot = 0x100800;
constexpr juce::CommandID renameActivePluginSnapshot = 0x100801;
constexpr juce::CommandID createNewPluginSnapshot = 0x100802;
constexpr juce::CommandID selectNextChain = 0x100803;
constexpr juce::CommandID selectPreviousChain = 0x100804;
constexpr juce::CommandID selectNextPlugin = 0x100805;
constexpr juce::CommandID selectPreviousPlugin = 0x100806;
constexpr juce::CommandID toggleProcessing = 0x100807;
constexpr juce::CommandID toggleBypass = 0x100808;
constexpr juce::CommandID toggleAudioMute = 0x100809;
constexpr juce::CommandID toggleMidiMute = 0x10080A;
constexpr juce::CommandID toggleIsoMode = 0x10080B;
constexpr juce::CommandID addNewViewSet = 0x1001650;
// Ten consecutive ids, of which the first and the last have names. Number n is recallViewSet1 + (n
// - 1), so the fourth is 0x100651 + 3 = 0x100654, and id - recallViewSet1 gives an index from 0 to
// 9. No other command may take a number inside the block; 0x10065B to 0x10065F are unused before
// togglePluginWindows.
constexpr juce::CommandID recallViewSet1 = 0x100651; // .. recallViewSet10 = 0x10065A
constexpr juce::CommandID recallViewSet10 = 0x10065A;

// The workspace manager's commands.
constexpr juce::CommandID addNewWorkspace = 0x100570;
constexpr juce::CommandID updateActiveWorkspace = 0x100571;
// Counted like the view sets: the seventh is 0x100572 + 6 = 0x100578. The block starts right after
// updateActiveWorkspace, so it can grow only upwards, from 0x10057C.
constexpr juce::CommandID recallWorkspace1 = 0x100572; // .. recallWorkspace10 = 0x10057B
constexpr juce::CommandID recallWorkspace10 = 0x10057B;
} // namespace CommandIDs

/** Fills the short name, description, category and default keys of the
    main window's and the root component's commands; any other id is left
    as it is. */
void fillCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result);
