/*
 * Checks which pages the editor of a cue offers, how the editor area follows the selection, and
 * what the page does once its cue is gone. Selections made with choose, the mouse or the keys are
 * awaited by running the message loop, while a direct call of cueSelectionChanged is relied on at
 * once. The last test needs a real window and real input, so it is skipped where there is no
 * display or no XTest.
 */
#include "CueEditorRig.h"
#include "ui/FakeMouse.h"
#include "ui/UiTestSupport.h"
#include "ui/shell/VelarionProcess.h"
#include "look/ColourPalette.h"

using CueEditorArea_ = CueEditorRig;

TEST (CueEditorTabs, EachTypeShowsItsPagesThenCue)
{
    auto dataModule = DataModule::createWithoutAudioCore();
    const std::pair<int, juce::StringArray> cases[] = {
        { 0, { "Cue" } },
        { 16, { "Cue" } },
        { 17, { "Plugin Snapshot Settings", "Snapshot Filter", "Cue" } },
        { 22, { "Tempo Settings", "Cue" } },
        { 24, { "Midi Routing", "Key Zones & Filter", "Cue" } },
        { 27, { "Comment", "Cue" } },
        { 31, { "Source", "Levels", "Cue" } },
        { 33, { "Levels", "Cue" } },
    };

    for (const auto& [type, tabs] : cases)
    {
        std::unique_ptr<Cue> cue (CueFactory::createCueOfType (type));
        ASSERT_NE (cue, nullptr) << type;
        // Declared after the cue it refers to, so the editor is destroyed first.
        CueEditorBase editor (*cue, *dataModule);
        EXPECT_EQ (editor.getTabNames(), tabs) << type;
        // The basics page is the last tab however many come before it: index 2 for type 17, index
        // 0 for type 16.
        EXPECT_EQ (editor.getTabContentComponent (editor.getNumTabs() - 1), &editor.getBasicsEditor()) << type;
    }

    // Also covers the types in this range that the table leaves out: each must offer at least one
    // page.
    for (int type = 17; type <= 33; ++type)
        EXPECT_EQ (CueEditorBase::getTypeTabNames (type).size() > 0, true) << type;
}

TEST_F (CueEditorArea_, FollowsTheTreeSelectionAndKeepsTheTabIndexWhereItCan)
{
    auto* group = addGroup ("1");
    auto* audioA = addCue (31, *group);
    auto* audioB = addCue (31, *group);
    auto* tempo = addCue (22, *group);
    settle();

    choose ({ audioA });
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([this] { return tabNames().size() == 3; }));
    area.getEditor()->setCurrentTabIndex (2);

    choose ({ audioB });
    // Both audio cues have three tabs, so the tab count could not tell the new editor from the old
    // one; the edited cue can.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return area.getEditor() != nullptr && basics().getCue() == audioB; }));
    EXPECT_EQ (area.getEditor()->getCurrentTabIndex(), 2);
    EXPECT_EQ (area.getEditor()->getBounds(), area.getLocalBounds());

    choose ({ tempo });
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([this] { return tabNames().size() == 2; }));
    // Index 2 does not exist among two tabs, so the editor falls back to the first page and not to
    // the nearest one.
    EXPECT_EQ (area.getEditor()->getCurrentTabIndex(), 0);
    EXPECT_EQ (area.getEditor()->getCurrentTabName(), "Tempo Settings");

    choose ({ group, audioA });
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([this] { return tabNames().size() == 1; }));
    // With several cues selected, the first is the one edited; here that is the group, whose only
    // page is "Cue".
    EXPECT_EQ (basics().getCue(), group);

    tree().clearSelectedItems();
    tree().notifySelectionListeners();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([this] { return area.getEditor() == nullptr; }));
    const auto image = area.createComponentSnapshot (area.getLocalBounds());
    // With no editor the area's own background shows.
    EXPECT_TRUE (UiTestSupport::near (image.getPixelAt (300, 200), colourPanelBackground)) << UiTestSupport::hex (image.getPixelAt (300, 200));
}

TEST_F (CueEditorArea_, AnEditorWhoseCueIsDeletedWritesNothingUntilTheAreaIsRebuilt)
{
    auto* group = addGroup ("1");
    auto* comment = addCue (27, *group);
    settle();
    area.cueSelectionChanged ({ comment });
    auto& page = basics();

    // The area is not told of the removal, so the page stays up without a cue. A keystroke and a
    // return cover both ways of writing, at once and on commit.
    group->removeCue (comment, true);
    type (page.getNumberField(), "9");
    pressReturn (page.getPreWaitField());
    EXPECT_EQ (page.getCue(), nullptr);

    area.cueSelectionChanged ({});
    EXPECT_EQ (area.getEditor(), nullptr);
}

// The editor edits the cue the tree shows selected, however the selection
// changed: a real click on one of several selected rows (which JUCE's tree
// settles only when the button goes up), the arrow keys, and calls.
TEST_F (CueEditorArea_, TheEditorFollowsClicksKeysAndCallsToTheSelection)
{
    if (! TestHelpers::hasDisplay())
        GTEST_SKIP() << "needs a display";
    FakeMouse mouse;
    if (! mouse.isAvailable())
        GTEST_SKIP() << "needs the XTest extension (libxtst6)";

    auto* group = addGroup ("1");
    auto* a = addCue (27, *group);
    auto* b = addCue (27, *group);
    auto* c = addCue (27, *group);
    settle();

    // Held to the end of the test, because real keys go to whichever window has the display's
    // focus.
    XWindows::KeyboardLock inputLock;
    // Out of the way of the windows other tests open side by side.
    holder.setTopLeftPosition (1180, 200);
    holder.addToDesktop (0);
    holder.setVisible (true);
    holder.toFront (true);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([this] { return holder.isShowing() && holder.getPeer() != nullptr; }));
    TestHelpers::runMessageLoopFor (100);

    const auto editedCue = [this]() -> Cue* { return area.getEditor() != nullptr ? basics().getCue() : nullptr; };
    // Tree and editor must agree at the same moment: the cue is the only one selected and also the
    // one edited.
    const auto shows = [&] (Cue* cue) {
        return TestHelpers::runMessageLoopUntil ([&] {
            const auto selected = tree().getSelectedCues();
            return selected.size() == 1 && selected.getFirst() == cue && editedCue() == cue;
        });
    };
    // Puts the state into the failure messages, with "?" for a cue other than the three.
    const auto describe = [&] {
        juce::String text = "selected:";
        for (auto* cue : tree().getSelectedCues())
            text << " " << (cue == a ? "A" : cue == b ? "B" : cue == c ? "C" : "?");
        const auto* edited = editedCue();
        return text + ", edited: " + (edited == a ? "A" : edited == b ? "B" : edited == c ? "C" : "none");
    };

    choose ({ a, b, c });
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return editedCue() == a; })) << describe();

    // A click on B, one of the selected rows: B alone stays selected and is
    // the one edited.
    const auto rowB = tree().findItemFor (b)->getItemPosition (false).getCentre();
    // The row's position is relative to the tree's scrolled content, so it is converted from the
    // viewed component to screen coordinates.
    mouse.click (tree().getViewport()->getViewedComponent()->localPointToGlobal (rowB));
    EXPECT_TRUE (shows (b)) << "after the click on B: " << describe();

    // The arrow keys move the selection, and the editor with it.
    const auto window = (unsigned long) (juce::pointer_sized_int) holder.getPeer()->getNativeHandle();
    constexpr unsigned long downKey = 0xff54, upKey = 0xff52; // XK_Down, XK_Up
    tree().grabKeyboardFocus();
    ASSERT_TRUE (XWindows::sendKey (window, downKey));
    EXPECT_TRUE (shows (c)) << "after Down: " << describe();
    // C is selected by now, so two steps up pass B and end on A.
    ASSERT_TRUE (XWindows::sendKey (window, upKey));
    ASSERT_TRUE (XWindows::sendKey (window, upKey));
    EXPECT_TRUE (shows (a)) << "after Up, Up: " << describe();

    // A selection made by a call.
    tree().findItemFor (c)->setSelected (true, true);
    EXPECT_TRUE (shows (c)) << "after selecting C by a call: " << describe();

    // Takes the window off the desktop while the input lock is still held.
    holder.removeFromDesktop();
}
