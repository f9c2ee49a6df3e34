/*
 * Tests the workspaces in two layers: a single Workspace read from and written to a ValueTree, and
 * a WorkspaceManager driven through its commands and its direct calls. The manager's results are
 * checked in three places: its list and active workspace, the questions recorded by
 * ScriptedPrompts, and the change messages counted by a listener. Those messages arrive through
 * the message loop, so a test calls take() to clear the count before the step it wants to measure.
 * Replies to questions have to be scripted before the call that asks.
 */
#include "ui/shell/workspaces/DockLayoutIds.h"
#include "engine/ids/ProjectIds.h"
#include "support/ScriptedPrompts.h"
#include "support/TestHelpers.h"
#include "ui/commands/CommandIDs.h"
#include "ui/shell/workspaces/WorkspaceManager.h"
#include <gtest/gtest.h>

// The manager's list, commands and tree on their own, without a root
// component (a workspace without an owner stores and recalls nothing).

namespace
{
// Registers in the constructor and unregisters in the destructor, so it must be destroyed before
// the broadcaster it refers to.
struct WorkspaceManagerChangeCounter : juce::ChangeListener
{
    explicit WorkspaceManagerChangeCounter (juce::ChangeBroadcaster& b) : broadcaster (b) { broadcaster.addChangeListener (this); }
    ~WorkspaceManagerChangeCounter() override { broadcaster.removeChangeListener (this); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

    /** The messages delivered since the last call. */
    int take()
    {
        // Change messages are delivered asynchronously, and several sent before a delivery arrive
        // as one. The count is therefore of deliveries, not of changes, and stays 0 until the loop
        // has run.
        TestHelpers::runMessageLoopFor (30);
        return std::exchange (count, 0);
    }

    juce::ChangeBroadcaster& broadcaster;
    int count = 0;
};

struct WorkspaceManagerTest : ::testing::Test
{
    ScriptedPrompts prompts;
    WorkspaceManager manager { nullptr };
    // Declared after the manager, so it is destroyed first and can still unregister.
    WorkspaceManagerChangeCounter changes { manager };

    // Performs a command without a command manager. The result tells whether the workspace manager
    // handles the id, not whether anything changed.
    bool invoke (juce::CommandID id)
    {
        juce::ApplicationCommandTarget::InvocationInfo info (id);
        return manager.perform (info);
    }

    juce::StringArray names() const
    {
        juce::StringArray result;
        for (int i = 0; i < manager.getNumWorkspaces(); ++i)
            result.add (manager.getWorkspace (i)->getName());
        return result;
    }
};
} // namespace

TEST (WorkspaceTree, WritesIdsAsUnsignedAndReadsThemBack)
{
    Workspace workspace (nullptr);
    juce::ValueTree source (ProjectIds::Workspace);
    // A negative 32-bit id is stored as its unsigned value: 4294967296 - 5 = 4294967291. In the
    // same way -1 becomes 4294967295 for the view set below.
    source.setProperty (ProjectIds::WorkspaceId, (juce::int64) 4294967291LL, nullptr); // -5
    source.setProperty (ProjectIds::WorkspaceName, "Show", nullptr);
    source.setProperty (ProjectIds::storedViewSetId, (juce::int64) 4294967295LL, nullptr); // none
    source.setProperty (ProjectIds::ViewMode, 3, nullptr);
    juce::ValueTree layout (DockLayoutIds::DockablePanelLayout);
    layout.appendChild (juce::ValueTree (DockLayoutIds::LeftArea), nullptr);
    source.appendChild (layout, nullptr);
    source.appendChild (juce::ValueTree (ProjectIds::CueListWindows).setProperty ("SelectedLiveListId", 7, nullptr),
                        nullptr);
    source.appendChild (juce::ValueTree (ProjectIds::storedViewSet).setProperty (ProjectIds::storedViewSetName, "A",
                                                                                 nullptr),
                        nullptr);

    workspace.readFromValueTree (source);
    EXPECT_EQ (workspace.getId(), -5);
    EXPECT_EQ (workspace.getName(), "Show");
    EXPECT_EQ (workspace.getStoredViewSetId(), -1);
    EXPECT_EQ (workspace.getViewMode(), 3);

    juce::ValueTree written (ProjectIds::Workspace);
    workspace.writeToValueTree (written);
    // The whole tree is compared, children included, so properties the workspace does not
    // interpret, such as SelectedLiveListId, have to survive the round trip too.
    EXPECT_TRUE (written.isEquivalentTo (source)) << written.toXmlString() << source.toXmlString();
    // Read as 64 bits, since a 32-bit read could not tell the unsigned form from a stored -5.
    EXPECT_EQ ((juce::int64) written[ProjectIds::WorkspaceId], 4294967291LL);
    EXPECT_EQ ((juce::int64) written[ProjectIds::storedViewSetId], 4294967295LL);

    // The copies are the workspace's own: changing the source changes nothing.
    layout.removeAllChildren (nullptr);
    EXPECT_EQ (workspace.getDockLayout().getNumChildren(), 1);

    // An invalid tree is left alone.
    juce::ValueTree invalid;
    workspace.writeToValueTree (invalid);
    EXPECT_FALSE (invalid.isValid());
}

TEST (WorkspaceTree, MissingPartsReadAsZeroAndMissingTreesAreLeftOut)
{
    Workspace workspace (nullptr);
    juce::ValueTree source (ProjectIds::Workspace);
    source.appendChild (juce::ValueTree (ProjectIds::storedViewSet), nullptr);
    workspace.readFromValueTree (source);

    // Reading replaces the id drawn by the constructor even if the tree has none, so the result is
    // 0 and not the former id.
    EXPECT_EQ (workspace.getId(), 0);
    EXPECT_EQ (workspace.getName(), "");
    EXPECT_EQ (workspace.getStoredViewSetId(), 0);
    EXPECT_EQ (workspace.getViewMode(), 0);
    EXPECT_FALSE (workspace.getDockLayout().isValid());
    EXPECT_FALSE (workspace.getCueListWindows().isValid());

    juce::ValueTree written (ProjectIds::Workspace);
    workspace.writeToValueTree (written);
    // The layout and the cue list windows were missing from the source and must not come back as
    // empty children; the view set is the one child left.
    ASSERT_EQ (written.getNumChildren(), 1);
    EXPECT_TRUE (written.getChild (0).hasType (ProjectIds::storedViewSet));
}

TEST (WorkspaceTree, NewWorkspacesHaveEmptyTreesAndDrawnIds)
{
    Workspace a (nullptr), b (nullptr);
    EXPECT_NE (a.getId(), b.getId());
    EXPECT_TRUE (a.getName().isEmpty());
    // A new workspace starts with valid trees of the right types, unlike one read from a tree that
    // lacks them.
    EXPECT_TRUE (a.getDockLayout().hasType (DockLayoutIds::DockablePanelLayout));
    EXPECT_TRUE (a.getCueListWindows().hasType (ProjectIds::CueListWindows));
    EXPECT_TRUE (a.getStoredViewSet().hasType (ProjectIds::storedViewSet));
}

//==============================================================================
TEST_F (WorkspaceManagerTest, OffersTwelveCommandsWithTheirNamesAndKeys)
{
    juce::Array<juce::CommandID> ids;
    manager.getAllCommands (ids);
    ASSERT_EQ (ids.size(), 12);
    // The ids have no gaps: 0x100570 adds, 0x100571 updates, and recall number n is 0x100572 + n -
    // 1, so number 8 is 0x100579 and number 10 is 0x10057B.
    for (int i = 0; i < ids.size(); ++i)
        EXPECT_EQ (ids[i], 0x100570 + i);

    struct Case
    {
        juce::CommandID id;
        const char* name;
        const char* description;
        juce::KeyPress key;
    };
    const auto alt = juce::ModifierKeys::altModifier;
    const Case cases[] = {
        { 0x100570, "Add New Workspace", "Create a new workspace to save the current window layout", {} },
        { 0x100571, "Update Active Workspace", "Update the active workspace with the current window layout", {} },
        { 0x100572, "Recall Workspace 1", "Recall the layout of workspace number 1", juce::KeyPress ('1', alt, 0) },
        { 0x100579, "Recall Workspace 8", "Recall the layout of workspace number 8", juce::KeyPress ('8', alt, 0) },
        { 0x10057B, "Recall Workspace 10", "Recall the layout of workspace number 10", juce::KeyPress ('0', alt, 0) },
    };
    for (const auto& c : cases)
    {
        juce::ApplicationCommandInfo info (c.id);
        manager.getCommandInfo (c.id, info);
        EXPECT_EQ (info.shortName, c.name);
        EXPECT_EQ (info.description, c.description);
        EXPECT_EQ (info.categoryName, "Workspaces");
        // No flag set means that JUCE shows the command as neither disabled nor ticked.
        EXPECT_EQ (info.flags, 0);
        // A default KeyPress is not valid and stands in the table for a command without a default
        // key.
        if (c.key.isValid())
        {
            ASSERT_EQ (info.defaultKeypresses.size(), 1) << c.name;
            EXPECT_EQ (info.defaultKeypresses[0], c.key) << c.name;
        }
        else
        {
            EXPECT_TRUE (info.defaultKeypresses.isEmpty()) << c.name;
        }
    }

    // This id, 0x100587, lies beyond the last command, so the info has to be left as it was built.
    juce::ApplicationCommandInfo other (0x100573 + 20);
    manager.getCommandInfo (0x100573 + 20, other);
    EXPECT_TRUE (other.shortName.isEmpty());
    // The first id after the last command, then one below the first: perform has to report both as
    // not handled.
    EXPECT_FALSE (invoke (0x10057C));
    EXPECT_FALSE (invoke (0x100569));
}

TEST_F (WorkspaceManagerTest, AddNamesByCountAndRecallCommandsFollowPositions)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (invoke (CommandIDs::addNewWorkspace));
    EXPECT_EQ (names(), juce::StringArray ({ "Workspace 1", "Workspace 2", "Workspace 3" }));
    EXPECT_EQ (manager.getActiveWorkspace(), manager.getWorkspace (2));
    // Three additions may arrive as one message or as several, so only a lower limit is checked.
    EXPECT_GE (changes.take(), 1);

    auto* third = manager.getWorkspace (2);
    // With false the deletion asks nothing; a question here would need a scripted reply.
    manager.deleteWorkspace (1, false);
    EXPECT_EQ (changes.take(), 1);
    EXPECT_EQ (manager.getActiveWorkspace(), third); // another one was deleted

    // The former third is now number 2.
    EXPECT_TRUE (invoke (CommandIDs::recallWorkspace1));
    EXPECT_EQ (manager.getActiveWorkspace(), manager.getWorkspace (0));
    // The commands go by position in the list: after the deletion, number 2 recalls the workspace
    // that is still named "Workspace 3".
    EXPECT_TRUE (invoke (CommandIDs::recallWorkspace1 + 1));
    EXPECT_EQ (manager.getActiveWorkspace(), third);
    EXPECT_EQ (changes.take(), 1); // both recalls, coalesced

    // Number 3 does not exist: handled, nothing happens.
    EXPECT_TRUE (invoke (CommandIDs::recallWorkspace1 + 2));
    EXPECT_EQ (manager.getActiveWorkspace(), third);
    EXPECT_EQ (changes.take(), 0);

    // Adding after a deletion repeats a name.
    invoke (CommandIDs::addNewWorkspace);
    EXPECT_EQ (names(), juce::StringArray ({ "Workspace 1", "Workspace 3", "Workspace 3" }));
}

TEST_F (WorkspaceManagerTest, IndexesAndIdsThatNoWorkspaceHasAreIgnored)
{
    manager.addNewWorkspace();
    manager.addNewWorkspace();
    changes.take();

    // One below the first index, one past the last of the two, and one far outside.
    for (int index : { -1, 2, 100 })
    {
        manager.recallWorkspace (index);
        // Although true asks for a confirmation, no question may appear: the index has to be
        // checked before the prompt.
        manager.deleteWorkspace (index, true);
        juce::String name ("x");
        manager.renameWorkspace (index, name);
    }
    // Makes an id that differs from both: it could equal the first only if the second were 1, and
    // the other way round.
    manager.recallWorkspaceById (manager.getWorkspace (0)->getId() ^ manager.getWorkspace (1)->getId() ^ 1);
    EXPECT_EQ (manager.getNumWorkspaces(), 2);
    EXPECT_EQ (manager.getActiveWorkspace(), manager.getWorkspace (1));
    EXPECT_EQ (changes.take(), 0);
    EXPECT_TRUE (prompts.getAsked().empty());

    manager.recallWorkspaceById (manager.getWorkspace (0)->getId());
    EXPECT_EQ (manager.getActiveWorkspace(), manager.getWorkspace (0));
    EXPECT_EQ (changes.take(), 1);
}

TEST_F (WorkspaceManagerTest, CancellingTheDeletionOfTheActiveWorkspaceLeavesNoneActive)
{
    manager.addNewWorkspace();
    manager.addNewWorkspace();
    changes.take();

    prompts.replyCancel();
    // The active workspace is dropped even though the user cancels: both workspaces stay in the
    // list, none is active, and no change message is sent.
    manager.deleteWorkspace (1, true);
    ASSERT_EQ (prompts.getAsked().size(), 1u);
    EXPECT_EQ (prompts.getAsked()[0].title, "Delete Workspace");
    EXPECT_EQ (prompts.getAsked()[0].message, "Do you want to delete the workspace Workspace 2?");
    EXPECT_EQ (manager.getNumWorkspaces(), 2);
    EXPECT_EQ (manager.getActiveWorkspace(), nullptr);
    EXPECT_EQ (changes.take(), 0);

    // The command counts as handled even without an active workspace.
    EXPECT_TRUE (invoke (CommandIDs::updateActiveWorkspace)); // nothing to update

    // This reply confirms the question, so the first workspace goes and the second keeps its name
    // at its new position.
    prompts.replyAlert (1);
    manager.deleteWorkspace (0, true);
    EXPECT_EQ (names(), juce::StringArray ({ "Workspace 2" }));
    EXPECT_EQ (changes.take(), 1);
}

TEST_F (WorkspaceManagerTest, RenameAsksOnlyForAnEmptyNameAndAlwaysSendsAChange)
{
    manager.addNewWorkspace();
    changes.take();

    juce::String name;
    prompts.replyCancel();
    // The name is passed in and out. Empty on entry, it makes the manager ask; after a cancel it
    // holds the old name, and the change message is sent although nothing was renamed.
    manager.renameWorkspace (0, name);
    EXPECT_EQ (name, "Workspace 1");
    EXPECT_EQ (manager.getWorkspace (0)->getName(), "Workspace 1");
    ASSERT_EQ (prompts.getAsked().size(), 1u);
    EXPECT_EQ (prompts.getAsked()[0].title, "Rename Workspace");
    EXPECT_EQ (prompts.getAsked()[0].message, "Workspace Name:");
    EXPECT_EQ (changes.take(), 1);

    // The call before has written a name into the variable, so it has to be emptied again to bring
    // up the question.
    name = {};
    // An empty name that is confirmed is accepted, unlike a cancel, which keeps the old one.
    prompts.replyName ("");
    manager.renameWorkspace (0, name);
    EXPECT_EQ (manager.getWorkspace (0)->getName(), "");

    name = "Encore";
    manager.renameWorkspace (0, name);
    EXPECT_EQ (manager.getWorkspace (0)->getName(), "Encore");
    // Still the two questions from before: a name that is not empty is set without asking.
    EXPECT_EQ (prompts.getAsked().size(), 2u);
    EXPECT_EQ (manager.getActiveWorkspace(), manager.getWorkspace (0));
}

TEST_F (WorkspaceManagerTest, SaveAndLoadKeepTheListAndOnlyAWorkspacesTreeReplacesIt)
{
    manager.addNewWorkspace();
    manager.addNewWorkspace()->setName ("Second");
    changes.take();

    juce::ValueTree saved (ProjectIds::Workspaces);
    manager.saveWorkspaces (saved);
    ASSERT_EQ (saved.getNumChildren(), 2);
    EXPECT_EQ (saved.getChild (1)[ProjectIds::WorkspaceName].toString(), "Second");
    EXPECT_EQ (changes.take(), 0);

    juce::ValueTree invalid;
    manager.saveWorkspaces (invalid);
    EXPECT_FALSE (invalid.isValid());

    // Neither an invalid tree (a project without workspaces) nor a tree of
    // another type changes anything.
    for (const auto& other : { juce::ValueTree(), juce::ValueTree ("Workspace") })
    {
        manager.loadWorkspaces (other);
        EXPECT_EQ (manager.getNumWorkspaces(), 2);
        EXPECT_NE (manager.getActiveWorkspace(), nullptr);
        EXPECT_EQ (changes.take(), 0);
    }

    // A copy, because saved is needed unchanged for the comparison at the end.
    auto loaded = saved.createCopy();
    // Put between the two workspaces, so that skipping it must neither end the loading nor lose
    // the one after it.
    loaded.addChild (juce::ValueTree ("Stranger"), 1, nullptr);
    manager.loadWorkspaces (loaded);
    EXPECT_EQ (names(), juce::StringArray ({ "Workspace 1", "Second" }));
    // Loading replaces the list and selects nothing; a workspace becomes active again only through
    // a later call.
    EXPECT_EQ (manager.getActiveWorkspace(), nullptr);
    EXPECT_EQ (changes.take(), 1);

    juce::ValueTree again (ProjectIds::Workspaces);
    manager.saveWorkspaces (again);
    // Saving after loading gives the same tree as before, so ids, names and order are kept and the
    // stranger is not written.
    EXPECT_TRUE (again.isEquivalentTo (saved));
}
