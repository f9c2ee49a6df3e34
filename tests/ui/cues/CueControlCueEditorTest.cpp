// The "Control Cues" page: command, list and cue pickers, the group that
// holds the cue disabled as a target, targets deleted elsewhere, and a cue
// set up here acting on another list when fired.
#include "CueEditorRig.h"
#include "cues/actions/CueControlCue.h"
#include "ui/cues/CueControlCueEditor.h"

namespace
{
// Sets up two lists for the pickers. The rig's list holds groups 1 and 2, with the control cue
// inside group 1; the other list holds groups 10 and 20. Picker item ids follow that order
// starting at 1, so item 2 of the other list's cues is group 20, which is child 1.
class CueControlPage : public CueEditorRig
{
protected:
    void SetUp() override
    {
        CueEditorRig::SetUp();
        other = manager.addNewCueList();
        home = addGroup ("1");
        away = addGroup ("2");
        control = dynamic_cast<CueControlCue*> (addCue (CueControlCue::typeId, *home));
        for (auto number : { "10", "20" })
        {
            auto* group = new CueGroup();
            group->setCueNumber (number);
            // Index -1 appends, so 10 becomes child 0 and 20 child 1, the order the tests count
            // on.
            other->insertCue (group, -1, false);
        }
        settle();
    }

    // Selects the cue directly in the area and returns its first tab. The cue has to be a cue
    // control cue, since the result of the cast is dereferenced at once.
    CueControlCueEditor& open (Cue* cue)
    {
        area.cueSelectionChanged ({ cue });
        return *dynamic_cast<CueControlCueEditor*> (area.getEditor()->getTabContentComponent (0));
    }

    // The synchronous notification lets the page write to the cue before setSelectedId returns;
    // the short loop run then delivers the change messages this queued, so the page can refresh
    // itself.
    static void choose (juce::ComboBox& combo, int itemId)
    {
        combo.setSelectedId (itemId, juce::sendNotificationSync);
        TestHelpers::runMessageLoopFor (20);
    }

    // Only real items are collected; the "Select List" placeholder is not one of them.
    static juce::StringArray itemTexts (juce::ComboBox& combo)
    {
        juce::StringArray texts;
        for (int i = 0; i < combo.getNumItems(); ++i)
            texts.add (combo.getItemText (i));
        return texts;
    }

    // A test that removes this list from the manager also sets the pointer to null, so nothing
    // reaches for the list afterwards.
    CueList* other = nullptr;
    CueGroup* home = nullptr;
    CueGroup* away = nullptr;
    CueControlCue* control = nullptr;
};
} // namespace

TEST_F (CueControlPage, CommandsMapToTheActionsAndShowTheCuePickerWhenItIsUsed)
{
    auto& page = open (control);
    auto& command = page.getCommandPicker();
    EXPECT_EQ (command.getName(), "cmbCommand");
    EXPECT_EQ (itemTexts (command),
               juce::StringArray ("Fire Cue", "Fire Next Cue In List", "Go To Cue (Set as \"Next\")", "Arm List"));
    EXPECT_EQ (command.getSelectedId(), 2) << "a new cue goes next";
    EXPECT_FALSE (page.getCuePicker().isVisible());

    // Stored before any command is chosen, so each case can show that switching commands leaves
    // the target alone, even while the cue picker is hidden.
    control->externalCueId = away->getCueUid();
    struct Case
    {
        int item, action;
        const char* name;
        bool usesCue;
    };
    // Item ids are not action values: items 1, 2, 3, 4 stand for actions 1, 0, 2, 3. The page
    // opens on item 2, so that case comes last; JUCE's ComboBox reports nothing when the selected
    // id stays the same. In this order each step also flips the cue picker's visibility.
    const Case cases[] = {
        { 1, 1, "Fire Cue", true },
        { 4, 3, "Arm List", false },
        { 3, 2, "Set Next Cue", true },
        { 2, 0, "Go Next", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        choose (command, c.item);
        EXPECT_EQ (control->controlAction, c.action);
        EXPECT_EQ (control->getDisplayName(), c.name);
        EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return page.getCuePicker().isVisible() == c.usesCue; }));
        EXPECT_EQ (control->externalCueId, away->getCueUid()) << "the target cue stays stored";
    }
}

TEST_F (CueControlPage, ListAndCuePickersStoreUidsAndTheOwnGroupCannotBeChosen)
{
    control->controlAction = CueControlCue::fireCue;
    auto& page = open (control);
    auto& lists = page.getListPicker();
    auto& cues = page.getCuePicker();
    EXPECT_EQ (itemTexts (lists), juce::StringArray (list->getDisplayName(), other->getDisplayName()));
    // Id 0 is JUCE's "nothing selected", which is why the items count from 1.
    EXPECT_EQ (lists.getSelectedId(), 0);
    EXPECT_EQ (lists.getTextWhenNothingSelected(), "Select List");
    EXPECT_EQ (cues.getNumItems(), 0);

    choose (lists, 1);
    EXPECT_EQ (control->externalListId, list->getCueUid());
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return cues.getNumItems() == 2; }));
    EXPECT_EQ (itemTexts (cues), juce::StringArray ("1 - " + home->getDisplayName(), "2 - " + away->getDisplayName()));
    EXPECT_FALSE (cues.isItemEnabled (1)) << "the group that holds the cue";
    EXPECT_TRUE (cues.isItemEnabled (2));
    choose (cues, 2);
    EXPECT_EQ (control->externalCueId, away->getCueUid());

    // Another list: the cue id stays, but names none of its cues.
    choose (lists, 2);
    EXPECT_EQ (control->externalListId, other->getCueUid());
    EXPECT_EQ (control->externalCueId, away->getCueUid());
    const auto firstOfOther = "10 - " + other->getChild (0)->getDisplayName();
    // Both lists hold two cues, so a wait for two items would succeed on the old contents. Waiting
    // for a text found only in the other list proves that the picker was refilled.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return itemTexts (cues).contains (firstOfOther); }));
    EXPECT_EQ (cues.getSelectedId(), 0);
    // The group holding the control cue is not in this list, so no item is disabled.
    for (int item = 1; item <= cues.getNumItems(); ++item)
        EXPECT_TRUE (cues.isItemEnabled (item));

    // A cue control cue straight in its target list may choose itself.
    auto* direct = new CueControlCue();
    direct->controlAction = CueControlCue::fireCue;
    direct->externalListId = list->getCueUid();
    // Appended at the top level after groups 1 and 2, so it becomes item 3 of its own target list.
    list->insertCue (direct, -1, false);
    settle();
    auto& directPage = open (direct);
    ASSERT_EQ (directPage.getCuePicker().getNumItems(), 3);
    EXPECT_TRUE (directPage.getCuePicker().isItemEnabled (3));
    choose (directPage.getCuePicker(), 3);
    EXPECT_EQ (direct->externalCueId, direct->getCueUid());
}

TEST_F (CueControlPage, TargetsDeletedElsewhereLeaveEmptyChoicesAndTheIdsKept)
{
    control->controlAction = CueControlCue::fireCue;
    // The targets are set before the page opens, so this also checks that stored uids are turned
    // back into picker items: second list, second cue.
    control->externalListId = other->getCueUid();
    control->externalCueId = other->getChild (1)->getCueUid();
    auto& page = open (control);
    ASSERT_EQ (page.getListPicker().getSelectedId(), 2);
    ASSERT_EQ (page.getCuePicker().getSelectedId(), 2);
    // Copied now, because the list and the cue these ids came from are both removed below.
    const auto listId = control->externalListId, cueId = control->externalCueId;

    // The target cue goes: its list stays chosen, no cue.
    other->removeCue (other->getChild (1), true);
    // Sent by hand to make the page reload its pickers after the removal.
    control->sendChangeMessage();
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return page.getCuePicker().getNumItems() == 1; }));
    EXPECT_EQ (page.getCuePicker().getSelectedId(), 0);
    EXPECT_EQ (page.getListPicker().getSelectedId(), 2);

    // The target list goes: "Select List" and no cues to choose from.
    manager.removeCueList (manager.indexOfCueList (other), false);
    other = nullptr;
    control->sendChangeMessage();
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return page.getListPicker().getNumItems() == 1; }));
    EXPECT_EQ (page.getListPicker().getSelectedId(), 0);
    EXPECT_TRUE (page.getListPicker().getText().isEmpty()) << "\"Select List\" shows";
    EXPECT_EQ (page.getCuePicker().getNumItems(), 0);
    EXPECT_EQ (control->externalListId, listId);
    EXPECT_EQ (control->externalCueId, cueId);

    // A choice in a cue picker that no longer matches its list writes nothing.
    page.getCuePicker().addItem ("stale", 7);
    // Id 7 matches no cue, as the target list is gone, so the page has to drop the choice and keep
    // the stored uid.
    choose (page.getCuePicker(), 7);
    EXPECT_EQ (control->externalCueId, cueId);
}

TEST_F (CueControlPage, ACueSetUpHereFiresTheOtherListsCue)
{
    auto& page = open (control);
    // The order matters: the cue picker has nothing to offer until a list is chosen, and its
    // refill has to be awaited before item 2 can be picked.
    choose (page.getCommandPicker(), 1);
    choose (page.getListPicker(), 2);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return page.getCuePicker().getNumItems() == 2; }));
    choose (page.getCuePicker(), 2);
    auto* target = other->getChild (1);

    // The control cue is fired in its own list, yet the effect is looked for in the other one,
    // where group 20 must become the current cue.
    ASSERT_TRUE (list->fireCue (control, false));
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return other->getCurrentCue() == target; }));
}
