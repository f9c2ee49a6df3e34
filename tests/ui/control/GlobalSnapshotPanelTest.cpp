// The global snapshots panel on the root component: the rows and their
// filter strips, the panel's and the rows' buttons, folders, the flash, and
// the copy and paste of filters.

#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "library/snapshots/GlobalSnapshot.h"
#include "library/snapshots/GlobalSnapshotList.h"
#include "engine/processors/SnapshotFilter.h"
#include "plugins/TestPlugins.h"
#include "ui/UiTestSupport.h"
#include "ui/options/OptionsTestSupport.h"
#include "ui/control/GlobalSnapItemContent.h"
#include "ui/control/GlobalSnapshotFilterDialog.h"
#include "ui/control/GlobalSnapshotTreeItem.h"
#include "ui/control/GlobalSnapshotsPanel.h"
#include "library/project/VrProject.h"
#include "look/ColourPalette.h"
#include "ui/control/GsFilterTreeItem.h"
#include "ui/shell/UiComponentRig.h"
#include "ui/shell/docking/VRPanelManager.h"

namespace
{
// Fixture that takes the panel out of the running root component, so rows, buttons and dialogs are
// the ones the application uses. panel and list are plain pointers to objects owned elsewhere. The
// helpers lead from a snapshot to its row and from a name to its button.
class GlobalSnapshotPanelTest : public UiComponentTestBase
{
protected:
    void SetUp() override
    {
        UiComponentTestBase::SetUp();
        if (IsSkipped())
            return;
        // The cast gives null if the docked content is of another type. The assertion then fails
        // SetUp, and the test body is not run with a null panel.
        panel = dynamic_cast<GlobalSnapshotsPanel*> (ui->getPanelManager().globalSnapshots->getContent());
        ASSERT_NE (panel, nullptr);
        list = dataModule->getGlobalSnapshotList();
        panel->setBounds (0, 0, 300, 400);
    }

    GlobalSnapshotTree& tree() { return panel->getSnapshotTree(); }
    FolderItem& root() { return tree().getRootFolder(); }

    // Finds the row by the name made from the snapshot's id, in sub-folders as well as in the
    // root. Gives null when there is no such row. Since the id is read at each call, a row is
    // still found after its snapshot's id has changed.
    GlobalSnapshotTreeItem* rowOf (GlobalSnapshot* s)
    {
        return dynamic_cast<GlobalSnapshotTreeItem*> (root().findItemByName (GlobalSnapshotTree::rowNameFor (s->getId())));
    }

    GlobalSnapshot* add (const juce::String& name) { return list->addNewSnapshot (name); }

    // triggerClick only posts the click. The loop has to run for the button to act and for a
    // prompt it opens to take its queued reply, so replies must be queued before this is called.
    void click (juce::Button& b) { b.triggerClick(); TestHelpers::runMessageLoopFor (20); }

    // Throws when the button is missing, as a reference cannot be null. The layout test uses this
    // to check the button names.
    juce::Button& button (const juce::String& name)
    {
        auto* b = OptionsTestSupport::findControl<juce::Button> (*panel, name);
        if (b == nullptr)
            throw std::runtime_error (("no button " + name).toStdString());
        return *b;
    }

    GlobalSnapshotsPanel* panel = nullptr;
    GlobalSnapshotList* list = nullptr;
};

/** The colour at the middle of filter-strip cell i of a 300 x 36 row. */
juce::Colour stripCell (const juce::Image& row, int i)
{
    // Integer division: 300 - 45 - 12 is 243, and 243 / 12 gives cells 20 pixels wide.
    const int cellWidth = (300 - 45 - 12) / 12;
    // Cell 0 is read at x 12, cell 1 at x 32 and cell 11 at x 232, each at y 32, near the bottom
    // of the row where the strip lies.
    return row.getPixelAt (cellWidth * i + 2 + cellWidth / 2, 36 - 4);
}

// Painting is not free of effects: a flashing row counts down by one with each paint. Tests of the
// flash have to count the calls made here.
juce::Image paintRow (GlobalSnapshotTreeItem& row)
{
    return UiTestSupport::paintImage (300, 36, [&] (juce::Graphics& g) { row.paintItem (g, 300, 36); });
}
} // namespace

TEST_F (GlobalSnapshotPanelTest, ChildrenAndLayout)
{
    struct Case
    {
        const char* name;
        juce::Rectangle<int> bounds;
    };
    // The panel is 300 x 400. The tree ends at y 368, the bar starts one pixel lower and ends at
    // 398, which leaves a margin of two pixels around both.
    const Case cases[] = {
        { "snapshotTree", { 2, 2, 296, 366 } },
        { "buttonBar", { 2, 369, 296, 29 } },
    };
    for (const auto& c : cases)
    {
        auto* child = OptionsTestSupport::findControl<juce::Component> (*panel, c.name);
        ASSERT_NE (child, nullptr) << c.name;
        EXPECT_EQ (child->getBounds(), c.bounds) << c.name;
    }
    for (auto* name : { "createbutton", "updateButton", "recallButton", "renameButton", "deleteButton", "folderButton" })
        EXPECT_NO_THROW (button (name)) << name;
    EXPECT_EQ (button ("folderButton").getTooltip(), "Add folder");
    EXPECT_EQ (button ("recallButton").getTooltip(), "Recall the selected snapshot");
}

TEST_F (GlobalSnapshotPanelTest, NewRowsGoLastInTheRootAndShowTheFiltersMarks)
{
    // The folder is there first so that the index 1 below means something: a new snapshot goes
    // behind existing items, folders included.
    auto* live = root().createSubFolder ("Live");
    juce::ignoreUnused (live);
    auto* first = add ("First");
    ASSERT_EQ (root().getNumSubItems(), 2);
    auto* row = rowOf (first);
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->getParentItem(), &root());
    EXPECT_EQ (row->getIndexInParent(), 1);
    EXPECT_EQ (row->getItemHeight(), 36);
    EXPECT_EQ (row->getDragSourceDescription().toString(), "GlobalSnapshotTreeItem");

    // Everything recalled: twelve half-transparent green marks.
    list->setActiveSnapshot (nullptr);
    first->getFilter().filterNothing ({}, {});
    const auto background = colourTreeItemBackground;
    const auto halfGreen = background.overlaidWith (colourActiveGreen.withAlpha ((juce::uint8) 0x7f));
    auto image = paintRow (*row);
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE (UiTestSupport::near (stripCell (image, i), halfGreen, 3))
            << "cell " << i << " " << UiTestSupport::hex (stripCell (image, i)) << " " << UiTestSupport::hex (halfGreen);

    // Only audio routing left alone: "Routing" partly recalled (orange);
    // the plug-in gain left alone: its own mark pink.
    first->getFilter().setAspectFiltered ("audioPatch", true);
    first->getFilter().setAspectFiltered ("pluginGain", true);
    // Cell 1 stands for a group with one aspect set, cell 2 for a single aspect that is set, and
    // cell 0 for one that neither change touches and so must stay green.
    image = paintRow (*row);
    EXPECT_TRUE (UiTestSupport::near (stripCell (image, 1), colourOutputOrange, 3)) << UiTestSupport::hex (stripCell (image, 1));
    EXPECT_TRUE (UiTestSupport::near (stripCell (image, 2), background.overlaidWith (colourAlertPink.withAlpha ((juce::uint8) 0xe6)), 3));
    EXPECT_TRUE (UiTestSupport::near (stripCell (image, 0), halfGreen, 3));
}

TEST_F (GlobalSnapshotPanelTest, RowBackgroundsForActiveSelectedAndFlashingRows)
{
    auto* s = add ("A");
    auto* row = rowOf (s);
    // Reads a point above the filter strip, where only the background shows. Each call paints the
    // row once.
    const auto at = [&] { return paintRow (*row).getPixelAt (150, 5); };

    list->setActiveSnapshot (s);
    EXPECT_TRUE (UiTestSupport::near (at(), colourSelectedBlue));
    // Walks through the combinations in turn: active, active and selected, selected only, then
    // neither. Each has its own colour.
    row->setSelected (true, true);
    EXPECT_TRUE (UiTestSupport::near (at(), juce::Colour (0xff9bcddf), 2)) << "halfway to white";
    list->setActiveSnapshot (nullptr);
    EXPECT_TRUE (UiTestSupport::near (at(), colourRowSelected));
    row->setSelected (false, true);
    EXPECT_TRUE (UiTestSupport::near (at(), colourTreeItemBackground));

    // A change flashes the row: opaque for four paints, then fading out.
    s->sendSynchronousChangeMessage();
    EXPECT_EQ (row->getFlashCounter(), 8);
    EXPECT_TRUE (tree().isFlashing());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (UiTestSupport::near (at(), colourTickGreen)) << i;
    // This is the fifth paint and still shows full colour. With the four before it and the three
    // that follow, the counter goes from 8 through 4 and 3 down to 0, and the next paint shows the
    // plain row.
    EXPECT_TRUE (UiTestSupport::near (at(), colourTreeItemBackground.overlaidWith (colourTickGreen.withAlpha (1.0f)), 2));
    for (int i = 0; i < 3; ++i)
        at();
    EXPECT_EQ (row->getFlashCounter(), 0);
    EXPECT_TRUE (UiTestSupport::near (at(), colourTreeItemBackground));
    // The tree's own flashing state ends through the message loop and not through the paints
    // above, so it is waited for, up to three seconds.
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! tree().isFlashing(); }, 3000));
}

TEST_F (GlobalSnapshotPanelTest, PanelButtonsActOnTheFirstSelectedSnapshot)
{
    auto* a = add ("A");
    auto* b = add ("B");
    // Without this, a recall that did nothing could not be told from one that chose the snapshot
    // already active.
    list->setActiveSnapshot (nullptr);

    // Nothing selected: nothing happens and nothing is asked.
    click (button ("recallButton"));
    click (button ("renameButton"));
    click (button ("deleteButton"));
    EXPECT_EQ (list->getActiveSnapshot(), nullptr);
    // Rename and delete normally ask the user. An empty list shows that they stop before the
    // prompt when no row is selected.
    EXPECT_TRUE (prompts.getAsked().empty());

    rowOf (b)->setSelected (true, true);
    click (button ("recallButton"));
    EXPECT_EQ (list->getActiveSnapshot(), b);

    // Two snapshots exist but only B is selected, so the new name must reach B and leave A as it
    // is.
    prompts.replyName ("Encore");
    click (button ("renameButton"));
    EXPECT_EQ (b->getName(), "Encore");
    EXPECT_EQ (a->getName(), "A");

    prompts.replyName ("Folder One");
    click (button ("folderButton"));
    ASSERT_EQ (root().getNumSubItems(), 3);
    // The rows of A and B have indexes 0 and 1, so the new folder goes last, as a new snapshot
    // does.
    EXPECT_NE (dynamic_cast<FolderItem*> (root().getSubItem (2)), nullptr);
}

TEST_F (GlobalSnapshotPanelTest, DeletingSelectedSnapshotsAndFolders)
{
    juce::Array<GlobalSnapshot*> made;
    for (auto* name : { "A", "B", "C", "D" })
        made.add (add (name));

    // Three rows selected, confirmed: all three go.
    rowOf (made[0])->setSelected (true, true);
    // The second argument tells whether other rows are deselected. It is true for the first row,
    // to start clean, and false afterwards so that the selection grows. C is left out and must
    // survive.
    rowOf (made[1])->setSelected (true, false);
    rowOf (made[3])->setSelected (true, false);
    prompts.replyAlert (0); // Cancel
    click (button ("deleteButton"));
    EXPECT_EQ (list->getNumSnapshots(), 4);
    prompts.replyAlert (1);
    click (button ("deleteButton"));
    // One question for each click, however many rows are selected: the first was cancelled, the
    // second confirmed.
    ASSERT_EQ (prompts.getAsked().size(), 2u);
    EXPECT_EQ (prompts.getAsked()[1].message, "Do you want to delete the selected snapshots?");
    ASSERT_EQ (list->getNumSnapshots(), 1);
    EXPECT_EQ (list->getSnapshot (0), made[2]);

    // A folder selected first: no question, the snapshots go, folders stay.
    auto* folder = root().createSubFolder ("Keep");
    auto* e = add ("E"); // below the folder
    // The tree counts its selected items from the top, and E stands below the folder, so the
    // folder is the first of them. That is the case in which no question is asked.
    folder->setSelected (true, true);
    rowOf (e)->setSelected (true, false);
    click (button ("deleteButton"));
    // Still the two questions from before. E is gone and C is left, while the folder keeps its
    // place in the root.
    EXPECT_EQ (prompts.getAsked().size(), 2u);
    EXPECT_EQ (list->getNumSnapshots(), 1);
    EXPECT_EQ (folder->getParentItem(), &root());

    // A folder with snapshots and a sub-folder with more: Cancel keeps all,
    // OK deletes every snapshot and both folders.
    auto* f = add ("F");
    auto* g = add ("G");
    juce::Array<juce::TreeViewItem*> items;
    items.add (rowOf (f));
    folder->moveItemsHere (items, -1);
    auto* sub = folder->createSubFolder ("Sub");
    items.clearQuick();
    items.add (rowOf (g));
    // The tree is now C in the root, Keep with F and Sub in it, and G inside Sub. Deleting Keep
    // therefore has to go down two levels.
    sub->moveItemsHere (items, -1);

    prompts.replyAlert (0);
    tree().deleteFolder (folder, true);
    // C, F and G are all still there after Cancel.
    EXPECT_EQ (list->getNumSnapshots(), 3);
    EXPECT_EQ (prompts.getAsked().back().title, "Delete folder");
    prompts.replyAlert (1);
    tree().deleteFolder (folder, true);
    ASSERT_EQ (list->getNumSnapshots(), 1);
    EXPECT_EQ (list->getSnapshot (0), made[2]);
    // Only the row of C is left in the root. folder and sub must not be used from here on, as both
    // folders have been deleted.
    EXPECT_EQ (root().getNumSubItems(), 1);
}

TEST_F (GlobalSnapshotPanelTest, RowMenuCopiesThePastedFilterAsItIsWhenPasted)
{
    auto* source = add ("Source");
    auto* target = add ("Target");
    tree().setBounds (0, 0, 300, 300);
    tree().setVisible (true);
    TestHelpers::runMessageLoopFor (20);

    // Two rows on the same tree: the copy is made through one and pasted through the other, so
    // what was copied must be shared and not kept in the row that copied it.
    GlobalSnapItemContent content (target, tree());
    GlobalSnapItemContent sourceContent (source, tree());
    content.setBounds (0, 0, 300, 36);

    // Builds a new menu at each call, so the answer is the state at that moment. A menu without
    // the item counts as disabled.
    auto pasteEnabled = [&] {
        const auto menu = content.createOptionsMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID == GlobalSnapItemContent::pasteFilterItem)
                return it.getItem().isEnabled;
        return false;
    };
    EXPECT_FALSE (pasteEnabled());

    sourceContent.performMenuItem (GlobalSnapItemContent::copyFilterItem);
    EXPECT_TRUE (pasteEnabled());
    // The copy remembers which snapshot was chosen, not its flags. A flag set after the copy
    // therefore arrives with the paste.
    source->getFilter().setAspectFiltered ("viewSet", true); // changed after the copy
    content.performMenuItem (GlobalSnapItemContent::pasteFilterItem);
    EXPECT_TRUE (target->getFilter().isAspectFiltered ("viewSet"));

    // The remembered snapshot deleted: paste is off and does nothing.
    prompts.replyAlert (1);
    sourceContent.performMenuItem (GlobalSnapItemContent::deleteItem);
    EXPECT_EQ (prompts.getAsked().back().message, "Do you want to delete the snapshot Source?");
    EXPECT_EQ (list->getNumSnapshots(), 1);
    EXPECT_FALSE (pasteEnabled());
    // The deleted source had viewSet set. With the flag cleared here, a paste that still worked
    // from it would set the flag again and be noticed.
    target->getFilter().setAspectFiltered ("viewSet", false);
    content.performMenuItem (GlobalSnapItemContent::pasteFilterItem);
    EXPECT_FALSE (target->getFilter().isAspectFiltered ("viewSet"));

    // The row's buttons sit at the right, filter, MIDI, options.
    const int s = (int) (36 / 2.2 + 4);
    EXPECT_EQ (content.getFilterButton().getBounds(), juce::Rectangle<int> (300 - 3 * s - 3, 1, s, 34));
    EXPECT_EQ (content.getMidiButton().getBounds(), juce::Rectangle<int> (300 - 2 * s - 2, 1, s, 34));
    EXPECT_EQ (content.getOptionsButton().getBounds(), juce::Rectangle<int> (300 - s - 1, 1, s, 34));
    EXPECT_EQ (content.getMidiButton().getName(), "Midi");
    EXPECT_EQ (content.getFilterButton().getName(), "filterButton");
}

TEST_F (GlobalSnapshotPanelTest, MovesFollowTheFolderPositionAndIdsAreUnsigned)
{
    auto* a = add ("A");
    add ("B");
    auto* c = add ("C");
    auto* folder = root().createSubFolder ("Set");

    juce::Array<juce::TreeViewItem*> items;
    items.add (rowOf (c));
    // C was added last and its folder stands below the rows of A and B. It still becomes number 0
    // of the list, because the list takes the position within the folder and does not add the rows
    // above.
    folder->moveItemsHere (items, 0);
    EXPECT_EQ (list->indexOf (c), 0);
    EXPECT_EQ (rowOf (c)->getParentItem(), folder);

    // A negative id is written as its unsigned value and found by it.
    a->setId (-5);
    // As an unsigned 32-bit number, -5 is 4294967296 - 5 = 4294967291. The row's name has to
    // follow the new id, or rowOf would no longer find it.
    ASSERT_NE (rowOf (a), nullptr);
    EXPECT_EQ (rowOf (a)->getUniqueName(), "4294967291");
    list->removeSnapshot (a);
    EXPECT_EQ (root().findItemByName ("4294967291"), nullptr);
}

TEST_F (GlobalSnapshotPanelTest, FilterDialogOpensBesideTheTree)
{
    auto* s = add ("A");
    tree().setBounds (0, 0, 200, 300);
    // The panel's layout takes 4 pixels from the width and 34 from the height, so the tree comes
    // out at 200 x 300.
    panel->setBounds (0, 0, 204, 334);
    // The dialog is placed by screen coordinates, so the panel needs a place on the desktop for
    // the positions below to mean something.
    panel->addToDesktop (0);
    // At x 0 there is no room for the dialog on the left of the tree, which forces the other side.
    panel->setTopLeftPosition (0, 100);
    panel->setVisible (true);
    TestHelpers::runMessageLoopFor (50);

    tree().openFilterDialog (s);
    auto& dialog = tree().getFilterDialog();
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_TRUE (dialog.isAlwaysOnTop());
    EXPECT_EQ (dialog.getEditor().getSnapshot(), s);
    EXPECT_TRUE (dialog.getEditor().isEnabled());
    // At the left edge of the screen the dialog opens to the tree's right.
    EXPECT_EQ (dialog.getX(), tree().getScreenX() + tree().getWidth());
    EXPECT_EQ (dialog.getY(), tree().getScreenY());

    // Closing only hides the dialog, so the reference stays valid. The panel is then taken off the
    // desktop again, as it was put there just for this test.
    dialog.closeButtonPressed();
    EXPECT_FALSE (dialog.isVisible());
    panel->removeFromDesktop();
}

// The filter dialog is built once and outlives the snapshot it shows: after
// the snapshot is deleted from the panel (its button or the row's menu), or
// goes with a project closed or opened, the functions rows paint nothing
// and clicks on them change nothing.
TEST_F (GlobalSnapshotPanelTest, TheFilterDialogOutlivesTheSnapshotItShows)
{
    auto& project = dataModule->getProject();
    const auto stored = folder.getHome().getChildFile ("Stored.rack2");
    // Prepares a project file with one snapshot for the projectOpen round, then closes the project
    // so that the rounds do not start with it loaded.
    add ("Stored");
    ASSERT_TRUE (project.doSaveProject (stored, false, false).wasOk());
    ASSERT_TRUE (project.closeProject (false, {}, false));

    enum class Way { deleteButton, rowMenu, projectClose, projectOpen };
    for (const auto way : { Way::deleteButton, Way::rowMenu, Way::projectClose, Way::projectOpen })
    {
        SCOPED_TRACE ((int) way);
        auto* shown = add ("Shown");
        // Turns null when the snapshot is destroyed. It proves that each way really deletes the
        // object and does not merely take it out of the list.
        juce::WeakReference<GlobalSnapshot> shownWatch (shown);
        shown->getFilter().filterNothing ({}, {});
        tree().openFilterDialog (shown);
        auto& dialog = tree().getFilterDialog();
        auto& functions = dialog.getEditor().getFunctionsTree();
        auto* viewSets = dynamic_cast<GsFilterTreeItem*> (functions.findRow ("View Sets"));
        ASSERT_NE (viewSets, nullptr);
        // The rows work on the filter inside the snapshot, not on a copy. That pointer has to be
        // dropped when the snapshot goes.
        ASSERT_EQ (functions.getFilter(), &shown->getFilter());

        switch (way)
        {
            case Way::deleteButton:
                rowOf (shown)->setSelected (true, true);
                prompts.replyAlert (1);
                click (button ("deleteButton"));
                break;
            case Way::rowMenu:
            {
                // The row content lives in its own block, so it is still there while its snapshot
                // is deleted and goes right after.
                GlobalSnapItemContent content (shown, tree());
                prompts.replyAlert (1);
                content.performMenuItem (GlobalSnapItemContent::deleteItem);
                break;
            }
            case Way::projectClose:
                ASSERT_TRUE (project.closeProject (false, {}, false));
                break;
            case Way::projectOpen:
                // Closing with a file given opens that file next. The list then holds the one
                // stored snapshot, so the editor faces a list that is not empty but lacks the
                // snapshot it showed.
                ASSERT_TRUE (project.closeProject (false, stored, false));
                ASSERT_EQ (list->getNumSnapshots(), 1);
                break;
        }
        // shown points to a destroyed object from here on. Only the weak reference and the dialog
        // may be asked.
        ASSERT_EQ (shownWatch.get(), nullptr);
        EXPECT_EQ (functions.getFilter(), nullptr);

        // A repaint of the dialog and a click on a row read and write nothing.
        const auto row = UiTestSupport::paintImage (220, 20, [&] (juce::Graphics& g) { viewSets->paintItem (g, 220, 20); });
        // This grey is what the image shows where paintItem has drawn nothing.
        EXPECT_EQ (row.getPixelAt (110, 10), juce::Colour (0xff808080)) << "a row of a deleted snapshot is painted";
        // Collects the flag of the snapshots now in the list. After projectOpen that includes the
        // stored one, so a click that wrongly reached another snapshot would show up as a
        // difference.
        const auto viewSetFlags = [this] {
            juce::Array<bool> flags;
            for (int i = 0; i < list->getNumSnapshots(); ++i)
                flags.add (list->getSnapshot (i)->getFilter().isAspectFiltered ("viewSet"));
            return flags;
        };
        const auto before = viewSetFlags();
        // At x 40 a click on this row would flip viewSet if a filter were set.
        viewSets->itemClicked (UiTestSupport::mouseEventAt (functions, { 40.0f, 5.0f }));
        EXPECT_EQ (viewSetFlags(), before);
        UiTestSupport::paintImage (dialog.getWidth(), dialog.getHeight(),
                                   [&] (juce::Graphics& g) { dialog.paintEntireComponent (g, false); });
        // Hides the dialog so that the next round opens it again for a new snapshot.
        dialog.hide();
    }
}
