/*
 * Builds, owns and takes down the content of the main window, and turns its menus and commands
 * into calls on the engine, the project and the windows. The constructor hangs its objects on the
 * shared data module as listeners, hosts and callbacks; the destructor unhooks them in a fixed
 * order before they die. A plain menu item arrives in menuItemSelected, a command in perform,
 * which tries its own switch, then the dock panels, then the plug-in window manager and the
 * workspace manager. The pages are built once and exchanged in the centre by setViewMode. Project
 * data passes through writeProjectChild and readProjectChild, which hand a child tree to the
 * object that keeps that state.
 */
#include "ui/shell/UiComponent.h"
#include "base/AppData.h"
#include "base/ProgramSettings.h"
#include "base/PromptService.h"
#include "base/SafeFileWriter.h"
#include "control/ControllerManager.h"
#include "control/program/ProgramActionControl.h"
#include "cues/audio/AudioCueEngine.h"
#include "cues/list/CueList.h"
#include "cues/list/CueListManager.h"
#include "engine/AudioCore.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/ids/ProjectIds.h"
#include "engine/ids/SettingsKeys.h"
#include "engine/player/GraphProcessor.h"
#include "engine/processors/VrProcessorBaseMidiProperties.h"
#include "engine/hosting/KnownPluginsFile.h"
#include "library/plugins/PluginManager.h"
#include "library/plugins/PluginSlots.h"
#include "library/project/VrProject.h"
#include "library/snapshots/GlobalSnapshot.h"
#include "library/snapshots/GlobalSnapshotList.h"
#include "library/snapshots/SnapshotWorkspace.h"
#include "ui/control/ControllerWindow.h"
#include "ui/control/GlobalSnapshotsPanel.h"
#include "ui/cues/CueListWindowManager.h"
#include "look/ColourPalette.h"
#include "ui/options/AudioMidiOptionsWindow.h"
#include "ui/options/MeterUpdater.h"
#include "ui/options/ProgramOptionsWindow.h"
#include "ui/options/ProjectOptionsWindow.h"
#include "ui/options/ShortcutEditor.h"
#include "ui/pages/ChainViewComp.h"
#include "ui/pages/LiveCueList.h"
#include "ui/pages/PatchGridView.h"
#include "ui/pages/WireView.h"
#include "ui/plugins/PluginListTableListBox.h"
#include "ui/plugins/PluginMenuComponent.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/plugins/ViewSetBar.h"
#include "ui/shell/AboutBox.h"
#include "ui/shell/AppGlobals.h"
#include "ui/shell/ApplicationWindow.h"
#include "ui/commands/CommandIDs.h"
#include "ui/commands/CommandManager.h"
#include "ui/shell/workspaces/WorkspaceManager.h"
#include "ui/shell/docking/VRPanelManager.h"
#include "ui/shell/topbar/ViewBar.h"

namespace
{
// Used twice in resized(): as the height of the view bar and as the top edge of the panel area
// below it, so the two cannot overlap or leave a gap.
constexpr int viewBarHeight = 30;
const juce::String keyMappingsFileName { "KeyCommands.xml" };

// Goes to whatever logger the application has set as current; with none set the framework sends
// the text to the debug output.
void writeToLog (const juce::String& message)
{
    juce::Logger::writeToLog (message);
}
} // namespace

//==============================================================================
UiComponent::UiComponent (DataModule::Ptr module)
{
    // The order of construction matters throughout: later objects take raw pointers to earlier
    // ones, and both registering the commands and setting the size call back into this object,
    // which then uses members that must exist by that time.
    setName ("UiComponent");

    // The message thread's priority cannot be changed on Linux (the
    // framework drops thread priorities), so that step is left out.

    setApplicationCommandManagerToWatch (&CommandManager::get());

    // Comes before everything that reads the member, the chooser callback and the command methods
    // included. The parameter is empty after the move, so the code below goes through the member
    // or the "data" reference.
    dataModule = std::move (module);
    auto& data = *dataModule;
    // May be null, when there is no audio core. The uses below check for it, and the chains page
    // is then given a null chain manager.
    auto* core = data.getAudioCore();

    // The project's global snapshot list, known to the data module.
    globalSnapshotList = std::make_unique<GlobalSnapshotList> (dataModule.get(), this);
    // The data module gets a plain pointer while the ownership stays here, so the destructor sets
    // it back to null before the list is deleted. findFor also reaches this component through that
    // pointer.
    data.setGlobalSnapshotList (globalSnapshotList.get());
    data.addProcessorAddRemoveListener (globalSnapshotList.get());
    if (core != nullptr)
    {
        core->getChainManager().addListener (globalSnapshotList.get());
        // The dialog is a member of this component; the chain manager only refers to it until the
        // destructor takes it back.
        core->getChainManager().setSettingsEditor (&chainSettingsDialog);
    }
    data.getProject().setUiHost (this);

    cueListWindowManager = std::make_unique<CueListWindowManager> (data, data.getCueListManager());
    data.getCueListManager().addChangeListener (cueListWindowManager.get());

    // One view set has to exist before it can be recalled. The 0 in these calls is an index, while
    // ViewSetId is a separate number, here 1 for the set at index 0; recallViewSetById looks for
    // the latter.
    pluginWindowManager = std::make_unique<PluginWindowManager> (dataModule.get());
    pluginWindowManager->addNewViewSet (false);
    pluginWindowManager->recallViewSet (0);
    pluginWindowManager->getViewSet (0)->ViewSetId = 1;
    pluginWindowManager->addChangeListener (&data.getProject());
    data.addProcessorAddRemoveListener (pluginWindowManager.get());

    // Every choice of a plug-in goes through the chooser; by default it
    // takes 60 % of the main window's width and 70 % of its height.
    data.getPluginSlots().setPluginChooser ([this] (juce::Rectangle<int> area, juce::Point<int> size) {
        // One unusable dimension is enough to replace both. With a main window of 1600 by 1000 a
        // requested size of 0 by 500 becomes 960 by 700. The callback captures this component, so
        // the destructor has to take it out of the plug-in slots again.
        if (size.x <= 0 || size.y <= 0)
        {
            const auto* window = getTopLevelComponent();
            size = { juce::roundToInt (window->getWidth() * 0.6), juce::roundToInt (window->getHeight() * 0.7) };
        }
        return PluginMenuComponent::choose (dataModule->getPluginManager(), area, size);
    });

    // Built before the panel manager, which takes a pointer to it, and destroyed after it.
    workspaceManager = std::make_unique<WorkspaceManager> (this);

    panelManager = std::make_unique<VRPanelManager> (pluginWindowManager.get(), dataModule.get(), workspaceManager.get(),
                                                     cueListWindowManager.get());
    addAndMakeVisible (*panelManager);

    viewBar = std::make_unique<ViewBar> (data);
    addAndMakeVisible (*viewBar);

    // A change of the selected plug-in reaches the view bar and the project. refreshSelectionViews
    // depends on the project being registered here, since it takes it off the list for a moment
    // and puts it back.
    pluginWindowManager->pluginSelection.addChangeListener (viewBar.get());
    pluginWindowManager->pluginSelection.addChangeListener (&data.getProject());

    // Owned here although it is shown inside the panel manager, which keeps only the raw topBar
    // pointer. That pointer is cleared in the destructor before the bar is deleted.
    viewSetBar = std::make_unique<ViewSetBar> (*pluginWindowManager);
    viewSetBar->setSize (500, 30);
    panelManager->topBar = viewSetBar.get();
    panelManager->addAndMakeVisible (*viewSetBar);

    // The framework calls getAllCommands and then getCommandInfo for the commands found. Those use
    // the plug-in window manager, the workspace manager and the panels of the panel manager, so
    // this line must stay below the creation of all three.
    CommandManager::get().registerAllCommandsForTarget (this);

    // The pages are children of nothing yet; setViewMode puts one of them into the centre. They
    // stay alive while another is shown, so going back to a page does not rebuild it.
    chainsPage = std::make_unique<ChainViewComp> (dataModule.get(), core != nullptr ? &core->getChainManager() : nullptr,
                                                  pluginWindowManager.get());
    liveCueListPage = std::make_unique<LiveCueList> (cueListWindowManager.get(), &data.getCueListManager(),
                                                     dataModule.get());
    patchGridPage = std::make_unique<PatchGridView> (dataModule.get());
    wirePage = std::make_unique<WireView> (dataModule.get(), pluginWindowManager.get());

    programActions = std::make_unique<ProgramActionControl> (CommandManager::get(), pluginWindowManager.get(),
                                                             data.getControllerManager());

    // Tooltips are on when the setting has not been stored yet.
    setTooltipsEnabled (ProgramSettings::get().getBoolValue (SettingsKeys::EnableToolTips, true));

    // Takes 80 % of the screen area left free by task bars: 1920 by 1080 gives 1536 by 864.
    // Setting the size runs resized(), which uses the panel manager and the view bar without a
    // check, so both must exist by now. Without a primary display no size is set here.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        setSize (juce::roundToInt (display->userArea.getWidth() * 0.8),
                 juce::roundToInt (display->userArea.getHeight() * 0.8));

    // Needs the pages built above, as it hands one of them to the panel manager.
    setViewMode (chainsView);
}

// Takes the way round by the snapshot list because that list was given this component as its host.
// The result is null when the data module has no list, which is so once the destructor has cleared
// it, or when the host is of another class.
UiComponent* UiComponent::findFor (const DataModule& dataModule)
{
    auto* snapshots = dataModule.getGlobalSnapshotList();
    return snapshots != nullptr ? dynamic_cast<UiComponent*> (snapshots->getUiHost()) : nullptr;
}

// Works from the outside in: windows are closed, callbacks and listeners taken off, then the
// components go before the managers they point to. Whatever is added to the constructor as a raw
// pointer or listener needs its counterpart here, ahead of the reset of the object concerned.
UiComponent::~UiComponent()
{
    // There may be no active view set, so the pointer is checked.
    if (auto* active = pluginWindowManager->getActiveViewSet())
        active->hideAllWindows();
    cueListWindowManager->closeAllWindows();

    // This reference goes through the object held by dataModule and must not be used after that
    // pointer is cleared further down.
    auto& data = *dataModule;
    // The chooser set in the constructor captures this component; an empty function replaces it so
    // that no later choice of a plug-in calls into a deleted object.
    data.getPluginSlots().setPluginChooser ({});
    data.getProject().setUiHost (nullptr);
    // The listeners come off while both ends still exist: the broadcasters hold plain pointers,
    // and a change message after the resets below would reach deleted objects.
    data.getCueListManager().removeChangeListener (cueListWindowManager.get());
    pluginWindowManager->removeChangeListener (&data.getProject());
    pluginWindowManager->pluginSelection.removeChangeListener (&data.getProject());
    pluginWindowManager->pluginSelection.removeChangeListener (viewBar.get());
    data.removeProcessorAddRemoveListener (pluginWindowManager.get());

    controllerWindow.reset();
    // The centre shows one of the four pages. It is taken out first, so the panel manager does not
    // hold a page that the next lines delete.
    panelManager->setCentreComponent (nullptr);
    wirePage.reset();
    patchGridPage.reset();
    liveCueListPage.reset();
    chainsPage.reset();
    tooltips.setEnabled (false);
    // Cleared before the bar it points to is deleted, because the panel manager itself lives on
    // for a few lines more.
    panelManager->topBar = nullptr;
    viewSetBar.reset();
    viewBar.reset();
    // The dock panels (the workspace panel among them) listen to the
    // workspace manager: they go first.
    panelManager.reset();
    workspaceManager.reset();

    // The snapshot list goes before the data module, which only refers to it.
    if (auto* core = data.getAudioCore())
    {
        // The settings editor is a member of this component and would be left dangling in the
        // chain manager, which belongs to the audio core and not to this object.
        core->getChainManager().setSettingsEditor (nullptr);
        core->getChainManager().removeListener (globalSnapshotList.get());
    }
    // From here findFor returns null for this data module, so code that looks for the user
    // interface does not get one that is half taken down.
    data.setGlobalSnapshotList (nullptr);
    globalSnapshotList.reset();

    // The cue-list window manager listens to the data module's cue lists.
    cueListWindowManager.reset();
    // Gives up this component's hold on the data module. The removals above all needed it, so a
    // new unhooking step belongs before this line.
    dataModule = nullptr;
    pluginWindowManager.reset();
    programActions.reset();

    // The menu bar model registered itself with the command manager in the constructor, and the
    // command manager is reached through a global accessor, independent of this component's life.
    setApplicationCommandManagerToWatch (nullptr);
}

//==============================================================================
void UiComponent::paint (juce::Graphics& g)
{
    g.fillAll (colourWindowBackground);
}

// Runs on each change of size, the first one from within the constructor. At a height of 864 the
// view bar takes rows 0 to 29 and the panel manager the 834 rows below.
void UiComponent::resized()
{
    panelManager->setBounds (0, viewBarHeight, getWidth(), getHeight() - viewBarHeight);
    viewBar->setBounds (0, 0, getWidth(), viewBarHeight);
}

// Stores the mode, which getCommandInfo compares to tick the matching view command, and puts that
// page into the centre. The page shown before is not deleted; it stays owned here. A number that
// matches no page leaves the centre as it was.
void UiComponent::setViewMode (int mode)
{
    viewMode = mode;
    writeToLog ("View mode " + juce::String (mode));
    juce::Component* page = nullptr;
    switch (mode)
    {
        case chainsView: page = chainsPage.get(); break;
        case liveCueListView: page = liveCueListPage.get(); break;
        case patchGridView: page = patchGridPage.get(); break;
        case wireView: page = wirePage.get(); break;
        default: return;
    }
    panelManager->setCentreComponent (page);
}

void UiComponent::resetViewSets()
{
    pluginWindowManager->resetViewSets();
}

// Called at start and again after the program options dialog, so a changed setting takes effect
// without a restart.
void UiComponent::setTooltipsEnabled (bool on)
{
    tooltips.setEnabled (on);
}

// Decides which project to open at start: a path on the command line comes first, the recent
// project only when no path was given. Returns the file handed to the project, or an empty File
// when there was none. The return value does not tell whether loading succeeded, since the result
// of openProjectFile is not looked at.
juce::File UiComponent::openCommandLineProject (const juce::String& commandLine)
{
    // The whole command line counts as one path, so blanks inside it survive: "/gigs/My Show" in
    // quotes becomes the same path without them. Quotes are removed wherever they stand.
    const auto text = commandLine.removeCharacters ("\"").trim();
    auto& project = dataModule->getProject();

    juce::File file;
    // A text that begins with a minus sign is taken as an option, not as a path, and is then
    // treated like an empty command line: the recent project may still be opened.
    if (text.isNotEmpty() && ! text.startsWithChar ('-'))
    {
        // The framework reads "~" as the home folder; a relative path is
        // taken from the working folder (a later start hands over its path
        // made whole, see Velarion2Application::claimInstance).
        file = text.startsWithChar ('~') || text.startsWithChar ('/')
                   ? juce::File (text)
                   : juce::File::getCurrentWorkingDirectory().getChildFile (text);
        // Also true for a folder, which exists but not as a file; the message tells the two cases
        // apart. A wrong path ends here and does not fall back to the recent project.
        if (! file.existsAsFile())
        {
            writeToLog ("Project to open not found: " + file.getFullPathName());
            PromptService::get().showMessage (
                juce::MessageBoxIconType::WarningIcon, TRANS ("Can't load project"),
                (file.isDirectory() ? TRANS ("This is a folder, not a project file:")
                                    : TRANS ("There is no project file at")) + "\n" + file.getFullPathName());
            return {};
        }
    }
    else if (ProgramSettings::get().getBoolValue (SettingsKeys::OpenProjectOnStartup, false))
    {
        // Index 0 is the first entry of the list behind the "Recent Projects" menu. If that file
        // has gone, the check below returns without a message, unlike for a path the user typed.
        file = project.getRecentProjectFile (0);
    }

    if (file == juce::File() || ! file.existsAsFile())
        return {};

    // A FIFO or a device is refused by the project with its message,
    // before anything opens it.
    writeToLog ("Project to open: " + file.getFullPathName());
    // Called only for a path that exists and is no folder, and logged beforehand, so the log names
    // the project even if loading it goes wrong.
    project.openProjectFile (file);
    return file;
}

juce::File UiComponent::getKeyMappingsFile()
{
    return getAppDataFile (keyMappingsFileName);
}

namespace
{
// Shared by saveKeyMappings and saveSettingsFiles; neither the log nor the user is told here, that
// is left to the caller. The flag asks the framework for the differences from the default
// shortcuts only, so a default changed in the program still reaches users who never altered that
// shortcut.
juce::Result writeKeyMappings (const juce::File& file)
{
    const auto xml = CommandManager::get().getKeyMappings()->createXml (true);
    return xml != nullptr ? SafeFileWriter::writeXml (file, *xml)
                          : juce::Result::fail ("the key mappings could not be put into XML");
}
} // namespace

// Writes without asking whether anything differs from the defaults: a user who has just gone back
// to the defaults needs the old file replaced. A failure is logged and shown here, so perform can
// ignore the result.
bool UiComponent::saveKeyMappings()
{
    const auto file = getKeyMappingsFile();
    const auto written = writeKeyMappings (file);
    if (written.wasOk())
        return true;

    writeToLog ("Key mappings not saved to " + file.getFullPathName() + ": " + written.getErrorMessage());
    PromptService::get().showMessage (juce::MessageBoxIconType::WarningIcon, TRANS ("Keyboard shortcuts not saved"),
                                      TRANS ("The keyboard shortcuts could not be written to") + "\n"
                                          + file.getFullPathName() + "\n(" + written.getErrorMessage() + ").\n"
                                          + TRANS ("They stay in force until the program quits."));
    return false;
}

// Tries all the settings files and reports the failures together in one message. Returns true only
// when none of the writes failed.
bool UiComponent::saveSettingsFiles()
{
    // One row for each file: its name for the user, the place named in the log and the message,
    // and the outcome of the write.
    struct Written
    {
        juce::String what;
        juce::File file;
        juce::Result result;
    };
    // The key mappings are written when the shortcut editor closes; again
    // here only when they differ from the defaults (so an earlier failed
    // write is tried once more, and the defaults make no file).
    const auto mappings = CommandManager::get().getKeyMappings()->createXml (true);
    // The XML holds one child element for each difference from the defaults. No children means the
    // shortcuts are the default ones, and the table below then enters a success without writing.
    const bool ownMappings = mappings != nullptr && mappings->getNumChildElements() > 0;

    // The writes happen while this table is being filled, from top to bottom. A failed one only
    // leaves its result behind, so the files after it are still written.
    const Written files[] = {
        { TRANS ("The settings"), ProgramSettings::getFile(), savePropertiesFile (ProgramSettings::get()) },
        { TRANS ("The keyboard shortcuts"), getKeyMappingsFile(),
          ownMappings ? writeKeyMappings (getKeyMappingsFile()) : juce::Result::ok() },
        { TRANS ("The audio and MIDI device set-up"), DataModule::getDeviceSettingsFile(),
          dataModule->saveDeviceSettings() },
        { TRANS ("The list of known plug-ins"), dataModule->getPluginManager().getKnownPluginsFile() != nullptr
                                                    ? dataModule->getPluginManager().getKnownPluginsFile()->getFile()
                                                    : juce::File(),
          dataModule->getPluginManager().saveKnownPluginList() },
    };

    // Each failure gets its own line in the log, but the user sees a single dialog with all of
    // them, separated by blank lines.
    juce::StringArray failures;
    for (const auto& written : files)
        if (written.result.failed())
        {
            writeToLog (written.what + " not saved to " + written.file.getFullPathName() + ": "
                        + written.result.getErrorMessage());
            failures.add (written.what + " (" + written.file.getFullPathName() + "):\n"
                          + written.result.getErrorMessage());
        }

    if (failures.isEmpty())
        return true;

    PromptService::get().showMessage (juce::MessageBoxIconType::WarningIcon, TRANS ("Settings not saved"),
                                      TRANS ("These files could not be written, so the changes in them since they "
                                             "were last saved are lost:")
                                          + "\n\n" + failures.joinIntoString ("\n\n"));
    return false;
}

// Used after the audio and MIDI dialog, where the hardware behind the selected processor's views
// may have changed though the selection has not.
void UiComponent::refreshSelectionViews()
{
    // The views of the selected processor listen to the selection; the
    // project listens too, but the selection has not changed, so it is not
    // told (it would take the message for a change of the rig).  Sent at
    // once, so that the project is a listener again for the next one.
    auto& selection = pluginWindowManager->pluginSelection;
    auto& project = dataModule->getProject();
    // Has to run first, with the project still registered: the synchronous send below cancels a
    // message that is still waiting, and the project would then not hear of the real change.
    selection.dispatchPendingMessages(); // a real change still reaches the project
    selection.removeChangeListener (&project);
    selection.sendSynchronousChangeMessage();
    selection.addChangeListener (&project);
}

//==============================================================================
DockablePanelComponent* UiComponent::getPanelForCommand (juce::CommandID commandID) const
{
    // Both getCommandInfo, for the tick, and perform, for showing and hiding, ask here, so the two
    // cannot disagree. Null means that the command is not one of a panel. A new panel needs a case
    // here and its command in getAllCommands.
    auto& panels = *panelManager;
    switch (commandID)
    {
        case CommandIDs::showAudioRoutingPanel: return panels.audioRouting;
        case CommandIDs::showMidiPanel: return panels.midiRouting;
        case CommandIDs::showPluginSnapshotPanel: return panels.pluginSnapshots;
        case CommandIDs::showPluginPresetPanel: return panels.pluginPresets;
        case CommandIDs::showNavigatorPanel: return panels.navigator;
        case CommandIDs::showCueListPanel: return panels.cueLists;
        case CommandIDs::showGlobalSnapshotsPanel: return panels.globalSnapshots;
        case CommandIDs::showTransportPanel: return panels.transport;
        case CommandIDs::showWorkspacePanel: return panels.workspaces;
        default: return nullptr;
    }
}

//==============================================================================
juce::StringArray UiComponent::getMenuBarNames()
{
    // The position of a name is the index that getMenuForIndex and menuItemSelected receive, so
    // "Options" is 4 and "Help" is 5. Moving or inserting a name means renumbering the cases in
    // both.
    return { "Project", "Plugins", "Controllers", "View", "Options", "Help" };
}

// Builds the menu afresh on each request, so the recent projects and the selection are current.
// Command items carry out their command through the command manager, while items with a plain id
// are handled in menuItemSelected.
juce::PopupMenu UiComponent::getMenuForIndex (int topLevelMenuIndex, const juce::String&)
{
    auto* commands = &CommandManager::get();
    juce::PopupMenu menu;

    switch (topLevelMenuIndex)
    {
        case 0:
        {
            menu.addCommandItem (commands, CommandIDs::newProject);
            menu.addSeparator();
            menu.addCommandItem (commands, CommandIDs::openProject);
            menu.addCommandItem (commands, CommandIDs::closeProject);

            juce::PopupMenu recent;
            const auto names = dataModule->getProject().getRecentProjectNames();
            // The id carries the position in the list: the third name gets firstRecentProjectItem
            // + 2, and menuItemSelected subtracts the base again to get 2. It ignores ids above
            // lastRecentProjectItem, so the list must fit into that range.
            for (int i = 0; i < names.size(); ++i)
                recent.addItem (firstRecentProjectItem + i, names[i], true, false);
            menu.addSubMenu ("Recent Projects", recent, true, nullptr, false);

            menu.addSeparator();
            menu.addCommandItem (commands, CommandIDs::saveProject);
            menu.addCommandItem (commands, CommandIDs::saveProjectAs);
            menu.addCommandItem (commands, CommandIDs::saveAsTemplate);
            menu.addCommandItem (commands, CommandIDs::renameProject);
            menu.addSeparator();
            menu.addCommandItem (commands, CommandIDs::projectOptions);
            menu.addCommandItem (commands, CommandIDs::exitApplication);
            break;
        }
        case 1:
        {
            menu.addItem (addPluginItem, "Add Plugin");
            auto* plugin = pluginWindowManager->getSelectedPlugin();
            // "Before" and "after" are offered only for a selected plug-in that stands outside a
            // chain; with nothing selected there is no place to refer to.
            if (plugin != nullptr && ! plugin->isInsideChain())
            {
                menu.addItem (addPluginBeforeItem, "Add Plugin Before Selected");
                menu.addItem (addPluginAfterItem, "Add Plugin After Selected");
            }
            menu.addCommandItem (commands, CommandIDs::duplicateSelectedPlugin);
            menu.addCommandItem (commands, CommandIDs::removeSelectedPlugin);
            break;
        }
        case 2:
            menu.addCommandItem (commands, CommandIDs::hardwareControllersSetup);
            menu.addCommandItem (commands, CommandIDs::mapControllers);
            break;
        case 3:
        {
            juce::PopupMenu editors;
            editors.addCommandItem (commands, CommandIDs::showAudioRoutingPanel);
            editors.addCommandItem (commands, CommandIDs::showMidiPanel);
            editors.addCommandItem (commands, CommandIDs::showPluginSnapshotPanel);
            editors.addCommandItem (commands, CommandIDs::showPluginPresetPanel);
            menu.addSubMenu ("Plugin Editors", editors, true, nullptr, false);
            menu.addCommandItem (commands, CommandIDs::showNavigatorPanel);
            menu.addCommandItem (commands, CommandIDs::showGlobalSnapshotsPanel);
            menu.addCommandItem (commands, CommandIDs::showCueListPanel);
            menu.addCommandItem (commands, CommandIDs::showTransportPanel);
            menu.addCommandItem (commands, CommandIDs::showWorkspacePanel);
            menu.addSeparator();
            menu.addCommandItem (commands, CommandIDs::viewChains);
            menu.addCommandItem (commands, CommandIDs::viewPatchGrid);
            menu.addCommandItem (commands, CommandIDs::viewWire);
            menu.addCommandItem (commands, CommandIDs::viewLiveCueList);
            menu.addSeparator();
            menu.addCommandItem (commands, CommandIDs::fullScreen);
            break;
        }
        case 4:
            menu.addCommandItem (commands, CommandIDs::audioMidiOptions);
            menu.addCommandItem (commands, CommandIDs::pluginManager);
            menu.addCommandItem (commands, CommandIDs::programOptions);
            menu.addCommandItem (commands, CommandIDs::projectOptions);
            menu.addCommandItem (commands, CommandIDs::keyboardShortcuts);
            break;
        case 5:
            menu.addItem (aboutItem, "About Velarion");
            break;
        default:
            break;
    }
    return menu;
}

// The menu index is checked together with the id, so a plain id only has to be unique within its
// own menu. An id that fits no branch does nothing.
void UiComponent::menuItemSelected (int menuItemID, int topLevelMenuIndex)
{
    if (topLevelMenuIndex == 0 && menuItemID >= firstRecentProjectItem && menuItemID <= lastRecentProjectItem)
    {
        dataModule->getProject().openRecentProject (menuItemID - firstRecentProjectItem);
        return;
    }
    if (topLevelMenuIndex == 1)
    {
        addPluginFromMenu (menuItemID);
        return;
    }
    if (topLevelMenuIndex == 5 && menuItemID == aboutItem)
    {
        juce::DialogWindow::LaunchOptions options;
        // The dialog is launched without waiting, so this method returns while it is still open.
        // It therefore owns the content and deletes it on closing; a local object would be gone
        // too early.
        options.content.setOwned (new AboutBox());
        options.dialogTitle = "About";
        options.componentToCentreAround = this;
        options.escapeKeyTriggersCloseButton = true;
        options.resizable = true;
        options.useNativeTitleBar = true;
        options.launchAsync();
    }
}

// Handles the three plain items of the "Plugins" menu. The first adds to the graph; the other two
// also place the new plug-in next to the selected one.
void UiComponent::addPluginFromMenu (int itemId)
{
    // The chooser points at the "Plugins" menu title of the main window.
    juce::Rectangle<int> anchor (119, 11, 13, 20);
    // The rectangle is given in the parent's coordinates and the chooser wants a place on the
    // screen. Without a parent the numbers are used as they are.
    if (auto* parent = getParentComponent())
        anchor = parent->localAreaToGlobal (anchor);

    if (itemId == addPluginItem)
    {
        // Null means that nothing was chosen, and then nothing is added. The flag and the null
        // chain together ask for a plug-in in the graph itself.
        if (const auto chosen = dataModule->getPluginSlots().choosePlugin (anchor))
            dataModule->getPluginSlots().addPlugin (*chosen, true, nullptr);
        return;
    }
    // The ids of the menu's command items would end here without effect, as those act through the
    // command manager.
    if (itemId != addPluginBeforeItem && itemId != addPluginAfterItem)
        return;

    // Asked for again because the menu and this call are separate moments. It is checked before
    // the chooser opens, so that the user is not made to choose a plug-in that has no place to go.
    auto* selected = pluginWindowManager->getSelectedPlugin();
    if (selected == nullptr)
        return;
    const auto chosen = dataModule->getPluginSlots().choosePlugin (anchor);
    if (chosen == nullptr)
        return;
    // Into the selected plug-in's chain when it has one (as the data
    // module's chooseAndAddPlugin does), else into the graph.
    auto* chain = selected->isInsideChain() ? selected->getOwnerChain() : nullptr;
    // The flag and the chain pointer must agree: true with a null chain for the graph, false with
    // the chain when there is one. In the second case the plug-in is also entered into the chain
    // on the next lines.
    auto* added = dataModule->getPluginSlots().addPlugin (*chosen, chain == nullptr, chain);
    if (added != nullptr && chain != nullptr)
        chain->addPlugin (added, -1);
    // The place beside the selected plug-in is settled last, once the new one has gone into the
    // graph or the chain.
    if (itemId == addPluginAfterItem)
        dataModule->getPluginSlots().insertPluginAfter (selected, added);
    else
        dataModule->getPluginSlots().insertPluginBefore (selected, added);
}

//==============================================================================
juce::ApplicationCommandTarget* UiComponent::getNextCommandTarget()
{
    // The framework's default target would lead back here (the main window
    // hands its commands to this component): the application object ends
    // the chain, so its own commands, quit above all, are found.
    return juce::JUCEApplication::getInstance();
}

// The framework reads this list both when it registers the commands and when it looks for a
// target: a command that is not listed passes on to the next target, the application object, even
// if perform has a case for it. The two managers add their own ids at the end.
void UiComponent::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    using namespace CommandIDs;
    commands.addArray ({ pluginManager, audioMidiOptions, programOptions, projectOptions, keyboardShortcuts,
                         showAudioRoutingPanel, showMidiPanel, showPluginSnapshotPanel, showPluginPresetPanel,
                         showNavigatorPanel, showCueListPanel, showGlobalSnapshotsPanel, showTransportPanel,
                         showWorkspacePanel, duplicateSelectedPlugin, removeSelectedPlugin, tempoTap, midiClockSync,
                         returnToZero, startStopTransport, viewChains, viewLiveCueList, viewPatchGrid, viewWire,
                         zoomInWireView, zoomOutWireView, addNewChain, addNewGlobalSnapshot,
                         updateActiveGlobalSnapshot, fullScreen, midiPanic, hardwareControllersSetup, mapControllers,
                         quickAssign, stopAllAudioCues, fireNextCue, firePreviousCue, stepUp, stepDown, goToTop });
    pluginWindowManager->getAllCommands (commands);
    workspaceManager->getAllCommands (commands);
}

// Fills in the fixed part first and then sets the ticks on top, as the flags written by the first
// step would otherwise replace them. It is also called during construction, so it may use only
// what exists by then.
void UiComponent::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    fillCommandInfo (commandID, result);

    auto* core = dataModule->getAudioCore();
    switch (commandID)
    {
        case CommandIDs::fullScreen:
        {
            // The cast gives null while this component is not inside the main window, as during
            // construction; the command is then simply unticked.
            auto* window = dynamic_cast<ApplicationWindow*> (getTopLevelComponent());
            // Linux full screen is the window's kiosk mode.
            result.setTicked (window != nullptr && window->isKioskMode());
            break;
        }
        case CommandIDs::startStopTransport:
            result.setTicked (core != nullptr && core->getGraphProcessor().isPlaying());
            break;
        case CommandIDs::midiClockSync:
            result.setTicked (core != nullptr && core->getGraphProcessor().isMidiClockSyncOn());
            break;
        case CommandIDs::viewChains:
        case CommandIDs::viewLiveCueList:
        case CommandIDs::viewPatchGrid:
        case CommandIDs::viewWire:
            // The four view commands and the four view modes must be numbered without gaps and in
            // the same order. The command one above viewChains then stands for the mode one above
            // chainsView. perform does the same sum to get from command to mode.
            result.setTicked (viewMode == commandID - CommandIDs::viewChains + chainsView);
            break;
        case CommandIDs::quickAssign:
        {
            auto* controllers = dataModule->getControllerManager();
            result.setTicked (controllers != nullptr && controllers->isQuickAssignOn());
            break;
        }
        default:
            // The panel commands have no case of their own: what is left over is ticked if it
            // belongs to a panel that is visible.
            if (auto* panel = getPanelForCommand (commandID))
                result.setTicked (panel->isVisible());
            break;
    }

    // Both managers are asked for each command, whatever the switch did, and describe the ones
    // they supplied in getAllCommands.
    pluginWindowManager->getCommandInfo (commandID, result);
    workspaceManager->getCommandInfo (commandID, result);
}

// Returns when the dialog has closed. The callers depend on this: they pass content that lives on
// their stack and read the changed settings straight afterwards.
int UiComponent::runBlockingDialog (const juce::String& title, juce::Component& content)
{
    // The options windows, the shortcut editor and the plug-in manager lay
    // themselves out at any size: a longer text or list needs only a larger
    // window.
    content.getProperties().set (PromptService::resizableDialogProperty, true);
    return PromptService::get().showDialog (title, content);
}

// True means that the command has been dealt with, which includes the cases where there was
// nothing to act on, such as no audio core, no armed cue list or no selected plug-in. Only a
// command that nobody here knows gives false.
bool UiComponent::perform (const InvocationInfo& info)
{
    auto& data = *dataModule;
    auto* core = data.getAudioCore();
    // Null when no cue list is armed; the cue commands below then do nothing.
    auto* armedList = data.getCueListManager().getArmedList();

    switch (info.commandID)
    {
        case CommandIDs::midiPanic:
            // Only raises an atomic flag in each loaded plug-in; no MIDI is sent from here. Empty
            // entries in the list are skipped.
            for (auto* plugin : data.getPluginManager().getLoadedPlugins())
                if (plugin != nullptr)
                    plugin->getMidiProperties().allNotesOffPending.store (true);
            return true;
        case CommandIDs::fullScreen:
            performFullScreenToggle();
            return true;
        case CommandIDs::pluginManager:
        {
            PluginListTableListBox table (data.getPluginManager());
            runBlockingDialog ("Plugin Manager", table);
            return true;
        }
        case CommandIDs::hardwareControllersSetup:
            showControllerWindow (false);
            return true;
        case CommandIDs::mapControllers:
            showControllerWindow (true);
            return true;
        case CommandIDs::audioMidiOptions:
        {
            AudioMidiOptionsWindow options (core, core != nullptr ? &core->getMidiHandler() : nullptr, &data);
            runBlockingDialog ("Audio & Midi Options", options);
            // The dialog may have changed devices and channels, so the views of the selected
            // processor and the channel names in the patch grid are brought up to date, whether or
            // not it did.
            refreshSelectionViews();
            patchGridPage->refreshHardwareChannelNames();
            return true;
        }
        case CommandIDs::programOptions:
        {
            ProgramOptionsWindow options (data);
            runBlockingDialog ("Program Options", options);
            // Reads the setting back, since the dialog may have changed it.
            setTooltipsEnabled (ProgramSettings::get().getBoolValue (SettingsKeys::EnableToolTips, true));
            return true;
        }
        case CommandIDs::projectOptions:
        {
            ProjectOptionsWindow options (data.getProject(), data);
            runBlockingDialog ("Project Options", options);
            return true;
        }
        case CommandIDs::keyboardShortcuts:
        {
            ShortcutEditor editor;
            runBlockingDialog ("Edit Keyboard Shortcuts", editor);
            // Saved as soon as the editor closes and not only at exit, so the changes survive a
            // crash later in the session.
            saveKeyMappings();
            return true;
        }
        case CommandIDs::duplicateSelectedPlugin:
            if (auto* plugin = pluginWindowManager->getSelectedPlugin())
                data.getPluginSlots().duplicatePluginInPlace (plugin);
            return true;
        case CommandIDs::removeSelectedPlugin:
            if (auto* plugin = pluginWindowManager->getSelectedPlugin())
                data.getPluginSlots().removePlugin (plugin, true);
            return true;
        case CommandIDs::startStopTransport:
            if (core != nullptr)
            {
                auto& player = core->getGraphProcessor();
                // One command for both directions: the player's own state decides, so starts and
                // stops made elsewhere are taken into account.
                if (player.isPlaying())
                    player.stop();
                else
                    player.play();
            }
            return true;
        case CommandIDs::returnToZero:
            if (core != nullptr)
                core->getGraphProcessor().resetPosition();
            return true;
        case CommandIDs::tempoTap:
            if (core != nullptr)
                core->getGraphProcessor().tapTempo();
            return true;
        case CommandIDs::midiClockSync:
            if (core != nullptr)
                core->getGraphProcessor().setMidiClockSync (! core->getGraphProcessor().isMidiClockSyncOn());
            return true;
        case CommandIDs::viewChains:
        case CommandIDs::viewLiveCueList:
        case CommandIDs::viewPatchGrid:
        case CommandIDs::viewWire:
            // The reverse of the sum in getCommandInfo, resting on the same numbering of commands
            // and modes.
            setViewMode (info.commandID - CommandIDs::viewChains + chainsView);
            return true;
        case CommandIDs::addNewChain:
            if (core != nullptr)
                core->getChainManager().userAddNewChain();
            return true;
        case CommandIDs::addNewGlobalSnapshot:
            globalSnapshotList->addNewSnapshot ({});
            return true;
        case CommandIDs::updateActiveGlobalSnapshot:
            // Overwrites the active snapshot with the current state; with none active no new one
            // is made.
            if (auto* active = globalSnapshotList->getActiveSnapshot())
                active->captureCurrentState();
            return true;
        case CommandIDs::fireNextCue:
            if (armedList != nullptr)
                armedList->fireNextCue();
            return true;
        case CommandIDs::stopAllAudioCues:
            if (auto* engine = data.getAudioCueEngine())
                engine->stopAllPlayers();
            return true;
        case CommandIDs::stepUp:
            if (armedList != nullptr)
                armedList->stepUp();
            return true;
        case CommandIDs::stepDown:
            if (armedList != nullptr)
                armedList->stepDown();
            return true;
        case CommandIDs::firePreviousCue:
            if (armedList != nullptr)
                armedList->firePreviousCue();
            return true;
        case CommandIDs::goToTop:
            data.getCueListManager().goToTop (armedList);
            return true;
        case CommandIDs::quickAssign:
            if (auto* controllers = data.getControllerManager())
                controllers->toggleQuickAssign();
            return true;
        case CommandIDs::zoomInWireView:
            // The wire page exists even when another page is in the centre, so zooming needs no
            // check of the view mode.
            wirePage->getGraphView().zoomIn();
            return true;
        case CommandIDs::zoomOutWireView:
            wirePage->getGraphView().zoomOut();
            return true;
        default:
            break;
    }

    // Comes after the switch, so a case above would take precedence over a panel with the same
    // command.
    if (auto* panel = getPanelForCommand (info.commandID))
    {
        panel->toggleVisible();
        return true;
    }

    // The plug-in window manager goes first and the workspace manager gets only what it declined.
    // The answer of the latter is the answer of the whole component.
    if (pluginWindowManager->perform (info))
        return true;
    return workspaceManager->perform (info);
}

// Makes the window on first use and then keeps it, so its place and content last from one showing
// to the next. It goes early in the destructor, while the data module it was given is still held.
ControllerWindow& UiComponent::getControllerWindow()
{
    if (controllerWindow == nullptr)
        controllerWindow = std::make_unique<ControllerWindow> (dataModule->getControllerManager(), dataModule.get());
    return *controllerWindow;
}

void UiComponent::showControllerWindow (bool mapMode)
{
    // Set-up and mapping share this one window, so either command switches the mode of a window
    // that is already open. Outside map mode a window at x = 0 counts as not placed yet and is
    // centred; one the user has moved to x = 300 stays there.
    auto& window = getControllerWindow();
    window.getEditor().setMapMode (mapMode);
    // Placed before it is shown: its native window is made where it is to
    // stay, not first at the screen's left edge and moved after (a jump on
    // the screen, and a window a tool or test finds where it is no longer).
    if (! mapMode && window.getX() == 0)
        window.centreAroundComponent (this, window.getWidth(), window.getHeight());
    window.setVisible (true);
    window.toFront (true);
}

void UiComponent::performFullScreenToggle()
{
    // Clears the other windows away, switches the main window and then brings them back from saved
    // state. The save and restore steps form pairs around the switch and must keep their order.
    auto* window = dynamic_cast<ApplicationWindow*> (getTopLevelComponent());
    if (window == nullptr)
        return;

    pluginWindowManager->hideActiveWindows();

    juce::ValueTree cueLists ("clists");
    // Saved before closing, because the closed windows can no longer tell where they were. The
    // tree lives only for this call and is read back in the last line.
    cueListWindowManager->saveState (cueLists);
    cueListWindowManager->closeAllWindows();

    juce::ValueTree panels ("panels");
    // Read before the switch, as the window's state is the opposite afterwards, and used three
    // times: to prepare the panels, to choose the new mode and to restore the layout.
    const bool leaving = window->isKioskMode();
    if (leaving)
    {
        // The layout is saved before the loop below changes it. On the way into full screen the
        // panels are left alone, so nothing is saved or restored then.
        panelManager->saveLayout (panels);
        for (auto* panel : panelManager->panels)
        {
            // A panel in icon view is hidden, and its dock area closes the gap if it was docked.
            // Other floating panels are attached to the left area for the time of the switch.
            // restoreLayout then puts both kinds back.
            if (panel->iconView)
            {
                panel->setVisible (false);
                if (panel->docked)
                    panel->relayoutDockArea();
            }
            else if (! panel->docked)
            {
                panelManager->leftArea.attachPanel (panel);
            }
        }
    }

    window->setFullScreenMode (! leaving);

    if (leaving)
        panelManager->restoreLayout (panels);

    pluginWindowManager->showActiveWindows();
    cueListWindowManager->restoreState (cueLists);
}

//==============================================================================
void UiComponent::showProgress (const juce::String& statusText)
{
    // One progress window is kept as a member and used again; hideProgress only makes it
    // invisible.
    progressWindow.showOver (*this, statusText);
}

void UiComponent::hideProgress()
{
    progressWindow.setVisible (false);
}

void UiComponent::setInterfaceEnabled (bool enabled)
{
    // Disabling a component also blocks the children inside it, so this one call covers the view
    // bar, the panels and the centre page. Separate windows are not children and are not affected.
    setEnabled (enabled);
}

void UiComponent::deselectAllProcessors()
{
    pluginWindowManager->pluginSelection.deselectAll();
}

void UiComponent::stopMeterUpdates()
{
    // The updater may not exist, and the call then has no effect; the same holds for starting it.
    if (meterUpdater != nullptr)
        meterUpdater->setUpdating (false);
}

void UiComponent::startMeterUpdates()
{
    if (meterUpdater != nullptr)
        meterUpdater->setUpdating (true);
}

// Fills the given tree in place, choosing the source by its type. False means that the type is not
// one of the user interface's. A new type needs a branch here and one in readProjectChild, or it
// would be saved and not read back.
bool UiComponent::writeProjectChild (juce::ValueTree& child)
{
    if (child.hasType (ProjectIds::WindowManager))
    {
        pluginWindowManager->saveViewSets (child);
        return true;
    }
    if (child.hasType (ProjectIds::Workspaces))
    {
        workspaceManager->saveWorkspaces (child);
        return true;
    }
    if (child.hasType (ProjectIds::uiComp))
    {
        // If the snapshots panel or its tree is not there, the child stays as it came and the
        // result is still true, as the type itself is known.
        saveGlobalSnapshotFolders (getGlobalSnapshotsContent(), child);
        return true;
    }
    if (child.hasType (ProjectIds::WireView))
    {
        wirePage->getGraphView().saveNodePositions (child);
        return true;
    }
    return false;
}

// The counterpart of writeProjectChild, with the same types. True says that the type was
// recognised, not that the tree held anything useful.
bool UiComponent::readProjectChild (const juce::Identifier& type, const juce::ValueTree& child)
{
    if (type == ProjectIds::WindowManager)
    {
        pluginWindowManager->loadViewSets (child);
        return true;
    }
    if (type == ProjectIds::Workspaces)
    {
        workspaceManager->loadWorkspaces (child); // a project without workspaces keeps the current ones
        return true;
    }
    if (type == ProjectIds::uiComp)
    {
        restoreGlobalSnapshotFolders (getGlobalSnapshotsContent(), child);
        return true;
    }
    if (type == ProjectIds::WireView)
    {
        wirePage->getGraphView().restoreNodePositions (child);
        return true;
    }
    return false;
}

// Null while there is no snapshots panel; the folder functions below accept that.
juce::Component* UiComponent::getGlobalSnapshotsContent() const
{
    return panelManager->globalSnapshots != nullptr ? panelManager->globalSnapshots->getContent() : nullptr;
}

//==============================================================================
std::unique_ptr<SnapshotWorkspace> UiComponent::createWorkspace()
{
    return std::make_unique<Workspace> (this);
}

void UiComponent::recallViewSetById (int viewSetId)
{
    // Takes the ViewSetId, not the position in the list: the set made in the constructor is found
    // by 1, though its index is 0.
    pluginWindowManager->recallViewSetById (viewSetId);
}

void UiComponent::recallWorkspaceById (int workspaceId)
{
    workspaceManager->recallWorkspaceById (workspaceId);
}

//==============================================================================
namespace
{
// Finds the top folder of the snapshot tree by two casts, so the callers need not know the panel's
// class. A null or different content, or a tree without a folder at its root, gives null.
FolderItem* globalSnapshotRootFolder (juce::Component* panelContent)
{
    auto* panel = dynamic_cast<GlobalSnapshotsPanel*> (panelContent);
    if (panel == nullptr)
        return nullptr;
    return dynamic_cast<FolderItem*> (panel->getSnapshotTree().getRootItem());
}
} // namespace

// Writes nothing when there is no root folder, and the tree passed in stays unchanged.
void saveGlobalSnapshotFolders (juce::Component* panelContent, juce::ValueTree& out)
{
    if (auto* root = globalSnapshotRootFolder (panelContent))
        root->saveToValueTree (out);
}

// Needs the panel's tree to have its root already, as the folders are restored into it; without
// one the saved folders are passed over.
void restoreGlobalSnapshotFolders (juce::Component* panelContent, const juce::ValueTree& in)
{
    if (auto* root = globalSnapshotRootFolder (panelContent))
        root->restoreFromValueTree (in, root);
}
