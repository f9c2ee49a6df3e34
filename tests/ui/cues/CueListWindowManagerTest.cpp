/*
 * Checks that a cue list has at most one window, that the window goes when its list is deleted,
 * and that its place and the state of its tree survive being stored. Two stores are covered: the
 * value tree that saveState() fills for all lists, and the state a list keeps for itself when its
 * window is closed. The first fixture makes two empty lists; the second, built on it, fills the
 * first list with enough cues to scroll. Title changes, closing after a delete and the restored
 * tree state arrive through the message loop, so the tests wait for them. Windows are closed
 * before the command manager is released.
 */
#include "base/ProgramSettings.h"
#include "cues/actions/CommentCue.h"
#include "cues/actions/GainChangeCue.h"
#include "ui/cues/CueListUiItemContent.h"
#include "cues/list/CueGroup.h"
#include "cues/list/CueList.h"
#include "cues/list/CueListManager.h"
#include "engine/ids/SettingsKeys.h"
#include "library/DataModule.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/ScriptedPrompts.h"
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"
#include "ui/cues/CueListComponent.h"
#include "ui/cues/CueListStatusBar.h"
#include "ui/cues/CueListUi.h"
#include "ui/cues/CueListUiItem.h"
#include "ui/cues/CueListWindowManager.h"
#include "ui/look/FloatingToolWindows.h"
#include "ui/look/VelarionLook.h"
#include "ui/shell/VelarionProcess.h"
#include "ui/commands/CommandManager.h"
#include <gtest/gtest.h>

namespace
{
class CueListWindowManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! TestHelpers::hasDisplay())
            GTEST_SKIP() << "needs a display";
        first = lists.addNewCueList();
        second = lists.addNewCueList();
    }

    // googletest calls this even when SetUp() skipped the test. The two list pointers are then
    // still null, so nothing here may use them.
    void TearDown() override
    {
        windows.closeAllWindows();
        TestHelpers::runMessageLoopFor (20); // dismissed call-outs delete themselves
        CommandManager::release();
    }

    TemporaryAppDataFolder folder;
    DataModule::Ptr dataModule = DataModule::createWithoutAudioCore();
    // A reference into the data module, which therefore has to be declared first.
    CueListManager& lists = dataModule->getCueListManager();
    // Built from the data module and its lists, so it comes after both. Members are destroyed in
    // reverse order, which makes the window manager go before them.
    CueListWindowManager windows { *dataModule, lists };
    CueList* first = nullptr;
    CueList* second = nullptr;
};
} // namespace

TEST_F (CueListWindowManagerTest, OneWindowPerListAtLeast480AndAVisibleOneStaysWhereItIs)
{
    windows.showCueListWindow (first);
    auto* window = windows.findWindow (first);
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getName(), first->getDisplayName());
    EXPECT_EQ (window->getConstrainer()->getMinimumWidth(), 480);
    EXPECT_EQ (window->getConstrainer()->getMinimumHeight(), 480);

    // Both sides are above the minimum of 480, so the size is kept as given and any later
    // difference would come from showing the window again.
    window->setBounds (40, 50, 500, 520);
    windows.showCueListWindow (first);
    EXPECT_EQ (windows.getNumWindows(), 1);
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (40, 50, 500, 520));

    // A deleted list takes its window with it.
    lists.removeCueList (0, false);
    // The result of the wait is not used; the count is checked on the next line. The first list no
    // longer exists here, so its pointer must not be used.
    TestHelpers::runMessageLoopUntil ([&] { return windows.getNumWindows() == 0; }, 2000);
    EXPECT_EQ (windows.getNumWindows(), 0);
}

TEST_F (CueListWindowManagerTest, SavedStateReopensMovesAndClosesTheWindows)
{
    windows.showCueListWindow (first);
    windows.findWindow (first)->setBounds (60, 70, 600, 650);
    // The selected live list is stored apart from the windows: the second list is chosen here
    // although it has no window.
    windows.selectedLiveListId = (int) second->getCueUid();

    juce::ValueTree saved ("CueListWindows");
    windows.saveState (saved);
    // Every list gets an entry, whether or not it has a window. The second list's entry records
    // that it is closed, and restoring needs this to close a window opened since.
    ASSERT_EQ (saved.getNumChildren(), 2);
    EXPECT_EQ ((int) saved.getChild (0)["CueListId"], (int) first->getCueUid());
    EXPECT_TRUE ((bool) saved.getChild (0)["ListVisible"]);
    EXPECT_TRUE (saved.getChild (0).getChildWithName ("CueListWindowState").isValid());
    EXPECT_FALSE ((bool) saved.getChild (1)["ListVisible"]);
    EXPECT_EQ ((int) saved["SelectedLiveListId"], (int) second->getCueUid());

    // Closed and moved on, then restored: the window is back where it was.
    windows.closeAllWindows();
    // Each part now differs from what was saved: the first window is closed, the second is open
    // and the id is 0. Restoring has to open, close and set again.
    windows.showCueListWindow (second);
    windows.selectedLiveListId = 0;
    windows.restoreState (saved);
    ASSERT_NE (windows.findWindow (first), nullptr);
    EXPECT_EQ (windows.findWindow (first)->getBounds(), juce::Rectangle<int> (60, 70, 600, 650));
    EXPECT_EQ (windows.findWindow (second), nullptr) << "stored as closed";
    EXPECT_EQ (windows.selectedLiveListId, (int) second->getCueUid());

    // An entry of a list that no longer exists is skipped.
    juce::ValueTree stale ("CueListWindows");
    juce::ValueTree entry ("CueListWorkspaceEntry");
    entry.setProperty ("CueListId", 12345, nullptr);
    entry.setProperty ("ListVisible", true, nullptr);
    stale.appendChild (entry, nullptr);
    windows.restoreState (stale);
    // The window of the first list stays open as well. The stale state has no entry for that list,
    // and a missing entry does not mean closed.
    EXPECT_EQ (windows.getNumWindows(), 1);
}

//==============================================================================
// The windows with their cue list views.
namespace
{
// Adds to the first list a group of three comments followed by 100 comments at the top level, and
// helpers that reach the tree inside a list's window.
class CueListWindows : public CueListWindowManagerTest
{
protected:
    void SetUp() override
    {
        CueListWindowManagerTest::SetUp();
        // The skip in the base class returns from that function alone. Without this check the code
        // below would run on with null lists.
        if (IsSkipped())
            return;
        group = new CueGroup();
        first->insertCue (group, -1, false);
        for (int i = 0; i < 3; ++i)
            group->insertCue (new CommentCue(), -1, false);
        // At about 30 pixels a row these cues need some 3000 pixels, several times the height of a
        // window, so the view can be scrolled.
        for (int i = 0; i < 100; ++i)
        {
            auto* cue = new CommentCue();
            first->insertCue (cue, -1, false);
            cues.add (cue);
        }
    }

    // The list must have an open window, as the result of findWindow() is used unchecked. The
    // reference is good until that window closes.
    CueListUi& treeOf (CueList* list) { return windows.findWindow (list)->getView().getTree(); }

    /** Waits until the list's window shows a row for the cue. */
    bool rowShown (CueList* list, Cue* cue)
    {
        return TestHelpers::runMessageLoopUntil ([&] { return treeOf (list).findItemFor (cue) != nullptr; });
    }

    // Members of this class are destroyed before the window manager in the base class. TearDown()
    // has closed the windows by then, so no view outlives the look.
    UiTestSupport::ScopedDefaultLook<VelarionLook> look;
    ScriptedPrompts prompts;
    CueGroup* group = nullptr;
    juce::Array<Cue*> cues;
};
} // namespace

TEST_F (CueListWindows, ANewWindowShowsTheListsViewCentredAndTakesItsName)
{
    windows.showCueListWindow (first);
    auto* window = windows.findWindow (first);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getContentComponent(), &window->getView());
    EXPECT_EQ (window->getView().getCueList(), first);
    EXPECT_EQ (window->getView().getBounds().getWidth(), 600);
    EXPECT_EQ (window->getView().getBounds().getHeight(), 750);
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    // Two pixels of tolerance leave room for rounding when the free space is an odd number of
    // pixels.
    EXPECT_LE (window->getBounds().getCentre().getDistanceFrom (screen.getCentre()), 2);
    EXPECT_EQ (window->getName(), "Cue List 1");

    // A new name shows at once in the title.
    first->setCueName ("Act One");
    // The change message is what tells the window about the new name. It is delivered through the
    // message loop, hence the wait.
    first->sendChangeMessage();
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return window->getName() == "Act One"; }));

    // The window cannot be made smaller than 480 x 480.
    window->setBoundsConstrained ({ 10, 10, 100, 100 });
    EXPECT_EQ (window->getWidth(), 480);
    EXPECT_EQ (window->getHeight(), 480);
}

// At the width a new window opens with, the fade, pre-wait and post-wait
// times of a row each show in their own cell, apart from each other.
TEST_F (CueListWindows, TheTimesOfARowShowApartAtTheDefaultWidth)
{
    auto* gain = new GainChangeCue();
    gain->setPreWait (1234);
    gain->setPostWait (56780);
    // Index 0 puts the cue directly under its group, near the top of the list, where its row is in
    // view without scrolling.
    group->insertCue (gain, 0, false);
    windows.showCueListWindow (first);
    ASSERT_TRUE (rowShown (first, gain));

    auto& tree = treeOf (first);
    tree.findItemFor (group)->setOpen (true);
    juce::Component* wrapper = nullptr;
    // The tree makes components for rows in or near the view, and does so through the message
    // loop. The component it gives is a wrapper, and the painted content is looked for among its
    // children.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] {
        return (wrapper = tree.getItemComponent (tree.findItemFor (gain))) != nullptr;
    })) << "the row never showed";
    CueListUiItemContent* row = nullptr;
    for (auto* child : wrapper->getChildren())
        if (auto* content = dynamic_cast<CueListUiItemContent*> (child))
            row = content;
    ASSERT_NE (row, nullptr);
    TestHelpers::runMessageLoopFor (50);
    const auto image = row->createComponentSnapshot (row->getLocalBounds(), true, 1.0f);
    UiTestSupport::saveArtefact (image, "CueRowTimesAtDefaultWidth.png");

    // Columns holding text: pixels far from the row's own colour, between
    // the row's top and bottom lines.
    const auto base = image.getPixelAt (row->preWaitCell.getX() + 1, 3);
    // A pixel counts as ink when its three channel differences add up to more than 120. A text 60
    // brighter in each channel gives 180 and counts; a shade 30 brighter gives 90 and does not.
    auto inkAt = [&] (int x) {
        for (int y = 3; y < image.getHeight() - 3; ++y)
        {
            const auto p = image.getPixelAt (x, y);
            if (std::abs (p.getRed() - base.getRed()) + std::abs (p.getGreen() - base.getGreen())
                    + std::abs (p.getBlue() - base.getBlue()) > 120)
                return true;
        }
        return false;
    };
    for (auto cell : { row->timeCell, row->preWaitCell, row->postWaitCell })
    {
        SCOPED_TRACE (cell.toString());
        // The left edge keeps the first column with ink and the right edge the last. A left edge
        // still at -1 means that the cell is empty.
        int left = -1, right = -1;
        for (int x = cell.getX(); x < juce::jmin (cell.getRight(), image.getWidth() - 1); ++x) // not the row's outline
            if (inkAt (x))
                right = x, left = left < 0 ? x : left;
        ASSERT_GE (left, 0) << "no time shown";
        // Two columns must stay clear on either side. For a cell from x = 100 with a width of 50,
        // ink may lie from 102 to 147, since getRight() is 150 and is itself outside the cell.
        EXPECT_GE (left, cell.getX() + 2) << "the time runs into the cell on its left";
        EXPECT_LE (right, cell.getRight() - 3) << "the time runs into the cell on its right";
    }
}

TEST_F (CueListWindows, ClosedAndReopenedItComesBackWithItsGroupsSelectionAndScroll)
{
    windows.showCueListWindow (first);
    auto* window = windows.findWindow (first);
    window->setBounds (80, 90, 620, 700);
    // Waiting for the last cue's row makes sure that the tree is filled before it is scrolled.
    ASSERT_TRUE (rowShown (first, cues.getLast()));
    auto& tree = treeOf (first);
    tree.findItemFor (group)->setOpen (false);
    tree.findItemFor (cues[30])->setSelected (true, true);
    // The viewport limits the position to the size of its content, which may not be laid out yet,
    // so the scroll is tried again on each pass.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] {
        tree.getViewport()->setViewPosition (0, 200);
        return tree.getViewport()->getViewPositionY() > 0;
    }));
    // The position reached is read back rather than taken to be 200, because the viewport may have
    // limited it.
    const int scrolled = tree.getViewport()->getViewPositionY();

    // This deletes the window with its tree, so the pointer is fetched again below and the new
    // tree gets a reference of its own.
    window->closeButtonPressed();
    EXPECT_EQ (windows.findWindow (first), nullptr);
    const auto stored = first->getWindowState();
    EXPECT_TRUE (stored["WindowState"].toString().isNotEmpty());
    EXPECT_TRUE (stored["CueListOpennessState"].toString().contains ("\n")) << "a readable XML document";

    windows.showCueListWindow (first);
    window = windows.findWindow (first);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (80, 90, 620, 700));
    ASSERT_TRUE (rowShown (first, cues[30]));
    auto& again = treeOf (first);
    // (The tree takes its stored state back after it is shown: waited for,
    // as a loaded machine takes longer.)
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] {
        return again.findItemFor (cues[30])->isSelected() && again.getViewport()->getViewPositionY() == scrolled;
    }, 5000)) << "waited for the selection and the scroll to come back";
    EXPECT_FALSE (again.findItemFor (group)->isOpen());
    EXPECT_TRUE (again.findItemFor (cues[30])->isSelected());
    EXPECT_EQ (again.getNumSelectedItems(), 1);
    EXPECT_EQ (again.getViewport()->getViewPositionY(), scrolled);
}

TEST_F (CueListWindows, AStoredStateWithoutAPlaceOrWithDamagedOpennessCentresAndLeavesTheTree)
{
    juce::ValueTree state ("CueListWindowState");
    // The XML stops in the middle of an attribute and cannot be parsed, and no "WindowState" is
    // set. The window must open as if nothing had been stored, with the group open and nothing
    // selected.
    state.setProperty ("CueListOpennessState", "<OPEN id=\"", nullptr);
    first->setWindowState (state);
    windows.showCueListWindow (first);
    auto* window = windows.findWindow (first);
    ASSERT_NE (window, nullptr);
    ASSERT_TRUE (rowShown (first, cues[0]));
    EXPECT_TRUE (treeOf (first).findItemFor (group)->isOpen());
    EXPECT_EQ (treeOf (first).getNumSelectedItems(), 0);
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_LE (window->getBounds().getCentre().getDistanceFrom (screen.getCentre()), 2);
}

TEST_F (CueListWindows, DeletingAListClosesItsWindowAndItsSettings)
{
    // A call-out box closes itself when another program takes the X focus.
    const XWindows::KeyboardLock keyboard;
    windows.showCueListWindow (first);
    windows.showCueListWindow (second);
    auto& bar = windows.findWindow (second)->getView().getStatusBar();
    bar.settingsButton.triggerClick();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return bar.getSettingsCallOut() != nullptr; }));
    // The safe pointer turns null when the box is deleted, which is how the test sees it close.
    juce::Component::SafePointer<juce::CallOutBox> box (bar.getSettingsCallOut());
    TestHelpers::runMessageLoopFor (20);
    // Shows that the box does not close by itself shortly after opening, so its end below can be
    // put down to the deleted list.
    ASSERT_NE (box, nullptr) << "open until the list goes";

    lists.removeCueList (lists.indexOfCueList (second), false);
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return windows.getNumWindows() == 1 && box == nullptr; }));
    EXPECT_NE (windows.findWindow (first), nullptr);
}

TEST_F (CueListWindows, HidingWhileTheProgramIsInactiveIsASettingOffByDefault)
{
    // With the settings closed, the question has to be answered with "no" and must not open them
    // as a side effect.
    ProgramSettings::close();
    EXPECT_FALSE (FloatingToolWindows::isHidingWanted()) << "the poll never opens the settings";
    EXPECT_FALSE (ProgramSettings::isOpen());

    ProgramSettings::open();
    EXPECT_FALSE (FloatingToolWindows::isHidingWanted());
    windows.showCueListWindow (first);
    EXPECT_TRUE (FloatingToolWindows::getInstance()->isRegistered (*windows.findWindow (first)));
    // The window floats above the others even with hiding switched off; the setting concerns what
    // happens when the program is inactive.
    EXPECT_TRUE (windows.findWindow (first)->isAlwaysOnTop());

    // The new value is seen by the very next query, without reopening the settings or the window.
    ProgramSettings::get().setValue (SettingsKeys::HideToolWindowsWhenInactive, true);
    EXPECT_TRUE (FloatingToolWindows::isHidingWanted());
    ProgramSettings::close();
}
