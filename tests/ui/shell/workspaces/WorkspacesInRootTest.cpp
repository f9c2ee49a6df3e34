/*
 * Sends commands, key presses and panel clicks into a fully built interface and reads the outcome
 * from the docks, the graph player, the cue lists or a reloaded project. The layout tests capture
 * an arrangement, change the docks, recall a workspace or snapshot and compare again. Before a
 * recall they move the interface away from the expected state, because a recall that did nothing
 * would otherwise pass. Tests that save a project write it into the fixture's own folder and load
 * it from there.
 */
#include "cues/list/CueListManager.h"
#include "engine/AudioCore.h"
#include "ui/shell/workspaces/DockLayoutIds.h"
#include "engine/ids/SnapshotFilterIds.h"
#include "engine/ids/ProjectIds.h"
#include "engine/player/GraphProcessor.h"
#include "library/project/VrProject.h"
#include "library/snapshots/GlobalSnapshot.h"
#include "library/snapshots/GlobalSnapshotList.h"
#include "ui/cues/CueListWindowManager.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/commands/CommandIDs.h"
#include "ui/shell/CueListPanel.h"
#include "ui/shell/TransportPanel.h"
#include "ui/shell/workspaces/WorkspaceManager.h"
#include "ui/shell/workspaces/WorkspacePanel.h"
#include "ui/shell/docking/VRPanelManager.h"
#include "ui/UiTestSupport.h"
#include "ui/shell/UiComponentRig.h"

// The panels and workspaces in a running root component: what the user does
// in them reaches the model, and a recalled layout comes back.

namespace
{
/** What a workspace keeps of the dock arrangement, as the tests compare it. */
struct Arrangement
{
    int viewMode;
    // Panel ids of the right column from top to bottom. The order counts in the comparison, so
    // moving a panel makes two arrangements differ.
    std::vector<int> rightOrder;
    bool transportRolledUp, navigatorVisible, leftExpanded;

    // A field added to the struct has to be added here as well, or tests would accept a recall
    // that fails to restore it.
    bool operator== (const Arrangement& o) const
    {
        return viewMode == o.viewMode && rightOrder == o.rightOrder && transportRolledUp == o.transportRolledUp
               && navigatorVisible == o.navigatorVisible && leftExpanded == o.leftExpanded;
    }
};

// GoogleTest finds this operator through the argument's namespace and uses it to print both sides
// when a comparison of arrangements fails. Without it the message would show raw bytes.
std::ostream& operator<< (std::ostream& out, const Arrangement& a)
{
    out << "mode " << a.viewMode << ", right";
    for (int id : a.rightOrder)
        out << ' ' << id;
    return out << ", transport rolled up " << a.transportRolledUp << ", navigator visible " << a.navigatorVisible
               << ", left expanded " << a.leftExpanded;
}

class WorkspacesInRootTest : public UiComponentTestBase
{
protected:
    VRPanelManager& panels() { return ui->getPanelManager(); }
    WorkspaceManager& workspaces() { return ui->getWorkspaceManager(); }

    // Copies values out of the live panels, so a result kept in a variable stays as it was while
    // the layout changes afterwards.
    Arrangement arrangement()
    {
        Arrangement a { ui->getViewMode(), {}, panels().transport->rolledUp, panels().navigator->isVisible(),
                        panels().leftArea.expanded };
        for (auto* panel : panels().rightArea.panels)
            a.rightOrder.push_back (panel->panelId);
        return a;
    }

    /** Moves the transport panel to the top of the right column, unrolls it,
        hides the navigator, collapses the left column and shows the page. */
    void rearrange (int viewMode)
    {
        panels().rightArea.movePanel (panels().transport, 0);
        panels().transport->setRolledUp (false);
        // toggleVisible() flips the state, so calling it without this check would bring an already
        // hidden navigator back.
        if (panels().navigator->isVisible())
            panels().navigator->toggleVisible();
        panels().leftArea.setExpanded (false);
        ui->setViewMode (viewMode);
    }

    // Content has to be the type the panel really holds. The cast checks that at run time and a
    // mismatch is recorded as a test failure.
    template <typename Content>
    Content& contentOf (DockablePanelComponent* panel)
    {
        auto* content = dynamic_cast<Content*> (panel->getContent());
        EXPECT_NE (content, nullptr);
        return *content;
    }

    void settle() { TestHelpers::runMessageLoopFor (50); }

    // Gives saving and loading the same path, so a round trip reads back what the test itself
    // wrote.
    juce::File projectFile() const { return folder.getHome().getChildFile ("Show.rack2"); }
};
} // namespace

// Stores the starting layout as the first workspace and a rearranged one as the second, then
// switches between them with the keyboard. The rearranged layout is still showing when the keys
// are first used, so Alt+1 has to change it and Alt+2 has to bring it back.
TEST_F (WorkspacesInRootTest, ARecalledWorkspaceRestoresTheDockLayoutAndTheViewMode)
{
    const auto atStart = arrangement();
    ASSERT_TRUE (invoke (CommandIDs::addNewWorkspace));

    rearrange (3);
    const auto rearranged = arrangement();
    // If both workspaces held equal layouts, the comparisons after the two key presses would prove
    // nothing.
    ASSERT_FALSE (rearranged == atStart);
    ASSERT_TRUE (invoke (CommandIDs::addNewWorkspace));
    ASSERT_EQ (workspaces().getNumWorkspaces(), 2);

    // Alt+1 and Alt+2 as the keyboard gives them, wherever the focus is.
    auto& keys = *CommandManager::get().getKeyMappings();
    // The key mappings are called directly with ui as the originating component, so no component
    // needs the keyboard focus.
    ASSERT_TRUE (keys.keyPressed (juce::KeyPress ('1', juce::ModifierKeys::altModifier, 0), ui));
    EXPECT_EQ (arrangement(), atStart);
    EXPECT_EQ (workspaces().getActiveWorkspace(), workspaces().getWorkspace (0));

    ASSERT_TRUE (keys.keyPressed (juce::KeyPress ('2', juce::ModifierKeys::altModifier, 0), ui));
    EXPECT_EQ (arrangement(), rearranged);

    // The workspace panel shows the active one.
    auto& workspacePanel = contentOf<WorkspacePanel> (panels().workspaces);
    settle();
    EXPECT_EQ (workspacePanel.labelActive.getText(), "Active: Workspace 2");
}

// Both workspaces are created before the layout changes. The second then takes the rearranged
// layout through the command, the first through its row's menu, and each is recalled to see what
// it kept.
TEST_F (WorkspacesInRootTest, UpdateKeepsOnlyTheLatestLayoutAndContextUpdateLeavesTheActiveOne)
{
    invoke (CommandIDs::addNewWorkspace);
    invoke (CommandIDs::addNewWorkspace); // active: the second
    rearrange (2);
    ASSERT_TRUE (invoke (CommandIDs::updateActiveWorkspace));
    const auto updated = arrangement();

    // "Update" from the context menu of the first (not active) row.
    auto& workspacePanel = contentOf<WorkspacePanel> (panels().workspaces);
    // Unrolling this panel does not upset the later comparison, because Arrangement records the
    // rolled state of the transport panel alone.
    panels().workspaces->setRolledUp (false);
    settle();
    workspacePanel.list.selectRow (0);
    prompts.replyMenu (WorkspacePanel::updateItem);
    workspacePanel.listBoxItemClicked (
        0, UiTestSupport::mouseEventAt (workspacePanel, { 5.0f, 5.0f },
                                        juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    // The menu stored the layout in workspace 0, yet workspace 1 stays active: updating a row does
    // not activate it.
    EXPECT_EQ (workspaces().getActiveWorkspace(), workspaces().getWorkspace (1));

    // Leaves mode 2 for mode 4, so the mode read after the recall can only come from workspace 0.
    ui->setViewMode (4);
    panels().transport->setRolledUp (true);
    workspaces().recallWorkspace (0);
    EXPECT_EQ (ui->getViewMode(), updated.viewMode);
    EXPECT_EQ (panels().rightArea.panels.getFirst()->panelId, (int) transportPanel);

    ui->setViewMode (1);
    workspaces().recallWorkspace (1);
    EXPECT_EQ (arrangement(), updated);
}

// A workspace read from a project that lacks its dock layout recalls
// without touching the docks, and the next update stores the layout anew
// instead of losing it.
TEST_F (WorkspacesInRootTest, StoringRecreatesALayoutTreeThatTheProjectLacked)
{
    // Built by hand with nothing but a name and a view mode, so the children for the dock layout,
    // the cue list windows and the view set are absent.
    juce::ValueTree stored (ProjectIds::Workspaces);
    stored.appendChild (juce::ValueTree (ProjectIds::Workspace)
                            .setProperty (ProjectIds::WorkspaceName, "Old", nullptr)
                            .setProperty (ProjectIds::ViewMode, 2, nullptr),
                        nullptr);
    workspaces().loadWorkspaces (stored);
    ASSERT_EQ (workspaces().getNumWorkspaces(), 1);

    rearrange (3);
    const auto rearranged = arrangement();
    workspaces().recallWorkspace (0);
    EXPECT_EQ (ui->getViewMode(), 2);
    // Only the mode was stored, so the recall turns mode 3 into 2 while the dock fields stay as
    // rearrange() left them.
    auto expected = rearranged;
    expected.viewMode = 2;
    EXPECT_EQ (arrangement(), expected);

    ASSERT_TRUE (invoke (CommandIDs::updateActiveWorkspace));
    // saveWorkspaces() fills the tree it is given. The three children checked below were not in
    // the loaded tree, so the update must have created them.
    juce::ValueTree saved (ProjectIds::Workspaces);
    workspaces().saveWorkspaces (saved);
    const auto workspace = saved.getChild (0);
    EXPECT_TRUE (workspace.getChildWithName (DockLayoutIds::DockablePanelLayout).getNumChildren() > 0);
    EXPECT_TRUE (workspace.getChildWithName (ProjectIds::CueListWindows).isValid());
    EXPECT_TRUE (workspace.getChildWithName (ProjectIds::storedViewSet).isValid());

    // Changes the order of the right column and the mode, so the last recall has to take the docks
    // from the newly stored layout.
    panels().rightArea.movePanel (panels().navigator, 0);
    ui->setViewMode (1);
    workspaces().recallWorkspace (0);
    EXPECT_EQ (arrangement(), expected);
}

TEST_F (WorkspacesInRootTest, WorkspacesTravelWithTheProjectAndAProjectWithoutThemKeepsThem)
{
    auto& project = dataModule->getProject();
    rearrange (4);
    invoke (CommandIDs::addNewWorkspace);
    workspaces().getWorkspace (0)->setName ("Show");
    // Noted before the save, because the id has to survive the file for the recall by id further
    // down to find the workspace.
    const int id = workspaces().getWorkspace (0)->getId();
    const auto rearranged = arrangement();
    ASSERT_TRUE (project.doSaveProject (projectFile(), false, false).wasOk());

    // The rename and the second workspace come after the save, so loading has to undo both: the
    // name returns to "Show" and the count drops from 2 to 1.
    juce::String name ("Gone");
    workspaces().renameWorkspace (0, name);
    invoke (CommandIDs::addNewWorkspace);
    ASSERT_TRUE (project.loadProject (projectFile()));
    ASSERT_EQ (workspaces().getNumWorkspaces(), 1);
    EXPECT_EQ (workspaces().getWorkspace (0)->getName(), "Show");
    // Loading brings the workspaces back but makes none of them active. That takes a recall, as
    // the next steps show.
    EXPECT_EQ (workspaces().getActiveWorkspace(), nullptr);

    ui->setViewMode (1);
    ui->recallWorkspaceById (id); // as a workspace cue does
    EXPECT_EQ (arrangement(), rearranged);
    EXPECT_EQ (workspaces().getActiveWorkspace(), workspaces().getWorkspace (0));

    // A project file without a "Workspaces" child.
    auto tree = project.createProjectTree (false);
    tree.removeChild (tree.getChildWithName (ProjectIds::Workspaces), nullptr);
    const auto bare = folder.getHome().getChildFile ("Bare.rack2");
    {
        // The enclosing block destroys the stream, which flushes and closes the file before
        // loadProject() reads it.
        juce::FileOutputStream out (bare);
        ASSERT_TRUE (out.openedOk());
        tree.writeToStream (out);
    }
    ASSERT_TRUE (project.loadProject (bare));
    // The workspace from the project loaded before is still there. Had its absence from the file
    // been read as an empty list, the count would be 0.
    ASSERT_EQ (workspaces().getNumWorkspaces(), 1);
    EXPECT_EQ (workspaces().getWorkspace (0)->getName(), "Show");
}

// The layout changes after the workspace was added and before the snapshot is made, so the two
// hold different arrangements and a recall shows which one was used.
TEST_F (WorkspacesInRootTest, AGlobalSnapshotKeepsAWorkspaceOfItsOwn)
{
    auto* snapshots = dataModule->getGlobalSnapshotList();
    ASSERT_NE (snapshots, nullptr);
    invoke (CommandIDs::addNewWorkspace);
    auto* active = workspaces().getActiveWorkspace();

    rearrange (2);
    const auto rearranged = arrangement();
    auto* snapshot = snapshots->addNewSnapshot ("Verse");
    ASSERT_NE (snapshot, nullptr);
    ASSERT_NE (snapshot->getWorkspace(), nullptr);
    snapshot->getFilter().setAspectFiltered (SnapshotFilterIds::workspace, false); // recall the layout too

    workspaces().recallWorkspace (0);
    // Workspace 0 has brought the earlier layout back, so the rearranged one can return only
    // through the snapshot.
    ASSERT_FALSE (arrangement() == rearranged);
    snapshots->recallSnapshot (snapshot);
    EXPECT_EQ (arrangement(), rearranged);
    // The snapshot's workspace stays out of the manager: it does not become the active one, and
    // the count remains 1.
    EXPECT_EQ (workspaces().getActiveWorkspace(), active);
    EXPECT_EQ (workspaces().getNumWorkspaces(), 1);
}

TEST_F (WorkspacesInRootTest, RecallBringsBackTheStoredViewSetAndFillsTheActiveOneWhenItIsGone)
{
    auto& windows = ui->getPluginWindowManager();
    auto* first = windows.addNewViewSet (true);
    first->name = "Stage";
    // Kept as a number because it is compared again after the set itself has been deleted.
    const int firstId = first->ViewSetId;
    // Stored while "Stage" is the active set, which ties this workspace to firstId.
    invoke (CommandIDs::addNewWorkspace);

    juce::Thread::sleep (5); // view-set ids come from the millisecond counter
    auto* second = windows.addNewViewSet (true);
    // With equal ids a recall could not tell the two sets apart, so the test stops here if the
    // pause was too short.
    ASSERT_NE (second->ViewSetId, firstId);
    ASSERT_EQ (windows.getActiveViewSet(), second);
    workspaces().recallWorkspace (0);
    ASSERT_EQ (windows.getActiveViewSet(), first);

    // The stored set is deleted: the active set takes its content.
    windows.deleteViewSet (first);
    auto* remaining = windows.getActiveViewSet();
    ASSERT_NE (remaining, nullptr);
    // No set with firstId exists any more. The recall keeps the active set object and gives it the
    // stored name and id, so the pointer stays the same while its content becomes that of "Stage".
    workspaces().recallWorkspace (0);
    EXPECT_EQ (windows.getActiveViewSet(), remaining);
    EXPECT_EQ (remaining->name, "Stage");
    EXPECT_EQ (remaining->ViewSetId, firstId);

    // A workspace stored without an active view set leaves the view sets
    // alone (there is none stored to bring back).
    juce::ValueTree noSet (ProjectIds::Workspaces);
    // The number is too large for a signed 32-bit int, so it is stored as juce::int64 to keep its
    // value.
    noSet.appendChild (juce::ValueTree (ProjectIds::Workspace)
                           .setProperty (ProjectIds::storedViewSetId, (juce::int64) 4294967295LL, nullptr)
                           .setProperty (ProjectIds::ViewMode, 1, nullptr),
                       nullptr);
    workspaces().loadWorkspaces (noSet);
    workspaces().recallWorkspace (0);
    EXPECT_EQ (windows.getActiveViewSet(), remaining);
    EXPECT_EQ (remaining->name, "Stage");
}

//==============================================================================
TEST_F (WorkspacesInRootTest, TheTransportPanelSetsTheGraphPlayersTempo)
{
    auto& player = dataModule->getAudioCore()->getGraphProcessor();
    auto& transport = contentOf<TransportPanel> (panels().transport);

    // With synchronous notification the label's listeners run before setText() returns, so the
    // tempo can be checked without running the message loop.
    transport.tempoLabel.setText ("133.3", juce::sendNotificationSync);
    // The tempo passes through a float. 133.3f widened to double is not equal to the double 133.3,
    // so the expected value has to take the same route.
    EXPECT_EQ (player.getTempo(), (double) 133.3f);
    // Text that gives no usable number leaves the player's tempo alone, and the label returns to
    // the last accepted value.
    transport.tempoLabel.setText ("nan", juce::sendNotificationSync);
    EXPECT_EQ (player.getTempo(), (double) 133.3f);
    EXPECT_EQ (transport.tempoLabel.getText(), "133.3");

    // The command buttons act through the root component.
    settle();
    transport.playButton.triggerClick();
    // The click is only posted, and the button's toggle state follows later. Waiting for it
    // ensures the command has been carried out before the player is asked.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return transport.playButton.getToggleState(); }));
    EXPECT_TRUE (player.isPlaying());
    transport.midiSyncButton.triggerClick();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return transport.midiSyncButton.getToggleState(); }));
    EXPECT_TRUE (player.isMidiClockSyncOn());
    transport.playButton.triggerClick();
    // The same button stops playback, so this wait is for the toggle state to go off.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! transport.playButton.getToggleState(); }));
    EXPECT_FALSE (player.isPlaying());
}

TEST_F (WorkspacesInRootTest, ACueListMadeInThePanelIsInTheProjectAfterSaveAndLoad)
{
    auto& cuePanel = contentOf<CueListPanel> (panels().cueLists);
    auto& lists = dataModule->getCueListManager();

    cuePanel.createButton.triggerClick();
    // The list is created only once the posted click has been handled. The assertion also protects
    // getCueList (0) below from an empty manager.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return lists.getNumCueLists() == 1; }));
    auto* window = ui->getCueListWindowManager().findWindow (lists.getCueList (0));
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isVisible());
    settle();
    EXPECT_EQ (cuePanel.list.getModel()->getNumRows(), 1);

    auto& project = dataModule->getProject();
    ASSERT_TRUE (project.doSaveProject (projectFile(), false, false).wasOk());
    project.doCloseProject (true);
    // Closing has to empty the manager first, otherwise the list found after loading might be the
    // one from before and not the one in the file.
    ASSERT_EQ (lists.getNumCueLists(), 0);
    ASSERT_TRUE (project.loadProject (projectFile()));
    ASSERT_EQ (lists.getNumCueLists(), 1);
    EXPECT_EQ (lists.getCueList (0)->getDisplayName(), "Cue List 1");
    settle();
    EXPECT_EQ (cuePanel.getNumRows(), 1);

    // A double-click opens the loaded list's window.
    cuePanel.list.selectRow (0);
    cuePanel.listBoxItemDoubleClicked (0, UiTestSupport::mouseEventAt (cuePanel, { 5.0f, 5.0f }, {}, 2));
    // Looked up again with the loaded list, because the earlier window was found for a list that
    // closing the project removed.
    auto* reopened = ui->getCueListWindowManager().findWindow (lists.getCueList (0));
    ASSERT_NE (reopened, nullptr);
    EXPECT_TRUE (reopened->isVisible());
}
