// The pages of the four recall cues in a running root component: view
// sets, workspaces, controller maps and global snapshots are picked by id,
// the cue is named after its choice (or not), a target deleted elsewhere
// leaves nothing chosen, and a fired cue recalls what was picked.
#include "control/ControllerManager.h"
#include "control/maps/ControllerMap.h"
#include "cues/actions/ControllerMapCue.h"
#include "cues/list/CueList.h"
#include "cues/list/CueListManager.h"
#include "cues/actions/GlobalSnapshotCue.h"
#include "cues/actions/RecallCue.h"
#include "cues/actions/ViewSetCue.h"
#include "cues/actions/WorkspaceCue.h"
#include "library/snapshots/GlobalSnapshot.h"
#include "library/snapshots/GlobalSnapshotList.h"
#include "ui/cues/ControllerMapCueEditor.h"
#include "ui/cues/CueEditorBase.h"
#include "ui/cues/GlobalsnapshotCueEditor.h"
#include "ui/cues/RecallComboCueEditor.h"
#include "look/ColourPalette.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/shell/UiComponentRig.h"
#include "ui/shell/workspaces/WorkspaceManager.h"

namespace
{
// Adds one cue list and one open cue editor to the running user interface of the base class. The
// list holds the cues that a test makes, and the editor shows one cue at a time.
class RecallPages : public UiComponentTestBase
{
protected:
    void SetUp() override
    {
        UiComponentTestBase::SetUp();
        // Without a user interface no list is made, and the list pointer stays null.
        if (ui == nullptr)
            return;
        list = dataModule->getCueListManager().addNewCueList();
    }

    void TearDown() override
    {
        // The editor works on a cue that sits in the list, so it has to go before the manager is
        // cleared.
        editor.reset();
        // TearDown also runs after a set-up that stopped early, so the data module may not be
        // there.
        if (dataModule != nullptr)
            dataModule->getCueListManager().clear();
        UiComponentTestBase::TearDown();
    }

    // Makes a cue of the given type and puts it into the list, which holds it until TearDown
    // clears the manager. The returned pointer is for use by the test and must not be deleted
    // there.
    template <typename CueType>
    CueType* addCue()
    {
        auto* cue = new CueType();
        list->insertCue (cue, -1, false);
        return cue;
    }

    // Opens the editor for a cue and returns the page on its first tab. The editor of the previous
    // call is destroyed, so a page pointer from an earlier call is no longer valid.
    juce::Component* openEditor (Cue& cue)
    {
        editor = std::make_unique<CueEditorBase> (cue, *dataModule);
        return editor->getTabContentComponent (0);
    }

    // Returns false at once if the list refuses the cue. Otherwise it runs the message loop until
    // the running flag is down, so the cue must stay alive until this returns.
    bool fire (Cue* cue)
    {
        return list->fireCue (cue, false)
               && TestHelpers::runMessageLoopUntil ([cue] { return ! cue->isRunningFlagSet(); });
    }

    static juce::StringArray itemTexts (juce::ComboBox& combo)
    {
        juce::StringArray texts;
        for (int i = 0; i < combo.getNumItems(); ++i)
            texts.add (combo.getItemText (i));
        return texts;
    }

    // Paints one row into an image and reads a pixel near its corner, where the background shows.
    // The row is painted as not selected, so that a selection highlight cannot be taken for the
    // row's own colour.
    static juce::Colour rowColour (juce::ListBoxModel& model, int row)
    {
        const auto image = UiTestSupport::paintImage (
            200, 20, [&] (juce::Graphics& g) { model.paintListBoxItem (row, g, 200, 20, false); });
        return image.getPixelAt (1, 1);
    }

    CueList* list = nullptr;
    std::unique_ptr<CueEditorBase> editor;
};
} // namespace

// Runs the same story for view sets and workspaces: choose by position, store the id, recall by
// firing, then lose the target. The lambdas of each case hide the different calls of the two
// managers.
TEST_F (RecallPages, ViewSetAndWorkspacePickersStoreTheIdAndNameTheCue)
{
    auto& windows = ui->getPluginWindowManager();
    auto& workspaces = ui->getWorkspaceManager();
    // Three entries are needed: one to be active, one to choose and delete, and one more, so that
    // the picker must come down to exactly two items.
    while (windows.getNumViewSets() < 3)
        windows.addNewViewSet (false);
    while (workspaces.getNumWorkspaces() < 3)
        workspaces.addNewWorkspace();
    windows.renameViewSet (windows.getViewSet (1), "Stage");
    juce::String stage ("Stage");
    workspaces.renameWorkspace (1, stage);

    // The functions ask the manager anew at each call, so they see the present order. After
    // deleteAt (1), index 1 means the entry that followed the deleted one.
    struct Case
    {
        Cue* cue;
        juce::String tabName, caption, name;
        std::function<juce::StringArray()> names;
        std::function<int (int)> idAt;
        std::function<void (int)> deleteAt;
        std::function<bool (int)> isActive;
        std::function<void (int)> recallAt;
    };
    const Case cases[] = {
        { addCue<ViewSetCue>(), "Recall View Set", "View Set to recall:", "Recall View Set: Stage",
          [&] {
              juce::StringArray names;
              for (int i = 0; i < windows.getNumViewSets(); ++i)
                  names.add (windows.getViewSet (i)->name);
              return names;
          },
          [&] (int i) { return windows.getViewSet (i)->ViewSetId; },
          [&] (int i) { windows.deleteViewSet (windows.getViewSet (i)); },
          [&] (int i) { return windows.getActiveViewSet() == windows.getViewSet (i); },
          [&] (int i) { windows.recallViewSet (i); } },
        { addCue<WorkspaceCue>(), "Change Workspace", "Workspace to recall:", "Recall Workspace Stage",
          [&] {
              juce::StringArray names;
              for (int i = 0; i < workspaces.getNumWorkspaces(); ++i)
                  names.add (workspaces.getWorkspace (i)->getName());
              return names;
          },
          [&] (int i) { return workspaces.getWorkspace (i)->getId(); },
          [&] (int i) { workspaces.deleteWorkspace (i, false); },
          [&] (int i) { return workspaces.getActiveWorkspace() == workspaces.getWorkspace (i); },
          [&] (int i) { workspaces.recallWorkspace (i); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tabName.toStdString());
        // The table holds plain Cue pointers. RecallCue is the common base that gives both types
        // their recall id.
        auto* cue = dynamic_cast<RecallCue*> (c.cue);
        auto* page = dynamic_cast<RecallComboCueEditor*> (openEditor (*cue));
        ASSERT_NE (page, nullptr);
        EXPECT_EQ (editor->getTabNames()[0], c.tabName);
        EXPECT_EQ (page->getCaption().getText(), c.caption);
        auto& picker = page->getPicker();
        EXPECT_EQ (picker.getName(), "cmbWorkspace");
        EXPECT_EQ (itemTexts (picker), c.names());
        EXPECT_EQ (picker.getSelectedId(), 0) << "a new cue names nothing";

        // Choose "Stage", the second item.
        picker.setSelectedId (2, juce::sendNotificationSync);
        // The picker's item ids are positions counted from one, so item 2 is index 1. The cue must
        // store the target's own id and not that position, which would change when entries are
        // removed.
        EXPECT_EQ (cue->getRecallId(), c.idAt (1));
        EXPECT_EQ (cue->getDefaultName(), c.name);
        EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return picker.getSelectedId() == 2; }));

        // Fired while another one is active, it recalls the chosen one.
        c.recallAt (0);
        // Another entry has to be active before firing, or the check below could pass without any
        // recall.
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return c.isActive (0); }));
        ASSERT_TRUE (fire (cue));
        EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return c.isActive (1); }));

        // Deleted elsewhere: nothing chosen at the next refresh, the id kept.
        const auto id = cue->getRecallId();
        c.deleteAt (1);
        // The page refreshes when its cue sends a change message, so the test sends one after the
        // deletion and waits for the shorter list.
        cue->sendChangeMessage();
        EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return picker.getNumItems() == 2; }));
        EXPECT_EQ (picker.getSelectedId(), 0);
        // The refresh clears the picker but must not write that empty choice back into the cue.
        EXPECT_EQ (cue->getRecallId(), id);
        ASSERT_TRUE (fire (cue)) << "a cue naming nothing fires harmlessly";
    }
}

TEST_F (RecallPages, ControllerMapRowsSelectTheCuesMapAndAClickPicksAnother)
{
    // The tests below use rows 1 and 2 for the two maps added here, which counts on one map being
    // in the list already.
    auto* controllers = dataModule->getControllerManager();
    auto& maps = controllers->getMaps();
    for (auto name : { "Verse", "Chorus" })
    {
        auto* map = maps.add (new ControllerMap (*dataModule));
        map->setName (name);
    }
    auto* cue = addCue<ControllerMapCue>();
    // The id is set before the page is opened, so the selected row shows that the page reads the
    // cue when it is built.
    cue->setRecallId (maps[1]->getMapId());
    auto* page = dynamic_cast<ControllerMapCueEditor*> (openEditor (*cue));
    ASSERT_NE (page, nullptr);
    auto& rows = page->getList();
    EXPECT_EQ (rows.getName(), "mapList");
    EXPECT_EQ (page->getNumRows(), maps.size());
    EXPECT_EQ (rows.getSelectedRows().size(), 1);
    EXPECT_TRUE (rows.isRowSelected (1));

    const auto nameBefore = cue->getDisplayName();
    // The row handler is called directly, with the row number as its argument. The later click
    // past the end uses the same mouse position and changes nothing, so the row number is what
    // counts.
    page->listBoxItemClicked (2, UiTestSupport::mouseEventAt (*page, { 5.0f, 40.0f }));
    EXPECT_EQ (cue->getRecallId(), maps[2]->getMapId());
    EXPECT_EQ (cue->getDisplayName(), nameBefore) << "the map's name is not the cue's";
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return rows.isRowSelected (2); }));

    ASSERT_TRUE (fire (cue));
    EXPECT_EQ (controllers->getActiveMap(), maps[2]);

    // A click past the last row changes nothing.
    page->listBoxItemClicked (maps.size(), UiTestSupport::mouseEventAt (*page, { 5.0f, 40.0f }));
    // Rows count from zero, so maps.size() is the first number without a map.
    EXPECT_EQ (cue->getRecallId(), maps[2]->getMapId());

    // The map deleted: no row selected, the id kept, the rows repaint safely.
    const auto id = cue->getRecallId();
    // Removes the map the cue points at. The cue still has its id, which now matches no map.
    maps.remove (2);
    cue->sendChangeMessage();
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return rows.getSelectedRows().isEmpty(); }));
    EXPECT_EQ (cue->getRecallId(), id);
    // The colour is ignored on purpose. The call asks for the index that the deleted map had, and
    // the painting has to cope with it.
    rowColour (*page, 2);
}

// The target is marked in two ways, by the list's selection and by a green row background. Both
// must follow the click and both must disappear with the snapshot.
TEST_F (RecallPages, GlobalSnapshotRowOfTheTargetIsGreenAndAClickPicksAnother)
{
    auto* snapshots = dataModule->getGlobalSnapshotList();
    ASSERT_NE (snapshots, nullptr);
    auto* first = snapshots->addNewSnapshot ("Intro");
    auto* second = snapshots->addNewSnapshot ("Outro");
    auto* cue = addCue<GlobalSnapshotCue>();
    auto* page = dynamic_cast<GlobalsnapshotCueEditor*> (openEditor (*cue));
    ASSERT_NE (page, nullptr);
    auto& rows = page->getList();
    EXPECT_EQ (rows.getName(), "listBox");
    EXPECT_EQ (page->getNumRows(), 2);
    EXPECT_TRUE (rows.getSelectedRows().isEmpty());
    EXPECT_FALSE (UiTestSupport::near (rowColour (*page, 0), colourActiveGreen));

    page->listBoxItemClicked (1, UiTestSupport::mouseEventAt (*page, { 5.0f, 30.0f }));
    EXPECT_EQ (cue->getGlobalSnapshotId(), second->getId());
    // Here the cue does take the name of its choice, unlike the controller map cue.
    EXPECT_EQ (cue->getDefaultName(), "Outro");
    EXPECT_EQ (page->getTarget(), second);
    EXPECT_TRUE (rows.isRowSelected (1));
    EXPECT_TRUE (UiTestSupport::near (rowColour (*page, 1), colourActiveGreen));
    EXPECT_FALSE (UiTestSupport::near (rowColour (*page, 0), colourActiveGreen));

    // The other snapshot is made active first, so that firing has something to change.
    snapshots->setActiveSnapshot (first);
    ASSERT_TRUE (fire (cue));
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return snapshots->getActiveSnapshot() == second; }));

    // Deleted elsewhere: no row green or selected at the next refresh.
    const auto id = cue->getGlobalSnapshotId();
    snapshots->removeSnapshot (second);
    cue->sendChangeMessage();
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return rows.getSelectedRows().isEmpty(); }));
    EXPECT_EQ (page->getTarget(), nullptr);
    EXPECT_EQ (page->getNumRows(), 1);
    // The remaining row is "Intro", which was never the target, so it must not turn green when the
    // row below it goes.
    EXPECT_FALSE (UiTestSupport::near (rowColour (*page, 0), colourActiveGreen));
    EXPECT_EQ (cue->getGlobalSnapshotId(), id);
}
