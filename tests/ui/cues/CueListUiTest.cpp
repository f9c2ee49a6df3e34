/*
 * Drives a cue tree through the callbacks that JUCE calls for drops, keys and clicks, and checks
 * the cue list, the rows and the selection afterwards. Most tests build groups and comment cues
 * with the rig's helpers and then call settle(), because the tree makes its rows through the
 * message loop and a drop position is taken from an existing row. After a drop the rows are stale
 * in the same way, so a further settle() comes before the next position is asked for. Answers to
 * prompts are queued before the action that asks, since the question is put and answered inside
 * that call. Tests with a second list give it a tree of its own and unbind that tree before its
 * holder goes out of scope.
 */
#include "cues/audio/AudioCue.h"
#include "cues/actions/GlobalSnapshotCue.h"
#include "cues/actions/PluginSnapshotCue.h"
#include "library/snapshots/GlobalSnapshot.h"
#include "library/snapshots/GlobalSnapshotList.h"
#include "engine/hosting/PluginSnapshot.h"
#include "ui/control/GlobalSnapshotTree.h"
#include "ui/UiTestSupport.h"
#include "ui/cues/CueTreeRig.h"
#include "ui/cues/CueListUiItemContent.h"
#include "ui/cues/DropDownTimeEditor.h"
#include "ui/look/FolderItem.h"
#include "ui/plugins/PluginSnapshotComp.h"

namespace
{
using CueTree = CueTreeRig;

// Counts the calls as well as keeping the last selection, because an empty array alone cannot tell
// "told that nothing is selected" from "never told". The array holds plain pointers, so after a
// delete it may be asked for its size but its cues must not be touched.
struct SelectionCounter : CueSelectionListener
{
    void cueSelectionChanged (const juce::Array<Cue*>& cues) override
    {
        ++calls;
        last = cues;
    }
    int calls = 0;
    juce::Array<Cue*> last;
};
} // namespace

TEST_F (CueTree, ToolItemsDroppedAtTheTopOfTheListArriveWrappedInNumberedGroups)
{
    // An empty tree: the drop goes to the hidden root, index 0.
    dropTool (27, { 100, 400 });
    ASSERT_EQ (list->getNumChildren(), 1);
    auto* first = dynamic_cast<CueGroup*> (list->getChild (0));
    ASSERT_NE (first, nullptr);
    // Number and name both come from the drop index plus one: index 0 gives "1" and "Cue 1".
    EXPECT_EQ (first->getCueNumber(), "1");
    EXPECT_EQ (first->getCueName(), "Cue 1");
    ASSERT_EQ (first->getNumChildren(), 1);
    EXPECT_EQ (first->getChild (0)->getCueTypeId(), 27);

    // "Cue Group" makes an empty group of its own; dropped below every row
    // it is appended.
    settle();
    // With y at 700 the drop is below the one group and its cue, so it names no row. A group tool
    // is not wrapped in a second group, which the zero sub-cues below confirm.
    dropTool (16, { 100, 700 });
    ASSERT_EQ (list->getNumChildren(), 2);
    EXPECT_TRUE (list->getChild (1)->isGroup());
    EXPECT_EQ (list->getChild (1)->getNumSubCues(), 0);

    // Between the first and second rows (index 1): the wrapping group goes
    // after the second row and is named after index + 1.
    settle();
    auto* second = list->getChild (1);
    // The top edge of a row means the place before it, here index 1. The name is therefore 1 + 1 =
    // "Cue 2", although the new group ends up as the third child.
    dropTool (20, rowTop (second));
    ASSERT_EQ (list->getNumChildren(), 3);
    EXPECT_EQ (list->getChild (1), second);
    EXPECT_EQ (list->getChild (2)->getCueName(), "Cue 2");
    EXPECT_EQ (list->getChild (2)->getCueNumber(), "2");
    EXPECT_EQ (dynamic_cast<CueGroup*> (list->getChild (2))->getChild (0)->getCueTypeId(), 20);

    // Above the first row, within one row height of the top: index 0 stays.
    settle();
    // Index 0 gives the name "Cue 1" again while the group lands at child 1, under the first row.
    // Names made this way are not unique, so the test finds the group by its place.
    dropTool (22, rowTop (first));
    ASSERT_EQ (list->getNumChildren(), 4);
    EXPECT_EQ (list->getChild (0), first);
    EXPECT_EQ (list->getChild (1)->getCueName(), "Cue 1");
}

TEST_F (CueTree, ToolItemsDroppedIntoAnOpenGroupGoToTheIndicatedPlaceUnwrapped)
{
    // This leading group pushes group 2 down, so that the row of its first child lies more than
    // one row height below the top of the tree. The second drop below depends on that distance.
    addGroup ("1");
    auto* group = addGroup ("2");
    auto* a = addComment (*group, "a");
    auto* b = addComment (*group, "b");
    settle();

    // The top edge of b is index 1 in a group holding a and b, so the new cue goes between them
    // and b moves to index 2.
    dropTool (27, rowTop (b));
    ASSERT_EQ (group->getNumChildren(), 3);
    EXPECT_EQ (group->getChild (0), a);
    EXPECT_EQ (group->getChild (2), b);
    EXPECT_EQ (group->getChild (1)->getCueTypeId(), 27);

    // The group's first place, lower than a row below the top: appended.
    settle();
    // Before this drop the group holds a, the type 27 cue and b. The top edge of a is index 0, yet
    // a stays first and the new cue becomes the fourth child.
    dropTool (23, rowTop (a));
    ASSERT_EQ (group->getNumChildren(), 4);
    EXPECT_EQ (group->getChild (0), a);
    EXPECT_EQ (group->getChild (3)->getCueTypeId(), 23);
    // Still the two groups made at the start: a tool dropped inside a group adds no wrapping group
    // at the top level.
    EXPECT_EQ (list->getNumChildren(), 2);
}

TEST_F (CueTree, RowsMoveOrCopyWithCtrlAndAGroupNeverGoesIntoItsOwnSubGroup)
{
    auto* from = addGroup ("1");
    auto* to = addGroup ("2");
    auto* a = addComment (*from, "a");
    auto* b = addComment (*from, "b");
    auto* inner = addGroup ("1.3", from);
    // A cue in front of the anchor makes the drop index 1 rather than 0, so the test does not rest
    // on how a group's first place is treated.
    addComment (*to, "first");
    auto* anchor = addComment (*to, "anchor");
    settle();

    // Moved before the anchor, keeping their order.
    select ({ a, b });
    // The description says what kind of thing is dragged, and the cues themselves come from the
    // selection of the source tree. That is why select() has to run first.
    tree().itemDropped ({ CueListUiItem::dragDescription, &tree(), rowTop (anchor) });
    ASSERT_EQ (to->getNumChildren(), 4);
    EXPECT_EQ (to->getChild (1), a);
    EXPECT_EQ (to->getChild (2), b);
    EXPECT_EQ (to->getChild (3), anchor);
    // What is left is the inner group, which was not selected.
    EXPECT_EQ (from->getNumChildren(), 1);

    // Copied with Ctrl: the originals stay.
    settle();
    select ({ anchor });
    // The drop details carry no modifier keys, so Ctrl is set in JUCE's global key state. It is
    // reset straight after the drop, or the later drops in this process would copy too.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    tree().itemDropped ({ CueListUiItem::dragDescription, &tree(), rowMiddle (inner) });
    juce::ModifierKeys::currentModifiers = {};
    ASSERT_EQ (inner->getNumChildren(), 1);
    // The copy is a new object that shares the display name, so a pointer comparison tells it from
    // the original.
    EXPECT_NE (inner->getChild (0), anchor);
    EXPECT_EQ (inner->getChild (0)->getDisplayName(), "anchor");
    EXPECT_EQ (anchor->getParent(), to);

    // A group onto its own sub-group: nothing moves.
    settle();
    select ({ from });
    // The target is the row of the copied cue inside the inner group, two levels below the dragged
    // group. Accepting the drop would make the group its own ancestor, so both parents must be
    // unchanged.
    tree().itemDropped ({ CueListUiItem::dragDescription, &tree(), rowMiddle (inner->getChild (0)) });
    EXPECT_EQ (from->getParent(), list);
    EXPECT_EQ (inner->getParent(), from);

    // The tree follows: the moved rows sit under their new group.
    settle();
    EXPECT_EQ (tree().findItemFor (a)->getParentItem(), tree().findItemFor (to));
}

// Rows dragged down land where they were dropped, in the selection's order:
// the place is the one the user sees, before the moved rows leave it.
TEST_F (CueTree, MovedRowsLandWhereTheyWereDroppedInTheirOrder)
{
    // One drag within a group that starts as a, b, c, d. The drop is made on the top edge of the
    // named row, and the expected order is written as names joined by spaces.
    struct Case
    {
        juce::StringArray dragged;
        juce::String droppedOnTopOf;
        juce::String expected;
    };
    // The drop index counts the rows as they stand before the move, so each dragged row above it
    // lowers the final place by one. For a and c onto d the index is 3, two rows leave from above,
    // and they go in at 1: b a c d. For b and d onto c the index is 2 and b alone lies above,
    // giving 1: a b d c.
    const Case cases[] = {
        { { "a" }, "c", "b a c d" },           // down by one place
        { { "a", "b" }, "d", "c a b d" },      // two rows down
        { { "a", "c" }, "d", "b a c d" },      // rows apart, down
        { { "b", "d" }, "c", "a b d c" },      // one above the place, one below
        { { "d" }, "b", "a d b c" },           // up
        { { "c", "d" }, "b", "a c d b" },      // two rows up
        { { "a", "b" }, "b", "a b c d" },      // onto their own place
        { { "b" }, "c", "a b c d" },           // just below itself: stays
    };

    // One string for the whole group lets a failed check show the complete order at once.
    const auto namesOf = [] (CueGroup& group) {
        juce::StringArray names;
        for (int i = 0; i < group.getNumChildren(); ++i)
            names.add (group.getChild (i)->getDisplayName());
        return names.joinIntoString (" ");
    };

    const auto clearList = [this] {
        tree().clearSelectedItems();
        // Taking child 0 until none is left avoids an index that would shift as the list shrinks.
        while (list->getNumChildren() > 0)
            list->removeCue (list->getChild (0), true);
    };

    for (const auto& c : cases)
    {
        const auto label = c.dragged.joinIntoString (",") + " onto " + c.droppedOnTopOf;
        clearList();
        addGroup ("0");
        auto* group = addGroup ("1");
        for (auto* name : { "a", "b", "c", "d" })
            addComment (*group, name);
        settle();

        // Looks the cue up afresh on each call, so it follows the current order. It relies on the
        // four names being different and gives null for a name that is not in the group.
        const auto named = [group] (const juce::String& name) -> Cue* {
            for (int i = 0; i < group->getNumChildren(); ++i)
                if (group->getChild (i)->getDisplayName() == name)
                    return group->getChild (i);
            return nullptr;
        };

        // The rows below are selected without deselecting the others, so that several can be
        // picked. The selection must be empty beforehand, or rows from elsewhere would be dragged
        // along.
        tree().clearSelectedItems();
        for (auto& name : c.dragged)
            tree().findItemFor (named (name))->setSelected (true, false);
        tree().itemDropped ({ CueListUiItem::dragDescription, &tree(), rowTop (named (c.droppedOnTopOf)) });
        EXPECT_EQ (namesOf (*group), c.expected) << label;

        // The rows follow.
        settle();
        // Comparing the item at each place with the item found for the cue at that place proves
        // the order of the rows, not just that they exist.
        for (int i = 0; i < group->getNumChildren(); ++i)
            EXPECT_EQ (tree().findItemFor (group)->getSubItem (i), tree().findItemFor (group->getChild (i))) << label;
    }

    // The top level: group 1 dropped before group 3.
    clearList();
    auto* one = addGroup ("1");
    auto* two = addGroup ("2");
    auto* three = addGroup ("3");
    auto* four = addGroup ("4");
    settle();
    select ({ one });
    // Group 3 is at index 2, and group 1 leaves from above it, so it goes in at 2 - 1 = 1, between
    // groups 2 and 3.
    tree().itemDropped ({ CueListUiItem::dragDescription, &tree(), rowTop (three) });
    ASSERT_EQ (list->getNumChildren(), 4);
    EXPECT_EQ (list->getChild (0), two);
    EXPECT_EQ (list->getChild (1), one);
    EXPECT_EQ (list->getChild (2), three);
    EXPECT_EQ (list->getChild (3), four);

    // From another list, two rows before a row there: in their order.
    auto* otherList = manager.addNewCueList();
    CueTreeHolder otherHolder;
    otherHolder.tree.setCueList (otherList);
    auto* target = addGroup ("1", otherList);
    addComment (*target, "x");
    auto* y = addComment (*target, "y");
    auto* p = addComment (*one, "p");
    auto* q = addComment (*one, "q");
    settle();
    settle (&otherHolder.tree);
    select ({ p, q });
    // The source component is this tree while the drop is made on the other one, so the cues come
    // from the selection here and the place is worked out there.
    otherHolder.tree.itemDropped ({ CueListUiItem::dragDescription, &tree(), rowTop (y, &otherHolder.tree) });
    // No row leaves the target group, so index 1 is used as it is and both cues go in between x
    // and y.
    EXPECT_EQ (namesOf (*target), "x p q y");
    EXPECT_EQ (one->getNumChildren(), 0);
    otherHolder.tree.setCueList (nullptr);
}

TEST_F (CueTree, RowsDroppedOnAnotherTreeMoveToItsListWithTheirTriggers)
{
    auto* otherList = manager.addNewCueList();
    CueTreeHolder otherHolder;
    otherHolder.tree.setCueList (otherList);

    auto* group = addGroup ("1");
    // The trigger sits on a cue inside the group, and the group is what gets dragged. The move
    // therefore has to carry the triggers of nested cues as well.
    auto* cue = addComment (*group, "triggered");
    cue->getTrigger().setMessage (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100));
    cue->getTrigger().setActive (true);
    auto* target = addGroup ("1", otherList);
    settle();
    settle (&otherHolder.tree);
    // The list must know the trigger before the move, or finding none there afterwards would prove
    // nothing.
    ASSERT_EQ (list->getNumTriggers(), 1);

    select ({ group });
    otherHolder.tree.itemDropped ({ CueListUiItem::dragDescription, &tree(), rowMiddle (target, &otherHolder.tree) });

    EXPECT_EQ (group->getParent(), target);
    EXPECT_EQ (list->getNumChildren(), 0);
    EXPECT_EQ (list->getNumTriggers(), 0);
    // The count is asserted because the next line reads entry 0.
    ASSERT_EQ (otherList->getNumTriggers(), 1);
    EXPECT_EQ (otherList->getTrigger (0)->getCue(), cue);

    // Both trees follow their lists.
    settle (&otherHolder.tree);
    EXPECT_NE (otherHolder.tree.findItemFor (cue), nullptr);
    // The source tree catches up through the message loop, so its lost row is waited for. The cue
    // itself is still alive in the other list, which makes it valid to look it up here.
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return tree().findItemFor (cue) == nullptr; }));
    otherHolder.tree.setCueList (nullptr);
}

TEST_F (CueTree, SnapshotRowsBecomeSnapshotCuesAndAVanishedSourceMakesNothing)
{
    auto* group = addGroup ("1");
    settle();
    tree().findItemFor (group)->setOpen (false); // drops on its row go into it

    // A global snapshot row: the snapshot of the tree's first selected row.
    GlobalSnapshotList snapshots (dataModule.get(), nullptr);
    // The data module outlives this local list, so the pointer is taken back at the end of the
    // test.
    dataModule->setGlobalSnapshotList (&snapshots);
    auto* verse = snapshots.addNewSnapshot ("Verse");
    ASSERT_NE (verse, nullptr);
    {
        GlobalSnapshotTree snapshotTree (&snapshots, dataModule.get());
        auto* row = snapshotTree.getRootFolder().findItemByName (GlobalSnapshotTree::rowNameFor (verse->getId()));
        ASSERT_NE (row, nullptr);
        row->setSelected (true, true);
        // The description is a fixed text that does not name a snapshot. The drop has to find the
        // snapshot through the source tree, which is why the row is selected first.
        EXPECT_EQ (row->getDragSourceDescription().toString(), CueListUiItem::globalSnapshotDescription);

        tree().itemDropped ({ row->getDragSourceDescription(), &snapshotTree, rowMiddle (group) });
        ASSERT_EQ (group->getNumChildren(), 1);
        auto* cue = dynamic_cast<GlobalSnapshotCue*> (group->getChild (0));
        ASSERT_NE (cue, nullptr);
        EXPECT_EQ (cue->getGlobalSnapshotId(), verse->getId());
        EXPECT_EQ (cue->getDisplayName(), "Verse");
    }

    // A plug-in snapshot row.
    auto snapshot = std::make_unique<PluginSnapshot>();
    auto row = std::make_unique<PluginSnapshotComp::snapshotListItem> (nullptr, snapshot.get());
    tree().itemDropped ({ CueListUiItem::pluginSnapshotDescription, row.get(), rowMiddle (group) });
    ASSERT_EQ (group->getNumChildren(), 2);
    // The newest cue is at the front: a drop on the closed group's row inserts at index 0 and
    // pushes the global snapshot cue to index 1.
    auto* pluginCue = dynamic_cast<PluginSnapshotCue*> (group->getChild (0));
    ASSERT_NE (pluginCue, nullptr);
    EXPECT_EQ (pluginCue->getSnapshot(), snapshot.get());

    // Sources that went away during the drag: the row, its snapshot, the tree.
    snapshot.reset();
    // The row is still alive here but the snapshot it was made for has been deleted, so a live
    // source component is not enough to make a cue.
    tree().itemDropped ({ CueListUiItem::pluginSnapshotDescription, row.get(), rowMiddle (group) });
    row.reset();
    // JUCE's drag details refer to their source component weakly, so a component deleted in
    // mid-drag arrives as null. Passing null gives the drop the same view.
    tree().itemDropped ({ CueListUiItem::pluginSnapshotDescription, nullptr, rowMiddle (group) });
    tree().itemDropped ({ CueListUiItem::globalSnapshotDescription, nullptr, rowMiddle (group) });
    // The two cues from the valid drops remain, and the failed ones added nothing at the top level
    // either.
    EXPECT_EQ (group->getNumChildren(), 2);
    EXPECT_EQ (list->getNumChildren(), 1);

    dataModule->setGlobalSnapshotList (nullptr);
}

TEST_F (CueTree, AudioFilesBecomeAudioCuesInReverseOrderAndOtherFilesAreIgnored)
{
    auto* group = addGroup ("1");
    settle();

    juce::StringArray files;
    // The upper-case ending shows that the extension is matched without regard to case. The mp3
    // file is the one to be ignored.
    for (auto name : { "Intro.WAV", "Song.mp3", "Outro.aif", "Hit.aiff" })
    {
        auto file = appData.getHome().getChildFile (name);
        // The contents cannot be decoded, so the cues made below show that the drop goes by the
        // file name and does not need readable audio.
        file.replaceWithText ("not really sound");
        files.add (file.getFullPathName());
    }

    const auto at = rowMiddle (group);
    tree().filesDropped (files, at.x, at.y);

    ASSERT_EQ (group->getNumChildren(), 3);
    // The order is that of putting each accepted file at the front in turn: Intro, then Outro
    // Intro, then Hit Outro Intro.
    const char* expected[] = { "Hit", "Outro", "Intro" };
    for (int i = 0; i < 3; ++i)
    {
        auto* cue = dynamic_cast<AudioCue*> (group->getChild (i));
        ASSERT_NE (cue, nullptr) << i;
        EXPECT_EQ (cue->getDisplayName(), expected[i]);
        // The display name loses the extension, while the stored file name keeps it with its
        // original case.
        EXPECT_TRUE (cue->getAudioFileName().endsWith (juce::String (expected[i]) + (i == 2 ? ".WAV" : i == 1 ? ".aif" : ".aiff")));
    }
}

TEST_F (CueTree, DeleteKeysAskFirstAndDeleteAGroupWithACueInsideItOnce)
{
    SelectionCounter selection;
    tree().addCueSelectionListener (&selection);
    auto* group = addGroup ("1");
    auto* inside = addComment (*group, "inside");
    auto* other = addGroup ("2");
    settle();
    select ({ group, inside });
    // A cue whose group is also selected is left out. Otherwise a delete would first take the
    // group with its cue and then reach for a cue that is gone.
    EXPECT_EQ (tree().getSelectedCues(), juce::Array<Cue*> { group });

    // "No" changes nothing.
    prompts.replyAlert (0);
    // The key counts as handled even when the answer is "No", so it is not passed on to anything
    // else.
    EXPECT_TRUE (tree().keyPressed (juce::KeyPress (juce::KeyPress::deleteKey), &tree()));
    // The size is asserted because the lines below read entry 0.
    ASSERT_EQ (prompts.getAsked().size(), 1u);
    EXPECT_EQ (prompts.getAsked()[0].title, CueListUi::deleteQuestion);
    EXPECT_EQ (prompts.getAsked()[0].message, CueListUi::deleteQuestion);
    EXPECT_EQ (prompts.getAsked()[0].buttons, juce::StringArray ({ "Yes", "No" }));
    EXPECT_EQ (list->getNumChildren(), 2);

    // Ctrl+Backspace, "Yes": the group goes, with its cue.
    prompts.replyAlert (1);
    EXPECT_TRUE (tree().keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey, juce::ModifierKeys::commandModifier, 0),
                                    &tree()));
    ASSERT_EQ (list->getNumChildren(), 1);
    EXPECT_EQ (list->getChild (0), other);
    EXPECT_EQ (tree().getNumSelectedItems(), 0);
    EXPECT_TRUE (selection.last.isEmpty());

    // Plain Backspace is left to the tree; nothing selected asks nothing.
    EXPECT_FALSE (tree().keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey), &tree()));
    EXPECT_TRUE (tree().keyPressed (juce::KeyPress (juce::KeyPress::deleteKey), &tree()));
    // Still the two questions from before: Delete with no selection is handled without asking.
    EXPECT_EQ (prompts.getAsked().size(), 2u);
    // The listener is a local object, so it is taken off the tree before it goes out of scope.
    tree().removeCueSelectionListener (&selection);
}

TEST_F (CueTree, RebuildsKeepOpenGroupsClosedGroupsAndTheSelection)
{
    auto* open = addGroup ("1");
    auto* closed = addGroup ("2");
    auto* selected = addComment (*open, "selected");
    addComment (*closed, "hidden");
    settle();
    tree().findItemFor (closed)->setOpen (false);
    select ({ selected });

    addComment (*open, "new");
    // The new cue reaches the tree as a change message, and the row count shows that the rebuild
    // has run. Without the wait the checks below would look at the old rows.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return tree().findItemFor (open)->getNumSubItems() == 2; }));
    EXPECT_TRUE (tree().findItemFor (open)->isOpen());
    EXPECT_FALSE (tree().findItemFor (closed)->isOpen());
    EXPECT_TRUE (tree().findItemFor (selected)->isSelected());

    // A cue taken out and another put in before the change message arrives
    // leave the count as it was: the rows follow all the same.
    open->removeCue (selected, true);
    // No message loop runs between the removal and this line, so the tree sees one change: from
    // "selected, new" to "new, newcomer". Both have two rows, so a rebuild decided by count would
    // miss it.
    auto* newcomer = addComment (*open, "newcomer");
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return tree().findItemFor (newcomer) != nullptr; }));
    EXPECT_EQ (tree().findItemFor (open)->getNumSubItems(), 2);
}

TEST_F (CueTree, TheTreeIsEnabledAndRepaintsEvery150MsOnlyWithAList)
{
    EXPECT_TRUE (tree().isEnabled());
    EXPECT_EQ (tree().getTimerInterval(), 150);
    EXPECT_FALSE (tree().isRootItemVisible());
    EXPECT_TRUE (tree().isMultiSelectEnabled());
    EXPECT_EQ (tree().findColour (juce::TreeView::dragAndDropIndicatorColourId), juce::Colour (0xff00ff00));

    // Go Next fires the list's first cue when it has no next cue.
    auto* group = addGroup ("1");
    tree().goNext();
    EXPECT_EQ (list->getCurrentCue(), group);

    // Unbinding takes away the root, the timer and the enabled state together, and binding the
    // list again below has to restart the timer.
    tree().setCueList (nullptr);
    EXPECT_FALSE (tree().isEnabled());
    EXPECT_EQ (tree().getRootItem(), nullptr);
    EXPECT_FALSE (tree().isTimerRunning()); // no rows to repaint
    tree().goNext(); // nothing without a list

    tree().setCueList (list);
    EXPECT_EQ (tree().getTimerInterval(), 150);
}

TEST_F (CueTree, AListDeletedUnderTheTreeLeavesItInert)
{
    auto* group = addGroup ("1");
    addComment (*group, "c");
    settle();
    // The item and the row content made from it are kept on purpose while the list is deleted. The
    // items stay in the tree until the next rebuild, so each one must cope with having no cue.
    auto* item = tree().findItemFor (group);
    CueListUiItemContent row (*item);
    row.setSize (600, 35);

    manager.removeCueList (0, false);
    list = nullptr;
    // Two intervals give the repaint timer time to fire while the rows have no cues.
    TestHelpers::runMessageLoopFor (2 * CueListUi::repaintIntervalMs); // timer passes over dead rows

    EXPECT_EQ (tree().getCueList(), nullptr);
    EXPECT_EQ (item->getCue(), nullptr);
    // The height falls back to the value for an item without a cue, the same 20 that a
    // default-made item reports.
    EXPECT_EQ (item->getItemHeight(), 20);
    const auto image = row.createComponentSnapshot (row.getLocalBounds(), true, 1.0f);
    // The snapshot image starts out transparent, so zero alpha in the corner shows that no
    // background was drawn there.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0); // paints nothing
    item->itemDoubleClicked (UiTestSupport::mouseEventAt (tree(), { 50.0f, 10.0f }, {}, 2));
    tree().itemDropped ({ CueListToolItem::dragDescription, nullptr, { 10, 10 } });

    // The rebuild comes last because it takes the root away, and the item is still used in the
    // lines above.
    tree().rebuild (false);
    EXPECT_EQ (tree().getRootItem(), nullptr);
}

TEST_F (CueTree, RowHeightsFollowTheCueKindAndShowMode)
{
    auto* group = addGroup ("1");
    auto* cue = addComment (*group, "c");
    settle();

    EXPECT_EQ (tree().findItemFor (group)->getItemHeight(), 35);
    EXPECT_EQ (tree().findItemFor (cue)->getItemHeight(), 30);
    // Show mode makes group rows 28 pixels higher, from 35 to 63, and leaves comment rows at 30.
    // The height is computed when asked for, so no settle() is needed.
    tree().setShowMode (true);
    EXPECT_EQ (tree().findItemFor (group)->getItemHeight(), 63);
    EXPECT_EQ (tree().findItemFor (cue)->getItemHeight(), 30);

    CueListUiItem orphan;
    EXPECT_EQ (orphan.getItemHeight(), 20);
    EXPECT_EQ (orphan.getUniqueName(), "No Cue");
    // JUCE matches items by their unique name when it restores open rows and the selection. The
    // cue's id keeps cues with equal display names apart.
    EXPECT_EQ (tree().findItemFor (cue)->getUniqueName(), juce::String (cue->getCueUid()));
}

TEST_F (CueTree, TheMenuSetsTheNextCueRenamesAndRemoves)
{
    SelectionCounter selection;
    tree().addCueSelectionListener (&selection);
    // Registered a second time on purpose. The count further down must still rise by one for each
    // notification, and a single removal at the end is enough.
    tree().addCueSelectionListener (&selection);
    auto* group = addGroup ("1");
    auto* cue = addComment (*group, "comment");
    settle();
    auto* item = tree().findItemFor (cue);

    // A right click opens the menu; dismissed, it does nothing.
    prompts.replyMenu (0);
    item->itemClicked (UiTestSupport::mouseEventAt (tree(), { 60.0f, 10.0f },
                                                    juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    ASSERT_EQ (prompts.getAsked().size(), 1u);
    EXPECT_EQ (prompts.getAsked()[0].kind, "menu");
    EXPECT_EQ (list->getNextCue(), nullptr);

    // A left click within the indent opens and closes a group.
    auto* groupItem = tree().findItemFor (group);
    // At x = 3 the click is within the indent and toggles the group; the click at x = 80 further
    // down is on the row itself and leaves it open.
    groupItem->itemClicked (UiTestSupport::mouseEventAt (tree(), { 3.0f, 10.0f }));
    EXPECT_FALSE (groupItem->isOpen());
    groupItem->itemClicked (UiTestSupport::mouseEventAt (tree(), { 3.0f, 10.0f }));
    EXPECT_TRUE (groupItem->isOpen());
    groupItem->itemClicked (UiTestSupport::mouseEventAt (tree(), { 80.0f, 10.0f }));
    EXPECT_TRUE (groupItem->isOpen());

    // The reply is the result id of the menu item, not its position: 3 sets the next cue, 1
    // renames and 2 removes, although the menu lists them in that order.
    prompts.replyMenu (3);
    item->showPopupMenu();
    EXPECT_EQ (list->getNextCue(), cue);
    EXPECT_EQ (prompts.getAsked().back().buttons, juce::StringArray ({ "Set as next cue", "Rename Cue", "Remove Cue" }));
    // Earlier steps have already caused notifications, so the check compares with the count at
    // this point.
    const auto before = selection.calls;
    tree().notifySelectionListeners();
    EXPECT_EQ (selection.calls, before + 1); // registered once

    prompts.replyMenu (1);
    // Renaming asks twice, first through the menu and then for the name, so both replies are
    // queued before the menu opens.
    prompts.replyName ("Intro");
    item->showPopupMenu();
    EXPECT_EQ (prompts.getAsked().back().title, "Rename Cue");
    EXPECT_EQ (cue->getDisplayName(), "Intro");
    prompts.replyMenu (1);
    prompts.replyName ({});
    item->showPopupMenu();
    EXPECT_EQ (cue->getDisplayName(), "comment"); // the default name again

    select ({ cue });
    prompts.replyMenu (2);
    prompts.replyAlert (1);
    item->showPopupMenu(); // the row is deleted while its menu runs
    // The item no longer exists at this point, so the remaining checks go through the group, the
    // list of calls and the tree.
    EXPECT_EQ (group->getNumChildren(), 0);
    EXPECT_GE (selection.calls, 5);
    EXPECT_TRUE (selection.last.isEmpty());
    tree().removeCueSelectionListener (&selection);
}

TEST_F (CueTree, DoubleClickFiresAndTheTimerScrollsTheNextCueIntoView)
{
    // Forty group rows of 35 pixels need 1400 pixels, far more than this height, so the last group
    // starts out of view.
    holder.setSize (400, 200);
    juce::Array<CueGroup*> groups;
    for (int i = 0; i < 40; ++i)
        groups.add (addGroup (juce::String (i + 1)));
    settle();

    // Double-click fires with advance: the next cue moves on.
    list->setNextCue (groups[0]);
    tree().findItemFor (groups[0])->itemDoubleClicked (UiTestSupport::mouseEventAt (tree(), { 50.0f, 10.0f }, {}, 2));
    EXPECT_EQ (list->getCurrentCue(), groups[0]);
    EXPECT_EQ (list->getNextCue(), groups[1]);

    // A next cue far below comes into view on the next timer pass.
    list->setNextCue (groups[39]);
    auto* item = tree().findItemFor (groups[39]);
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] {
        // With false the item position is relative to the tree's content, the same coordinates as
        // the view area. The whole row has to be inside, not just part of it.
        return tree().getViewport()->getViewArea().contains (item->getItemPosition (false));
    }));
}

// The user deletes and moves cues through the tree while the list runs them
// on the 5 ms tick: every change goes through the lists' lock, so the tick
// never meets a cue that is half taken out or already deleted.
TEST_F (CueTree, DeletesAndMovesWhileTheTickRunsTheCues)
{
    ASSERT_TRUE (manager.isTickRunning());
    // The fixed seed repeats the same series of random numbers. The timing against the tick still
    // varies from run to run.
    juce::Random random (5150);

    // Tops the list up to six groups of four cues. Groups that are still there but have lost their
    // cues are not refilled, so empty groups take part as well.
    auto fill = [&] {
        while (list->getNumChildren() < 6)
        {
            auto* group = addGroup (juce::String (list->getNumChildren() + 1));
            for (int i = 0; i < 4; ++i)
            {
                auto* cue = addComment (*group, "c");
                // The times are multiples of 5 ms from 0 to 95, short enough for cues to pass from
                // one phase to the next while rows are being deleted and moved.
                cue->setPreWait (5 * random.nextInt (20));
                cue->setPostWait (5 * random.nextInt (20));
                cue->setDuration (5 * random.nextInt (20));
            }
        }
    };

    // Gives the group itself when it is empty or in one of four draws, and otherwise one of its
    // children. The list must not be empty, because nextInt needs a positive bound; fill() sees to
    // that at the start of each round.
    auto pick = [&]() -> Cue* {
        auto* group = dynamic_cast<CueGroup*> (list->getChild (random.nextInt (list->getNumChildren())));
        if (group == nullptr || group->getNumChildren() == 0 || random.nextInt (4) == 0)
            return group;
        return group->getChild (random.nextInt (group->getNumChildren()));
    };

    int deletes = 0, moves = 0;
    // A second and a half, and on until both have had a few turns (a
    // loaded machine makes each round slow).
    const auto end = juce::Time::getMillisecondCounterHiRes() + 1500.0;
    const auto giveUpAt = juce::Time::getMillisecondCounterHiRes() + TestHelpers::generousMs (15000);
    // Runs for at least 1.5 seconds, then on until there are six deletes and six moves, but never
    // starts a round after the give-up time.
    while ((juce::Time::getMillisecondCounterHiRes() < end || deletes <= 5 || moves <= 5)
           && juce::Time::getMillisecondCounterHiRes() < giveUpAt)
    {
        fill();
        settle();
        for (int i = 0; i < 6; ++i)
            list->fireCue (pick(), false);
        TestHelpers::runMessageLoopFor (random.nextInt (15));

        if (random.nextBool())
        {
            // The two picks may be the same cue, or a group and a cue inside it, so overlapping
            // selections are deleted here too.
            select ({ pick(), pick() });
            prompts.replyAlert (1);
            tree().deleteSelectedCues();
            ++deletes;
        }
        else
        {
            // The target may be the dragged group itself, in which case nothing can move. The
            // counter below therefore counts attempts.
            auto* target = list->getChild (random.nextInt (list->getNumChildren()));
            select ({ pick() });
            tree().itemDropped ({ CueListUiItem::dragDescription, &tree(), rowMiddle (target) });
            ++moves;
        }
    }

    EXPECT_GT (deletes, 5);
    EXPECT_GT (moves, 5);
    // A running cue that had been taken out of the list would no longer name it as its own.
    for (int i = 0; i < list->getNumRunningCues(); ++i)
        EXPECT_EQ (list->getRunningCue (i)->getCueList(), list);
}

TEST_F (CueTree, TheRowButtonsOpenTheTimeEditorsInACallOutBox)
{
    if (! TestHelpers::hasDisplay())
        GTEST_SKIP() << "needs a display";

    auto* group = addGroup ("1");
    auto* cue = addComment (*group, "c");
    cue->setPreWait (1500);
    settle();

    CueListUiItemContent row (*tree().findItemFor (cue));
    row.setSize (600, 30);
    ASSERT_NE (row.getWaitButton(), nullptr);
    EXPECT_EQ (row.getFadeButton(), nullptr); // a comment has no fade time

    // A call-out box sits on the desktop as a top-level window, so it is searched for there and
    // the editor among its children. Null means that no such box is open.
    const auto findEditor = [] () -> DropDownTimeEditor* {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
                for (auto* child : box->getChildren())
                    if (auto* editor = dynamic_cast<DropDownTimeEditor*> (child))
                        return editor;
        return nullptr;
    };

    // triggerClick() posts the click, so the box appears once the message loop has run.
    row.getWaitButton()->triggerClick();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return findEditor() != nullptr; }));
    auto* editor = findEditor();
    EXPECT_EQ (editor->getWidth(), 200);
    // 1500 ms is 1 second and 50 hundredths, which gives the last two fields.
    EXPECT_EQ (editor->getFirstEditor().getText(), "00:00:01:50");
    EXPECT_TRUE (editor->getSecondEditor().isVisible());

    // Return closes the box and takes the editor with it, so the pointer is not used again and the
    // search starts anew.
    editor->getFirstEditor().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return findEditor() == nullptr; }));
}

// A cue dropped from the tool bar shows a name in its row at once, whatever
// its type (the row paints the cue's display name).
TEST_F (CueTree, EveryToolDropsACueWhoseRowShowsAName)
{
    auto* group = addGroup ("1");
    settle();
    for (const int type : { 18, 17, 25, 24, 23, 19, 20, 21, 22, 30, 29, 28, 31, 32, 33, 27, 26 })
    {
        // The children are remembered because the place of the new cue is not fixed: a drop on a
        // group's first place may append. The new cue is then the one that is not in this array.
        juce::Array<Cue*> before;
        for (int i = 0; i < group->getNumChildren(); ++i)
            before.add (group->getChild (i));
        // Into the group: onto it while empty, then above its first row.
        dropTool (type, before.isEmpty() ? rowMiddle (group) : rowTop (before.getFirst()));
        settle();
        ASSERT_EQ (group->getNumChildren(), before.size() + 1) << type;
        Cue* cue = nullptr;
        for (int i = 0; i < group->getNumChildren() && cue == nullptr; ++i)
            if (! before.contains (group->getChild (i)))
                cue = group->getChild (i);
        ASSERT_NE (cue, nullptr);
        EXPECT_EQ (cue->getCueTypeId(), type);
        EXPECT_NE (tree().findItemFor (cue), nullptr) << type;
        // Trimming makes a name of nothing but spaces count as blank.
        EXPECT_TRUE (cue->getDisplayName().trim().isNotEmpty()) << "type " << type << " has a blank row";
    }
}
