// The live cue list page on a real cue list manager: what the combo box
// offers, the add button, the live list id it shares with the window
// manager, and a shown list that keeps its tree across refreshes.
#include "cues/list/CueList.h"
#include "cues/list/CueListManager.h"
#include "cues/list/CueIds.h"
#include "library/DataModule.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"
#include "ui/cues/CueListUi.h"
#include "ui/cues/CueListUiItem.h"
#include "ui/cues/CueListWindowManager.h"
#include "ui/look/VelarionLook.h"
#include "ui/pages/LiveCueList.h"
#include "ui/commands/CommandManager.h"
#include "cues/actions/CommentCue.h"
#include <gtest/gtest.h>
#include <optional>

namespace
{
class LiveCueList_ : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! TestHelpers::hasDisplay())
            GTEST_SKIP() << "needs a display";
        page.emplace (&windows, &manager, dataModule.get());
    }

    void TearDown() override
    {
        page.reset();
        windows.closeAllWindows();
        manager.clear();
        CommandManager::release();
    }

    /** The combo box's items as (text, id). */
    std::vector<std::pair<juce::String, int>> offered() const
    {
        std::vector<std::pair<juce::String, int>> items;
        for (int i = 0; i < page->comboList.getNumItems(); ++i)
            items.emplace_back (page->comboList.getItemText (i), page->comboList.getItemId (i));
        return items;
    }

    static int idOf (const CueList* list) { return (int) list->getCueUid(); }

    /** Runs the message loop until the page shows the list (null: none). */
    bool shows (const CueList* list)
    {
        return TestHelpers::runMessageLoopUntil ([&] {
            return page->cueUi.getCueList() == list && page->cueUi.isVisible() == (list != nullptr)
                   && windows.selectedLiveListId == (list != nullptr ? idOf (list) : 0);
        });
    }

    UiTestSupport::ScopedDefaultLook<VelarionLook> look;
    TemporaryAppDataFolder appData;
    ScriptedPrompts prompts;
    DataModule::Ptr dataModule = DataModule::createWithoutAudioCore();
    CueListManager& manager = dataModule->getCueListManager();
    CueListWindowManager windows { *dataModule, manager };
    std::optional<LiveCueList> page;
};
} // namespace

TEST_F (LiveCueList_, WithoutListsOnlyTheLabelTheEmptyComboAndTheAddButtonShow)
{
    EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (0, 0, 600, 400));
    EXPECT_FALSE (page->cueUi.isVisible());
    EXPECT_EQ (page->comboList.getNumItems(), 0);
    EXPECT_EQ (page->comboList.getTextWhenNoChoicesAvailable(), "(no choices)");
    EXPECT_EQ (page->activeListLabel.getText(), "Active Cue List:");
    EXPECT_EQ (page->addButton.getTooltip(), "Add new cue list");
    EXPECT_NE (page->addButton.getCurrentImage(), nullptr);
    EXPECT_EQ (windows.selectedLiveListId, 0);

    struct Case
    {
        const char* id;
        juce::Rectangle<int> bounds;
    };
    for (const Case& c : { Case { "comboList", { 379, 2, 182, 24 } }, Case { "new label", { 259, 2, 120, 24 } },
                           Case { "addButton", { 566, 2, 30, 24 } }, Case { "cueUi", { 0, 27, 600, 372 } } })
    {
        auto* child = page->findChildWithID (c.id);
        ASSERT_NE (child, nullptr) << c.id;
        EXPECT_EQ (child->getBounds(), c.bounds) << c.id;
    }

    const auto image = page->createComponentSnapshot (page->getLocalBounds());
    EXPECT_TRUE (UiTestSupport::pixelIs (image, 20, 200, juce::Colour (0xff242424)));
}

TEST_F (LiveCueList_, AddShowsTheNewListAtOnceAndTheComboFollows)
{
    page->addButton.triggerClick();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return manager.getNumCueLists() == 1; }));
    auto* list = manager.getCueList (0);
    EXPECT_EQ (list->getDisplayName(), "Cue List 1");
    EXPECT_EQ (manager.getArmedList(), list);
    EXPECT_TRUE (shows (list));

    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return page->comboList.getSelectedId() == idOf (list); }));
    EXPECT_EQ (offered(), (std::vector<std::pair<juce::String, int>> { { "Cue List 1", idOf (list) } }));

    // Choosing another list in the combo box shows it.
    auto* other = manager.addNewCueList();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return page->comboList.getNumItems() == 2; }));
    page->comboList.setSelectedId (idOf (other), juce::sendNotificationSync);
    EXPECT_TRUE (shows (other));
}

TEST_F (LiveCueList_, ListsWithIdZeroOrAnEmptyNameAreNotOffered)
{
    auto* named = manager.addNewCueList();
    auto* nameless = manager.addNewCueList();
    nameless->setCueName ({});
    ASSERT_TRUE (nameless->getDisplayName().isEmpty());

    // A list stored with id 0, loaded into the project.
    juce::ValueTree stored ("CueLists");
    manager.saveToProject (stored);
    auto zero = stored.getChild (0).createCopy();
    zero.setProperty (CueIds::CueUid, 0, nullptr);
    zero.setProperty (CueIds::CueName, "Zero", nullptr);
    juce::ValueTree loaded ("CueLists");
    loaded.appendChild (zero, nullptr);
    manager.loadFromProject (loaded);
    ASSERT_EQ (manager.getNumCueLists(), 3);
    ASSERT_EQ (manager.getCueList (2)->getCueUid(), 0u);
    manager.sendChangeMessage();

    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] {
        return offered() == std::vector<std::pair<juce::String, int>> { { "Cue List 1", idOf (named) } };
    }));
}

TEST_F (LiveCueList_, TheShownListKeepsItsTreeAcrossRefreshesAndGoesWhenDeleted)
{
    auto* list = manager.addNewCueList();
    auto* cue = new CommentCue();
    list->insertCue (cue, -1, false);
    page->showCueList (list);
    auto& tree = page->cueUi.getTree();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return tree.findItemFor (cue) != nullptr; }));
    tree.findItemFor (cue)->setSelected (true, true);
    auto* item = tree.findItemFor (cue);

    // Arming, adding lists and renaming refresh the combo box; the shown
    // list is not bound again, so its rows and selection stay.
    manager.setArmedList (list, false);
    auto* other = manager.addNewCueList();
    list->setCueName ({});
    manager.sendChangeMessage(); // as the settings panel does while a name is typed
    TestHelpers::runMessageLoopFor (100);
    EXPECT_TRUE (shows (list)) << "an erased name leaves the list on the page";
    EXPECT_EQ (tree.findItemFor (cue), item);
    EXPECT_TRUE (item->isSelected());

    // Deleted elsewhere: after the manager's change the page is empty.
    manager.removeCueList (manager.indexOfCueList (list), false);
    EXPECT_TRUE (shows (nullptr));
    EXPECT_EQ (page->comboList.getSelectedId(), 0);
    EXPECT_EQ (offered().size(), 1u);
    EXPECT_EQ (offered()[0].second, idOf (other));
}

TEST_F (LiveCueList_, ARestoredWorkspaceShowsItsLiveListOrNone)
{
    auto* a = manager.addNewCueList();
    auto* b = manager.addNewCueList();
    page->showCueList (a);

    juce::ValueTree state ("CueListWindows");
    state.setProperty ("SelectedLiveListId", idOf (b), nullptr);
    windows.restoreState (state);
    EXPECT_TRUE (shows (b));
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return page->comboList.getSelectedId() == idOf (b); }));

    // The page's choice is what the next workspace stores.
    page->comboList.setSelectedId (idOf (a), juce::sendNotificationSync);
    juce::ValueTree saved ("CueListWindows");
    windows.saveState (saved);
    EXPECT_EQ ((int) saved["SelectedLiveListId"], idOf (a));

    // An id that names no list leaves the page empty.
    state.setProperty ("SelectedLiveListId", 4242, nullptr);
    windows.restoreState (state);
    EXPECT_TRUE (shows (nullptr));
}
