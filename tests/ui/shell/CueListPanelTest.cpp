/*
 * Drives the cue list panel through its buttons, its list box and its row painting, and compares
 * the result with the cue list manager, which holds the lists. Clicks and the questions they raise
 * are handled by the message loop, so the tests queue an answer first, click, and let the loop run
 * before checking. One test needs a display, to send a shortcut through the panel's native window.
 */
#include "cues/list/CueListManager.h"
#include "ui/shell/CueListPanel.h"
#include "look/ColourPalette.h"
#include "ui/commands/CommandIDs.h"
#include "ui/commands/CommandManager.h"
#include "ui/shell/PanelTestRig.h"
#include "ui/shell/VelarionProcess.h"
#include "ui/shell/workspaces/WorkspaceManager.h"
#include "ui/UiTestSupport.h"
#include <gtest/gtest.h>

namespace
{
struct CueListPanelTest : ::testing::Test
{
    // Must stay the first member: the manager reference and the panel are initialised from it, and
    // it is destroyed after them.
    PanelTestRig rig;
    CueListManager& lists = rig.dataModule->getCueListManager();
    CueListPanel panel { rig.dataModule.get(), nullptr };

    // Gives posted clicks and change messages 50 ms to be handled; a check made straight after a
    // click would still see the old state.
    void settle() { TestHelpers::runMessageLoopFor (50); }

    /** The display name of the list in the row (the row's text). */
    juce::String rowText (int row)
    {
        auto* list = lists.getCueList (row);
        return list != nullptr ? list->getDisplayName() : juce::String();
    }
};
} // namespace

TEST_F (CueListPanelTest, CreateRenameAndDeleteGoThroughTheManagerAndTheListFollows)
{
    panel.createButton.triggerClick();
    panel.createButton.triggerClick();
    // Waits for the list box's model rather than the manager, so it also proves that the panel
    // follows the change.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return panel.list.getModel()->getNumRows() == 2; }));
    settle();
    EXPECT_EQ (rowText (0), "Cue List 1");
    EXPECT_EQ (rowText (1), "Cue List 2");

    panel.list.selectRow (1);
    rig.prompts.replyName ("Strings");
    panel.renameButton.triggerClick();
    settle();
    EXPECT_EQ (rowText (1), "Strings");
    ASSERT_EQ (rig.prompts.getAsked().size(), 1u);
    EXPECT_EQ (rig.prompts.getAsked()[0].title, "Rename Cue List");

    panel.list.selectRow (0);
    rig.prompts.replyAlert (1);
    panel.deleteButton.triggerClick();
    settle();
    ASSERT_EQ (lists.getNumCueLists(), 1);
    // Deleting row 0 moves the renamed list up from row 1, so finding "Strings" here shows that
    // the selected list was removed and not the other one.
    EXPECT_EQ (rowText (0), "Strings");
    EXPECT_EQ (panel.getNumRows(), 1);
}

TEST_F (CueListPanelTest, WithoutASelectionRenameAsksNothingAndDeleteAsksButRemovesNothing)
{
    lists.addNewCueList();
    settle();
    panel.list.deselectAllRows();

    panel.renameButton.triggerClick();
    settle();
    // Without a row to rename, the click must end before a question is asked; delete, in contrast,
    // asks first and then finds nothing to remove.
    EXPECT_TRUE (rig.prompts.getAsked().empty());

    rig.prompts.replyAlert (1);
    panel.deleteButton.triggerClick();
    settle();
    ASSERT_EQ (rig.prompts.getAsked().size(), 1u);
    EXPECT_EQ (rig.prompts.getAsked()[0].message, "Do you want to delete the selected cue list?");
    EXPECT_EQ (lists.getNumCueLists(), 1);
}

TEST_F (CueListPanelTest, RowsPaintTheListNamesAndAnErrorTextPastTheEnd)
{
    lists.addNewCueList()->setCueName ("Act One");
    settle();

    // A row painted white on a transparent background: compare the two
    // rows' pictures, the one past the end shows a different text.
    auto paintRow = [&] (int row) {
        juce::Image image (juce::Image::ARGB, 200, 20, true);
        juce::Graphics g (image);
        panel.paintListBoxItem (row, g, 200, 20, false);
        return image;
    };
    // There is one list, so row 0 has a name and row 5 lies past the end. The blank picture is the
    // reference for a row where nothing was painted.
    auto named = paintRow (0), missing = paintRow (5), blank = juce::Image (juce::Image::ARGB, 200, 20, true);
    // Stops at the first pixel that differs. It takes both pictures to have the same size, which
    // holds for these three, all 200 x 20.
    auto differs = [] (const juce::Image& a, const juce::Image& b) {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return true;
        return false;
    };
    EXPECT_TRUE (differs (named, blank));
    EXPECT_TRUE (differs (missing, blank));
    EXPECT_TRUE (differs (named, missing));
}

// Alt+1 recalls the first workspace while the focus is in the panel's list.
TEST_F (CueListPanelTest, ApplicationShortcutsWorkWhileThePanelHasTheFocus)
{
    if (! TestHelpers::hasDisplay())
        GTEST_SKIP() << "needs a display";

    WorkspaceManager workspaces (nullptr);
    auto& commands = CommandManager::get();
    commands.registerAllCommandsForTarget (&workspaces);
    commands.setFirstCommandTarget (&workspaces);
    workspaces.addNewWorkspace();
    workspaces.addNewWorkspace();
    // The workspace added last is active, so the shortcut has to make a visible change, from index
    // 1 to index 0.
    ASSERT_EQ (workspaces.getActiveWorkspace(), workspaces.getWorkspace (1));

    const XWindows::KeyboardLock keyboard;
    rig.show (panel);
    panel.list.grabKeyboardFocus();
    // Passing true counts focus held by a child of the list too, since the focus may land on a
    // component inside it.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return panel.list.hasKeyboardFocus (true); }));
    ASSERT_NE (panel.getPeer(), nullptr);
    // Handing the key to the native window's peer sends it the way a real key press goes, starting
    // at the focused component, instead of invoking the command directly.
    panel.getPeer()->handleKeyPress (juce::KeyPress ('1', juce::ModifierKeys::altModifier, 0));
    EXPECT_EQ (workspaces.getActiveWorkspace(), workspaces.getWorkspace (0));
    // The workspace manager is a local object, while the command manager is shared and lives on;
    // its pointer to the target has to be cleared before this scope ends.
    commands.setFirstCommandTarget (nullptr);
}

TEST_F (CueListPanelTest, PaintsThePanelBackground)
{
    panel.setSize (200, 200);
    const auto image = UiTestSupport::paintImage (200, 200, [&] (juce::Graphics& g) { panel.paintEntireComponent (g, false); });
    // An opaque component promises to fill its whole area, as nothing is drawn behind it; the
    // pixel at the left edge checks that the background reaches there.
    EXPECT_TRUE (panel.isOpaque());
    EXPECT_TRUE (UiTestSupport::pixelIs (image, 0, 100, colourPanelBackground));
}
