#include "cues/CueList.h"
#include "cues/CueListManager.h"
#include "library/DataModule.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include "ui/cues/CueListWindowManager.h"
#include "ui/shell/CommandManager.h"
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
        lists.addChangeListener (&windows);
    }

    void TearDown() override
    {
        lists.removeChangeListener (&windows);
        windows.closeAllWindows();
        CommandManager::release();
    }

    TemporaryAppDataFolder folder;
    DataModule::Ptr dataModule = DataModule::createWithoutAudioCore();
    CueListManager& lists = dataModule->getCueListManager();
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

    window->setBounds (40, 50, 500, 520);
    windows.showCueListWindow (first);
    EXPECT_EQ (windows.getNumWindows(), 1);
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (40, 50, 500, 520));

    // A deleted list takes its window with it.
    lists.removeCueList (0, false);
    TestHelpers::runMessageLoopUntil ([&] { return windows.getNumWindows() == 0; }, 2000);
    EXPECT_EQ (windows.getNumWindows(), 0);
}

TEST_F (CueListWindowManagerTest, SavedStateReopensMovesAndClosesTheWindows)
{
    windows.showCueListWindow (first);
    windows.findWindow (first)->setBounds (60, 70, 600, 650);
    windows.selectedLiveListId = (int) second->getCueUid();

    juce::ValueTree saved ("CueListWindows");
    windows.saveState (saved);
    ASSERT_EQ (saved.getNumChildren(), 2);
    EXPECT_EQ ((int) saved.getChild (0)["CueListId"], (int) first->getCueUid());
    EXPECT_TRUE ((bool) saved.getChild (0)["ListVisible"]);
    EXPECT_TRUE (saved.getChild (0).getChildWithName ("CueListWindowState").isValid());
    EXPECT_FALSE ((bool) saved.getChild (1)["ListVisible"]);
    EXPECT_EQ ((int) saved["SelectedLiveListId"], (int) second->getCueUid());

    // Closed and moved on, then restored: the window is back where it was.
    windows.closeAllWindows();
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
    EXPECT_EQ (windows.getNumWindows(), 1);
}
