/*
 * Checks the program's root component as a whole: the pages, panels and bars it starts with, its
 * view modes and view sets, tooltips, what it adds to a saved project, and the settings files it
 * writes. The fixture builds the data module, window and component anew for each test. Most tests
 * invoke a command or call the component, then compare its state with the ticks that
 * getCommandInfo reports. Dialogs take answers queued in prompts, so a reply is always queued
 * before the command that asks. Changes sent as messages need the message loop to run before they
 * are checked.
 */
#include "library/project/VrProject.h"
#include "library/snapshots/GlobalSnapshot.h"
#include "library/snapshots/GlobalSnapshotList.h"
#include "ui/control/GlobalSnapshotsPanel.h"
#include "ui/options/ShortcutEditor.h"
#include "ui/pages/ChainViewComp.h"
#include "ui/pages/LiveCueList.h"
#include "ui/pages/PatchGridView.h"
#include "ui/pages/WireView.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/plugins/ViewSetBar.h"
#include "ui/commands/CommandIDs.h"
#include "ui/shell/docking/VRPanelManager.h"
#include "ui/shell/topbar/ViewBar.h"
#include "UiComponentRig.h"
#include "engine/hosting/KnownPluginsFile.h"
#include "support/FileSizeLimit.h"
#include <cerrno>
#include <cstring>

namespace
{
class UiComponentTest : public UiComponentTestBase
{
};

// The setting has to be seeded through this hook: SetUp calls it before it builds the component,
// while a value set in a test's body would come after construction.
class UiComponentWithoutTooltips : public UiComponentTestBase
{
protected:
    void seedSettings() override { ProgramSettings::get().setValue (SettingsKeys::EnableToolTips, false); }
};

} // namespace

TEST_F (UiComponentTest, StartsOnTheChainsPageWithOneViewSetOfIdOneAndItsPanels)
{
    auto& panels = ui->getPanelManager();
    EXPECT_EQ (ui->getViewMode(), chainsView);
    EXPECT_EQ (panels.getCentreComponent(), &ui->getChainsPage());
    EXPECT_EQ (ui->getChainsPage().getParentComponent(), &panels);
    // A page that is not showing exists already but has no parent; only the current one sits in
    // the panel manager.
    EXPECT_EQ (ui->getLiveCueListPage().getParentComponent(), nullptr);

    auto& windows = ui->getPluginWindowManager();
    ASSERT_EQ (windows.getNumViewSets(), 1);
    EXPECT_EQ (windows.getActiveViewSet(), windows.getViewSet (0));
    EXPECT_EQ (windows.getViewSet (0)->ViewSetId, 1);
    EXPECT_EQ (windows.getViewSet (0)->name, "View Set 1");

    // The model knows the interface through the snapshot list and the project.
    ASSERT_NE (dataModule->getGlobalSnapshotList(), nullptr);
    EXPECT_EQ (dataModule->getGlobalSnapshotList()->getUiHost(), ui);

    // Bars: the view bar on top, the view-set bar as the panel manager's top bar.
    EXPECT_EQ (ui->getViewBar().getParentComponent(), ui);
    EXPECT_EQ (ui->getViewSetBar().getParentComponent(), &panels);
    EXPECT_EQ (panels.topBar, static_cast<juce::Component*> (&ui->getViewSetBar()));
    EXPECT_EQ (ui->getViewSetBar().getHeight(), 30);
    // The view bar keeps its 30 pixels on top and the panel manager takes the rest: 600 - 30 =
    // 570.
    ui->setBounds (0, 0, 900, 600);
    EXPECT_EQ (ui->getViewBar().getBounds(), juce::Rectangle<int> (0, 0, 900, 30));
    EXPECT_EQ (panels.getBounds(), juce::Rectangle<int> (0, 30, 900, 570));

    // Nine panels: four on the left, five on the right, some rolled up,
    // every one visible and its toggle command ticked.
    const std::vector<std::tuple<juce::CommandID, int, juce::String, bool, bool>> expected {
        { CommandIDs::showAudioRoutingPanel, audioRoutingPanel, "Audio", true, false },
        { CommandIDs::showMidiPanel, midiRoutingPanel, "MIDI", true, true },
        { CommandIDs::showPluginSnapshotPanel, pluginSnapshotsPanel, "Plugin Snapshots", true, false },
        { CommandIDs::showPluginPresetPanel, pluginPresetsPanel, "Plugin Presets", true, true },
        { CommandIDs::showNavigatorPanel, navigatorPanel, "Navigator", false, false },
        { CommandIDs::showCueListPanel, cueListsPanel, "Cue Lists", false, false },
        { CommandIDs::showGlobalSnapshotsPanel, globalSnapshotsPanel, "Global Snapshots", false, false },
        { CommandIDs::showTransportPanel, transportPanel, "Transport & Tempo", false, true },
        { CommandIDs::showWorkspacePanel, workspacesPanel, "Workspaces", false, true },
    };
    ASSERT_EQ (panels.panels.size(), 9);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        // The same index is used for the expected row and for the panel manager's own list, so the
        // table also fixes the order in which the panels are kept. A new panel needs its row at
        // the matching place.
        const auto& [command, id, title, left, rolledUp] = expected[i];
        auto* panel = ui->getPanelForCommand (command);
        ASSERT_NE (panel, nullptr) << title;
        EXPECT_EQ (panel, panels.panels[(int) i]) << title;
        EXPECT_EQ (panel->panelId, id);
        EXPECT_EQ (panel->title, title);
        EXPECT_EQ (panel->dockArea, left ? &panels.leftArea : &panels.rightArea) << title;
        EXPECT_EQ (panel->rolledUp, rolledUp) << title;
        EXPECT_TRUE (panel->isVisible()) << title;
        EXPECT_TRUE (infoOf (command).flags & juce::ApplicationCommandInfo::isTicked) << title;
    }
}

TEST_F (UiComponentTest, SizeIsEightyPercentOfTheDisplaysUserArea)
{
    // The window lays its content out; a fresh component shows the size it
    // gives itself.
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    // This component is never put in a window, so its size is still the one from its constructor.
    // On a user area of 1920 by 1040 that is 1536 by 832.
    UiComponent second (dataModule);
    EXPECT_EQ (second.getWidth(), juce::roundToInt (area.getWidth() * 0.8));
    EXPECT_EQ (second.getHeight(), juce::roundToInt (area.getHeight() * 0.8));
}

TEST_F (UiComponentTest, ViewModesShowTheirPageAndTickTheirCommandOnly)
{
    struct Case
    {
        int mode;
        juce::Component* page;
    };
    auto* chains = static_cast<juce::Component*> (&ui->getChainsPage());
    // The chains page comes last on purpose: the loop over invalid modes further down expects it
    // to be the page still showing.
    const std::vector<Case> cases { { patchGridView, &ui->getPatchGridPage() },
                                    { wireView, &ui->getWirePage() },
                                    { liveCueListView, &ui->getLiveCueListPage() },
                                    { chainsView, chains } };
    // Ordered by mode number, since the loops look a command up as viewCommands[mode - 1]. Mode 1
    // is the chains page, 2 the live cue list, 3 the patch grid and 4 the wire view.
    const juce::CommandID viewCommands[] = { CommandIDs::viewChains, CommandIDs::viewLiveCueList,
                                             CommandIDs::viewPatchGrid, CommandIDs::viewWire };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (invoke (viewCommands[c.mode - 1]));
        EXPECT_EQ (ui->getViewMode(), c.mode);
        EXPECT_EQ (ui->getPanelManager().getCentreComponent(), c.page);
        // All four commands are looked at for each mode, so a tick left on the previous page's
        // command fails as well as a missing one.
        for (int m = 1; m <= 4; ++m)
            EXPECT_EQ ((infoOf (viewCommands[m - 1]).flags & juce::ApplicationCommandInfo::isTicked) != 0, m == c.mode)
                << "mode " << c.mode << ", command of mode " << m;
    }

    // Outside 1 to 4: stored, the page stays, nothing ticked.
    for (int mode : { 0, 5 })
    {
        ui->setViewMode (mode);
        EXPECT_EQ (ui->getViewMode(), mode);
        EXPECT_EQ (ui->getPanelManager().getCentreComponent(), chains);
        for (auto id : viewCommands)
            EXPECT_FALSE (infoOf (id).flags & juce::ApplicationCommandInfo::isTicked);
    }
}

TEST_F (UiComponentTest, ResetViewSetsLeavesOneEmptyActiveSetWithANewId)
{
    auto& windows = ui->getPluginWindowManager();
    windows.addNewViewSet (true);
    windows.addNewViewSet (false);
    // The set from start-up and the two added here.
    ASSERT_EQ (windows.getNumViewSets(), 3);

    ui->resetViewSets();
    ASSERT_EQ (windows.getNumViewSets(), 1);
    EXPECT_EQ (windows.getActiveViewSet(), windows.getViewSet (0));
    EXPECT_EQ (windows.getViewSet (0)->getNumItems(), 0);
    // The first set had id 1. A different id shows that the reset made a new set and did not
    // merely empty the old one.
    EXPECT_NE (windows.getViewSet (0)->ViewSetId, 1);
    EXPECT_FALSE (windows.windowsHidden);
}

TEST_F (UiComponentTest, TooltipsFollowTheSetting)
{
    EXPECT_TRUE (ui->areTooltipsEnabled());
    // Switching on what is already on must change nothing.
    ui->setTooltipsEnabled (true);
    EXPECT_TRUE (ui->areTooltipsEnabled());

    ui->setTooltipsEnabled (false);
    EXPECT_FALSE (ui->areTooltipsEnabled());
    // Switching off removes the tooltip window itself, so the getter returns null and callers have
    // to allow for that.
    EXPECT_EQ (ui->getTooltipWindow(), nullptr);
}

TEST_F (UiComponentWithoutTooltips, NoTooltipWindowWhenTheSettingIsOff)
{
    EXPECT_FALSE (ui->areTooltipsEnabled());
    EXPECT_EQ (ui->getTooltipWindow(), nullptr);
}

TEST_F (UiComponentTest, SavingAndLoadingAProjectKeepsTheViewSetsAndTheGlobalSnapshotFolders)
{
    auto& windows = ui->getPluginWindowManager();
    windows.addNewViewSet (true)->name = "Stage";
    // Kept for the comparison after loading, when the view set is a new object and only its id and
    // name can identify it.
    const int stageId = windows.getViewSet (1)->ViewSetId;

    auto* list = dataModule->getGlobalSnapshotList();
    list->addNewSnapshot ("First");
    const int secondId = list->addNewSnapshot ("Second")->getId();

    auto* content = ui->getPanelManager().globalSnapshots->getContent();
    // This reference is used again after the project is closed and loaded, so the panel and its
    // root folder have to outlive both; only the folder's contents are replaced.
    auto& root = dynamic_cast<GlobalSnapshotsPanel&> (*content).getSnapshotTree().getRootFolder();
    ASSERT_EQ (root.getNumSubItems(), 2);
    auto* live = root.createSubFolder ("Live");
    juce::Array<juce::TreeViewItem*> moved;
    // Rows are found by a unique name made from the snapshot's id, not by the name shown. After
    // the move the root holds "First" and "Live", still two items.
    moved.add (root.findItemByName (GlobalSnapshotTree::rowNameFor (secondId)));
    live->moveItemsHere (moved, -1);

    // "First" and the folder "Live" holding "Second", as the project stores it.
    auto& project = dataModule->getProject();
    const auto file = folder.getHome().getChildFile ("Folders.rack2");
    ASSERT_TRUE (project.doSaveProject (file, true, false).wasOk());
    // Builds the project's tree in memory, without reading the file back. The "uiComp" child
    // stands for the root folder itself, so its two children are the snapshot "First" and the
    // folder "Live".
    const auto uiComp = project.createProjectTree (false).getChildWithName ("uiComp");
    EXPECT_EQ (uiComp.getNumChildren(), 2);
    EXPECT_EQ (uiComp["name"].toString(), "root");

    // A closed project leaves an empty tree; loading brings the folders back.
    ASSERT_TRUE (project.closeProject (false, {}, false));
    EXPECT_EQ (root.getNumSubItems(), 0);
    ASSERT_TRUE (project.loadProject (file));
    // The snapshots have to be back as well as the folders, because the rows refer to them by id.
    ASSERT_EQ (list->getNumSnapshots(), 2);
    ASSERT_EQ (root.getNumSubItems(), 2);
    auto* restored = dynamic_cast<FolderItem*> (root.getSubItem (1));
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->name, "Live");
    ASSERT_EQ (restored->getNumSubItems(), 1);
    // "Second" is looked up by the id it had before the save, so this also checks that loading
    // keeps snapshot ids.
    EXPECT_EQ (restored->getSubItem (0)->getUniqueName(), GlobalSnapshotTree::rowNameFor (secondId));
    EXPECT_EQ (root.getSubItem (0)->getUniqueName(), GlobalSnapshotTree::rowNameFor (list->getSnapshot (0)->getId()));

    // The view sets come back with their names and ids; the live state's
    // workspace makes the set that was active at the save active again.
    ASSERT_EQ (windows.getNumViewSets(), 2);
    EXPECT_EQ (windows.getViewSet (0)->ViewSetId, 1);
    EXPECT_EQ (windows.getViewSet (1)->name, "Stage");
    EXPECT_EQ (windows.getViewSet (1)->ViewSetId, stageId);
    EXPECT_EQ (windows.getActiveViewSet(), windows.getViewSet (1));

    // The wire view's node positions are the interface's too.
    EXPECT_TRUE (ui->readProjectChild ("WireView", {}));
}

TEST_F (UiComponentTest, TheShortcutDialogSavesOnlyWhatTheUserChangedAndAFailedWriteIsShown)
{
    const auto escape = juce::KeyPress (juce::KeyPress::escapeKey);
    // Queues a reply for the next dialog: it checks that the content is the shortcut editor, takes
    // the first key off the panic command, and closes the dialog with result 1. It does nothing
    // until a command opens the dialog, so it is called once before each invoke.
    auto changeEscape = [this, escape] {
        prompts.replyDialog ([escape] (juce::Component& content) {
            auto& editor = dynamic_cast<ShortcutEditor&> (content);
            EXPECT_EQ (editor.getMappingEditor().getName(), "mapEditor");
            editor.getMappingEditor().getMappings().removeKeyPress (CommandIDs::midiPanic, 0);
            return 1;
        });
    };

    changeEscape();
    ASSERT_TRUE (invoke (CommandIDs::keyboardShortcuts));
    EXPECT_EQ (prompts.getAsked().back().title, "Edit Keyboard Shortcuts");
    const auto file = UiComponent::getKeyMappingsFile();
    EXPECT_EQ (file, folder.getAppDataFolder().getChildFile ("KeyCommands.xml"));
    auto xml = juce::XmlDocument::parse (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("KEYMAPPINGS"));
    // Only differences from the default keys are stored. Removing one default key leaves a single
    // UNMAPPING element, where a full list would have an entry for every mapping.
    ASSERT_EQ (xml->getNumChildElements(), 1) << xml->toString();
    EXPECT_TRUE (xml->getChildElement (0)->hasTagName ("UNMAPPING"));
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("commandId").getHexValue32(), CommandIDs::midiPanic);
    EXPECT_FALSE (file.loadFileAsString().contains ("<!DOCTYPE"));

    // A file that cannot be written: the user is told, the mappings stay
    // as they are for this run, nothing else is touched.
    CommandManager::get().getKeyMappings()->resetToDefaultMappings();
    // A directory with the file's name makes the write fail for any user, root included, which
    // read-only permissions would not.
    ASSERT_TRUE (file.deleteFile());
    ASSERT_TRUE (file.createDirectory());
    changeEscape();
    // Replies are queued in the order of the questions: the dialog first, then the alert about the
    // failed write.
    prompts.replyAlert (1);
    ASSERT_TRUE (invoke (CommandIDs::keyboardShortcuts));
    EXPECT_EQ (prompts.getAsked().back().kind, "alert");
    EXPECT_EQ (prompts.getAsked().back().title, "Keyboard shortcuts not saved");
    EXPECT_TRUE (prompts.getAsked().back().message.contains (file.getFullPathName()));
    // The failed write must not bring the default back: Escape stays off the command for this run.
    EXPECT_FALSE (CommandManager::get().getKeyMappings()->containsMapping (CommandIDs::midiPanic, escape));
    EXPECT_TRUE (file.isDirectory());
}

// The files that keep the set-up between runs, written as the program
// quits: one that cannot be written is named to the user with the system's
// reason (not only logged), and the old file stays whole.
TEST_F (UiComponentTest, SettingsFilesThatCannotBeWrittenAtQuitAreReportedWithTheSystemsReason)
{
    // The order is used below: files[1] is the key mappings file, and the parent of files[0] is
    // the folder made read-only.
    const juce::File files[] = { ProgramSettings::getFile(), UiComponent::getKeyMappingsFile(),
                                 DataModule::getDeviceSettingsFile(), KnownPluginsFile::getDefaultFile() };
    // The key mappings are written only when they are the user's own.
    ASSERT_TRUE (ui->saveSettingsFiles());
    // The mappings are still the defaults, so the first save succeeds without making this file.
    // Removing a key gives the second save something to write, after which all four files exist.
    EXPECT_FALSE (files[1].exists());
    CommandManager::get().getKeyMappings()->removeKeyPress (CommandIDs::midiPanic, 0);
    ASSERT_TRUE (ui->saveSettingsFiles());
    EXPECT_TRUE (prompts.getAsked().empty());
    juce::StringArray before;
    for (const auto& file : files)
    {
        EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();
        before.add (file.loadFileAsString());
    }

    const auto dataFolder = files[0].getParentDirectory();
    // The error is the one the system is expected to report, and its text must appear in the
    // message. A write past a file size limit fails with EFBIG, so the full disk is stood for by
    // that error and not by ENOSPC.
    struct Case
    {
        const char* what;
        int error;
    };
    for (const auto& c : { Case { "a read-only settings folder", EACCES }, Case { "a full disk", EFBIG } })
    {
        SCOPED_TRACE (c.what);
        // Something new for the settings and the plug-in list.
        ProgramSettings::get().setValue (SettingsKeys::MaxTapCount, c.error);
        // The error number also makes the values differ from row to row. With EACCES as 13 the
        // path is /usr/lib/vst3/13.vst3, a plug-in the list does not have yet, so there is
        // something new to save each time.
        juce::PluginDescription plugin;
        plugin.name = c.what;
        plugin.pluginFormatName = "VST3";
        plugin.fileOrIdentifier = "/usr/lib/vst3/" + juce::String (c.error) + ".vst3";
        plugin.uniqueId = c.error;
        dataModule->getPluginManager().getKnownList().addType (plugin);
        // Held in an optional so that the limit starts just before the save and can be lifted
        // right after it, ahead of the checks.
        std::optional<FileSizeLimit> fullDisk;
        if (c.error == EACCES)
        {
            dataFolder.setReadOnly (true);
            const auto probe = dataFolder.getChildFile ("probe");
            // Root may write to a read-only folder, and the save would then succeed. The probe
            // finds that out by trying to create a file; the temporary stream is closed again
            // before the probe is deleted.
            const bool permissionsIgnored = juce::FileOutputStream (probe).openedOk();
            probe.deleteFile();
            if (permissionsIgnored)
            {
                // The permission has to be given back before the row is skipped, or the folder
                // would stay read-only for the next row and for the clean-up.
                dataFolder.setReadOnly (false);
                std::cout << "[   NOTE   ] permissions are ignored here (root): " << c.what << " not tried\n";
                continue;
            }
        }
        else
        {
            fullDisk.emplace (10);
            ASSERT_TRUE (fullDisk->isSet);
        }

        const auto asked = prompts.getAsked().size();
        prompts.replyAlert (1);
        const bool saved = ui->saveSettingsFiles();
        // Both obstacles are removed before anything is checked, since a failed ASSERT leaves the
        // test at once. For each row one of these two lines has nothing to undo.
        fullDisk.reset();
        dataFolder.setReadOnly (false);

        EXPECT_FALSE (saved);
        ASSERT_EQ (prompts.getAsked().size(), asked + 1) << "one message for all the files";
        const auto& told = prompts.getAsked().back();
        EXPECT_EQ (told.title, "Settings not saved");
        EXPECT_TRUE (told.message.contains (std::strerror (c.error))) << told.message;
        for (int i = 0; i < (int) std::size (files); ++i)
        {
            SCOPED_TRACE (files[i].getFullPathName());
            EXPECT_TRUE (told.message.contains (files[i].getFullPathName())) << told.message;
            // Nothing was written in either row, so the contents taken before the loop are valid
            // for both.
            EXPECT_EQ (files[i].loadFileAsString(), before[i]) << files[i].getFullPathName();
        }
    }
}

// "Save Project?" only after a change: an options window opened and closed
// with nothing changed in it leaves the project as it was, while the views
// of the selected processor are still told to show it again after "Audio &
// Midi Options" (its channels may have new names).
TEST_F (UiComponentTest, OptionsWindowsOpenedAndClosedLeaveTheProjectUnchanged)
{
    // Counts how often the selection tells its listeners that it changed.
    struct SelectionSpy : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } spy;
    auto& selection = ui->getPluginWindowManager().pluginSelection;
    selection.addChangeListener (&spy);

    auto& project = dataModule->getProject();
    for (const auto command : { CommandIDs::audioMidiOptions, CommandIDs::programOptions, CommandIDs::projectOptions,
                                CommandIDs::keyboardShortcuts })
    {
        SCOPED_TRACE (infoOf (command).shortName);
        // Messages from start-up or from the previous window are delivered first. Arriving later,
        // they would mark the project as changed and be blamed on this window.
        TestHelpers::runMessageLoopFor (50);
        project.getChangeCount(); // collects the marks left so far
        // Cleared only after the marks have been collected; the other way round, an old mark would
        // turn up again in the check.
        project.setChanged (false);
        spy.count = 0;

        // The loop runs while the window is open, so changes its controls send as messages on
        // being shown are caught too. It then closes with result 0.
        prompts.replyDialog ([] (juce::Component&) {
            TestHelpers::runMessageLoopFor (100); // the window as it is shown
            return 0;
        });
        ASSERT_TRUE (invoke (command));
        // Closing may post messages as well, and they have to arrive before the project is asked.
        TestHelpers::runMessageLoopFor (100);
        EXPECT_FALSE (project.hasChanged());
        // Exactly one message is expected, and only for this command; the count is not checked for
        // the others.
        if (command == CommandIDs::audioMidiOptions)
            EXPECT_EQ (spy.count, 1) << "the selection's views were not told";
    }

    // The project listens to the selection again afterwards.
    selection.sendChangeMessage();
    // sendChangeMessage delivers later from the message loop, so the project is not marked until
    // the loop has run.
    TestHelpers::runMessageLoopFor (50);
    EXPECT_TRUE (project.hasChanged());
    // The spy is a local object and the selection keeps a plain pointer to it, so it has to be
    // removed before the test returns.
    selection.removeChangeListener (&spy);
}
