/*
 * Drives the workspace panel together with its manager, outside the root component, and checks
 * both what the manager ends up holding and what the panel shows. Create clicks travel through the
 * shared command manager to the workspace manager, and the panel's label catches up when a change
 * message arrives, so tests run the message loop between acting and checking. Replies to menus,
 * name prompts and alerts are queued on the rig before the action that asks for them.
 */
#include "ui/UiTestSupport.h"
#include "ui/commands/CommandIDs.h"
#include "ui/commands/CommandManager.h"
#include "ui/shell/PanelTestRig.h"
#include "ui/shell/workspaces/WorkspaceManager.h"
#include "ui/shell/workspaces/WorkspacePanel.h"
#include <gtest/gtest.h>

namespace
{
struct WorkspacePanelTest : ::testing::Test
{
    WorkspacePanelTest()
    {
        // The create and update buttons reach the manager through the
        // command manager, as they do under the root component.
        auto& commands = CommandManager::get();
        commands.registerAllCommandsForTarget (&manager);
        // Command routing begins at this target. Registering the commands only describes them and
        // would not send a click to this manager.
        commands.setFirstCommandTarget (&manager);
        // A list box makes row components only for rows that fit its bounds, so without a size
        // row() would find none.
        panel.setSize (300, 300);
    }

    // triggerClick() and sendChangeMessage() only post messages, so their effects show once the
    // loop has run.
    void settle() { TestHelpers::runMessageLoopFor (50); }

    // Null while the list has no component for the index, so call settle() after a change to the
    // list before dereferencing the result.
    WorkspacePanel::WorkspaceListItem* row (int index)
    {
        return dynamic_cast<WorkspacePanel::WorkspaceListItem*> (panel.list.getComponentForRowNumber (index));
    }

    /** The row highlighted as the active workspace's, -1 when none. */
    int highlightedRow()
    {
        // A row without a component counts as not highlighted, so -1 also comes back before the
        // list has been laid out.
        for (int i = 0; i < manager.getNumWorkspaces(); ++i)
            if (auto* item = row (i); item != nullptr && item->isCurrent)
                return i;
        return -1;
    }

    /** A right click on the row, answered with the menu item and then the
        further replies. */
    void contextMenu (int index, int item, const std::function<void()>& furtherReplies = {})
    {
        // The handler is called directly below, bypassing the list's own mouse handling, so the
        // row has to be selected here.
        panel.list.selectRow (index);
        rig.prompts.replyMenu (item);
        if (furtherReplies)
            furtherReplies();
        auto event = UiTestSupport::mouseEventAt (*row (index), { 5.0f, 5.0f },
                                                  juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
        panel.listBoxItemClicked (index, event);
    }

    // The panel receives the rig's data module and the manager's address, so it is declared last:
    // it is built after both and destroyed before them.
    PanelTestRig rig;
    WorkspaceManager manager { nullptr };
    WorkspacePanel panel { rig.dataModule.get(), &manager };
};
} // namespace

// The label's first text, "Active: No Workspace", differs from the "No Active Workspace" written
// on a change message, which shows that the three clicks sent none.
TEST_F (WorkspacePanelTest, EmptyListDoesNothingAndTheLabelWaitsForTheFirstChange)
{
    EXPECT_EQ (panel.getNumRows(), 0);
    EXPECT_EQ (panel.labelActive.getText(), "Active: No Workspace");

    panel.recallButton.triggerClick();
    panel.renameButton.triggerClick();
    panel.deleteButton.triggerClick();
    settle();
    EXPECT_TRUE (rig.prompts.getAsked().empty());
    EXPECT_EQ (manager.getNumWorkspaces(), 0);
    EXPECT_EQ (panel.labelActive.getText(), "Active: No Workspace");

    manager.sendChangeMessage();
    settle();
    EXPECT_EQ (panel.labelActive.getText(), "No Active Workspace");
}

TEST_F (WorkspacePanelTest, CreateButtonAddsAHighlightedRowNamedByCount)
{
    settle();
    EXPECT_TRUE (panel.createButton.getTooltip().startsWith ("Create a new workspace"));
    EXPECT_TRUE (panel.updateButton.getTooltip().startsWith ("Update the active workspace"));
    panel.createButton.triggerClick();
    panel.createButton.triggerClick();
    // Waits for the second row's component, since row (1) is dereferenced below and the assertion
    // ends the test if it never appears.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return panel.list.getComponentForRowNumber (1) != nullptr; }));
    settle();

    EXPECT_EQ (row (0)->getRowText(), "Workspace 1");
    EXPECT_EQ (row (1)->getRowText(), "Workspace 2");
    EXPECT_EQ (row (1)->getDragDescription(), "WorkspaceListItem");
    EXPECT_EQ (highlightedRow(), 1);
    EXPECT_EQ (panel.labelActive.getText(), "Active: Workspace 2");
}

TEST_F (WorkspacePanelTest, RecallRenameAndDeleteActOnTheSelectedRow)
{
    manager.addNewWorkspace();
    manager.addNewWorkspace();
    manager.addNewWorkspace();
    settle();

    // Recall by double-click highlights the row and names it.
    panel.list.selectRow (0);
    panel.listBoxItemDoubleClicked (0, UiTestSupport::mouseEventAt (*row (0), { 5.0f, 5.0f }, {}, 2));
    settle();
    EXPECT_EQ (highlightedRow(), 0);
    EXPECT_EQ (panel.labelActive.getText(), "Active: Workspace 1");

    // Row 0 is active by now, so the highlight has to move from 0 to 2.
    panel.list.selectRow (2);
    panel.recallButton.triggerClick();
    settle();
    EXPECT_EQ (highlightedRow(), 2);

    rig.prompts.replyName ("Finale");
    panel.renameButton.triggerClick();
    settle();
    EXPECT_EQ (row (2)->getRowText(), "Finale");
    EXPECT_EQ (panel.labelActive.getText(), "Active: Finale");

    // Menu: rename, then a dismissed menu does nothing.
    contextMenu (0, WorkspacePanel::renameItem, [&] { rig.prompts.replyName ("Opening"); });
    settle();
    EXPECT_EQ (manager.getWorkspace (0)->getName(), "Opening");
    // A JUCE popup menu reports 0 when it closes without a choice.
    contextMenu (0, 0);
    settle();

    // Delete from the menu, confirmed.
    contextMenu (1, WorkspacePanel::deleteItem, [&] { rig.prompts.replyAlert (1); });
    settle();
    EXPECT_EQ (manager.getNumWorkspaces(), 2);
    // Removing row 1 moves "Finale" up from row 2 to row 1.
    EXPECT_EQ (row (1)->getRowText(), "Finale");
    // With no reply left over, each prompt expected above was really shown.
    EXPECT_EQ (rig.prompts.getNumPending(), 0);

    // A left click does nothing of its own.
    const auto asked = rig.prompts.getAsked().size();
    panel.listBoxItemClicked (0, UiTestSupport::mouseEventAt (*row (0), { 5.0f, 5.0f }));
    EXPECT_EQ (rig.prompts.getAsked().size(), asked);
}

TEST_F (WorkspacePanelTest, CancellingTheDeletionOfTheActiveRowLeavesNoRowHighlighted)
{
    manager.addNewWorkspace();
    manager.addNewWorkspace();
    settle();
    // Confirms a highlight exists beforehand, so the -1 at the end is a change and not a list that
    // never had one.
    ASSERT_EQ (highlightedRow(), 1);

    panel.list.selectRow (1);
    rig.prompts.replyCancel();
    panel.deleteButton.triggerClick();
    settle();
    EXPECT_EQ (manager.getNumWorkspaces(), 2);

    // The manager sends nothing for a cancelled deletion: the next change
    // message shows it.
    manager.sendChangeMessage();
    settle();
    EXPECT_EQ (highlightedRow(), -1);
    EXPECT_EQ (panel.labelActive.getText(), "No Active Workspace");
}
