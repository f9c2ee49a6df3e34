/*
 * Checks the bar of cue tools that a user drags into a cue list, first item by item and then with
 * a moving pointer. The first test reads ids, sizes, texts and the cue each item makes, and needs
 * no window. The other two drive a FakeMouse over windows on the desktop, so they skip without a
 * display or XTest, and they run the message loop after each input step because the views see a
 * press or a move only once its event is delivered. Both close their views in an inner scope
 * before the cue lists are cleared.
 */
#include "cues/list/Cue.h"
#include "ui/cues/CueListToolFactory.h"
#include "ui/cues/CueListToolItem.h"
#include "ui/cues/CuelistToolbar.h"
#include "ui/cues/CueListComponent.h"
#include "ui/cues/CueListWindow.h"
#include "ui/cues/CueListWindowManager.h"
#include "ui/commands/CommandManager.h"
#include "ui/look/VelarionLook.h"
#include "ui/FakeMouse.h"
#include "ui/UiTestSupport.h"
#include "ui/cues/CueTreeRig.h"
#include "ui/shell/VelarionProcess.h"
#include <memory>

namespace
{
/** A cue list view in miniature: the tool bar over a cue tree, in one drag
    container, on the desktop. */
struct ToolbarAndTree : juce::Component,
                        juce::DragAndDropContainer
{
    // The size is set last: setSize() calls resized(), which places both children in the same
    // step.
    ToolbarAndTree()
    {
        addAndMakeVisible (toolbar);
        addAndMakeVisible (tree);
        setSize (700, 400);
    }

    // The bar takes the top 30 pixels and the tree the rest. At 700 by 400 the tree is 370 high,
    // so its centre, where the drag test drops, is at (350, 215).
    void resized() override
    {
        toolbar.setBounds (0, 0, getWidth(), 30);
        tree.setBounds (0, 30, getWidth(), getHeight() - 30);
    }

    CuelistToolbar toolbar;
    CueListUi tree;
};

} // namespace

TEST (CuelistToolbar, HoldsTheEighteenCueTypesInOrderAsSquareItemsWithTwoLineTooltips)
{
    CuelistToolbar toolbar;
    // Eighteen items of 30 pixels take 540 of the 580, so every item has room for its full square.
    toolbar.setBounds (0, 0, 18 * 30 + 40, 30);

    // One table serves three checks, since an item's id is also the type id of the cue it makes.
    // It holds each id from 16 to 33 once, in the order of the bar and not of the numbers.
    const int expectedIds[] = { 16, 18, 17, 25, 24, 23, 19, 20, 21, 22, 30, 29, 28, 31, 32, 33, 27, 26 };
    // Fatal on a mismatch, because the loop below indexes both the bar and the table from 0 to 17.
    ASSERT_EQ (toolbar.getNumItems(), 18);

    for (int i = 0; i < 18; ++i)
    {
        // The cast gives null for a missing item as well as for one of another class, so the next
        // line catches both.
        auto* item = dynamic_cast<CueListToolItem*> (toolbar.getItemComponent (i));
        ASSERT_NE (item, nullptr) << i;
        EXPECT_EQ (item->getItemId(), expectedIds[i]);
        EXPECT_EQ (item->getCueTypeId(), expectedIds[i]);
        EXPECT_EQ (item->getWidth(), 30) << i;
        EXPECT_EQ (item->getHeight(), 30) << i;
        // Two lines means exactly one line break inside the text.
        EXPECT_EQ (juce::StringArray::fromLines (item->getTooltip()).size(), 2) << i;

        // Each item makes a cue of its own type, owned by the caller.
        std::unique_ptr<Cue> cue (item->createCue());
        ASSERT_NE (cue, nullptr) << i;
        EXPECT_EQ (cue->getCueTypeId(), expectedIds[i]);
    }

    // The loop has already asserted this cast for every index, so the results here are used
    // without another check.
    auto* first = dynamic_cast<CueListToolItem*> (toolbar.getItemComponent (0));
    EXPECT_EQ (first->getButtonText(), "Cue Group");
    // The space after "cues" is part of the expected text; trimming it on either side fails the
    // test.
    EXPECT_EQ (first->getTooltip(), "Drag to create a Cue Group\nThis cue can contain other cues ");
    // Index 13 is the item with id 31 in the table above.
    auto* audio = dynamic_cast<CueListToolItem*> (toolbar.getItemComponent (13));
    EXPECT_EQ (audio->getButtonText(), "Audio Playback Cue");
    EXPECT_EQ (audio->getTooltip(), "Drag to create an Audio Cue\nThis cue lets you play back an audio file");

    CueListToolFactory factory;
    // 15 and 34 lie just outside the known ids, and the factory must answer null for them instead
    // of some fallback item.
    EXPECT_EQ (factory.createItem (15), nullptr);
    EXPECT_EQ (factory.createItem (34), nullptr);
    juce::Array<int> all, defaults;
    factory.getAllToolbarItemIds (all);
    factory.getDefaultItemSet (defaults);
    // Arrays compare element by element, so the default bar must hold every tool the factory
    // knows, in the same order.
    EXPECT_EQ (all, defaults);
}

// One real drag through the X server: pressing a tool item starts the drag
// at once; a click makes nothing, moving onto the tree and releasing drops
// a new cue there.
TEST (CuelistToolbar, ARealDragOfAToolItemOntoTheTreeMakesACue)
{
    // GTEST_SKIP returns from the test, so nothing below is built when there is no display.
    if (! TestHelpers::hasDisplay())
        GTEST_SKIP() << "needs a display";
    FakeMouse mouse;
    if (! mouse.isAvailable())
        GTEST_SKIP() << "needs the XTest extension (libxtst6)";

    // Declared before the data module and so destroyed after it: the folder outlasts everything
    // that may write there.
    TemporaryAppDataFolder appData;
    auto dataModule = DataModule::createWithoutAudioCore();
    auto* list = dataModule->getCueListManager().addNewCueList();

    XWindows::KeyboardLock inputLock;
    {
        ToolbarAndTree view;
        view.tree.setCueList (list);
        // Out of the way of the windows other tests open side by side.
        view.setTopLeftPosition (1180, 640);
        view.addToDesktop (0);
        view.setVisible (true);
        view.toFront (true);
        // The screen positions read below mean something only once the window has its peer on the
        // desktop.
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return view.isShowing() && view.getPeer() != nullptr; }));
        TestHelpers::runMessageLoopFor (100);

        // Index 5 carries id 23 in the first test's table, the type expected of the dropped cue at
        // the end.
        auto* item = view.toolbar.getItemComponent (5); // "Midi Send"
        ASSERT_NE (item, nullptr);
        const auto press = item->getScreenBounds().getCentre();
        const auto drop = view.tree.getScreenBounds().getCentre();

        // A click without moving starts a drag and ends it where it began:
        // no cue.
        mouse.moveTo (press);
        // Lets the move arrive first, so that the press lands on the item.
        TestHelpers::runMessageLoopFor (50);
        mouse.setButton (true);
        EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return view.isDragAndDropActive(); }));
        mouse.setButton (false);
        EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! view.isDragAndDropActive(); }));
        // Read only after the drag is over; read earlier, the count would be 0 whatever the
        // release did.
        EXPECT_EQ (list->getNumChildren(), 0);

        // Pressed, the drag starts at once, before any move.
        mouse.setButton (true);
        EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return view.isDragAndDropActive(); }));

        for (int step = 1; step <= 10; ++step)
        {
            // Multiplying before dividing makes the last step land exactly on the drop point: a
            // way of (50, 200) gives (5, 20) at step 1 and (50, 200) at step 10.
            mouse.moveTo (press + (drop - press) * step / 10);
            TestHelpers::runMessageLoopFor (20);
        }
        mouse.setButton (false);

        EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return list->getNumChildren() == 1; }));
        ASSERT_EQ (list->getNumChildren(), 1);
        // The new cue does not sit in the list itself: the list gets a group, and the cue is that
        // group's only child.
        auto* group = dynamic_cast<CueGroup*> (list->getChild (0));
        ASSERT_NE (group, nullptr);
        ASSERT_EQ (group->getNumChildren(), 1);
        EXPECT_EQ (group->getChild (0)->getCueTypeId(), 23);

        // The tree lets go of the list while the list still exists; the list is cleared after this
        // block.
        view.tree.setCueList (nullptr);
    }
    dataModule->getCueListManager().clear();
}

// At the narrowest a cue list window can be, every cue type stays on the
// bar (none in its overflow menu, from which no drag starts), and a real
// press on each starts its drag.
TEST (CuelistToolbar, EveryItemStartsADragInACueListWindowAtItsNarrowest)
{
    if (! TestHelpers::hasDisplay())
        GTEST_SKIP() << "needs a display";
    FakeMouse mouse;
    if (! mouse.isAvailable())
        GTEST_SKIP() << "needs the XTest extension (libxtst6)";

    UiTestSupport::ScopedDefaultLook<VelarionLook> look;
    TemporaryAppDataFolder appData;
    auto dataModule = DataModule::createWithoutAudioCore();
    auto& lists = dataModule->getCueListManager();
    auto* list = lists.addNewCueList();
    {
        CueListWindowManager windows (*dataModule, lists);
        windows.showCueListWindow (list);
        auto* window = windows.findWindow (list);
        ASSERT_NE (window, nullptr);
        // Asks for a width of 100, below what the window allows, so its limits have to raise it.
        // The next line pins that limit at 480.
        window->setBoundsConstrained ({ 1180, 560, 100, 100 });
        ASSERT_EQ (window->getWidth(), 480);
        window->toFront (true);
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return window->isShowing() && window->getPeer() != nullptr; }));
        TestHelpers::runMessageLoopFor (100);

        auto& toolbar = window->getView().getToolbar();
        // Here the container is some parent of the bar inside the window, so it is looked up; null
        // would mean that no drag can start.
        auto* container = juce::DragAndDropContainer::findParentDragContainerFor (&toolbar);
        ASSERT_NE (container, nullptr);
        UiTestSupport::saveArtefact (window->createComponentSnapshot (window->getLocalBounds()),
                                     "CueListWindowAt480.png");

        ASSERT_EQ (toolbar.getNumItems(), 18);
        for (int i = 0; i < toolbar.getNumItems(); ++i)
        {
            auto* item = toolbar.getItemComponent (i);
            ASSERT_NE (item, nullptr);
            SCOPED_TRACE (item->getItemId());
            EXPECT_EQ (item->getParentComponent(), &toolbar) << "in the overflow menu";
            // JUCE's Toolbar hides an item that does not fit but keeps it as a child until the
            // overflow menu opens, so the parent check alone would miss it.
            EXPECT_TRUE (item->isShowing());
            EXPECT_TRUE (toolbar.getLocalBounds().contains (item->getBounds())) << item->getBounds().toString();
            // Eighteen items in at most 480 pixels get about 26 each, less than the 30 of the
            // first test. They have to shrink, and 20 is the least accepted.
            EXPECT_GE (item->getWidth(), 20);
        }

        XWindows::KeyboardLock inputLock;
        for (int i = 0; i < toolbar.getNumItems(); ++i)
        {
            auto* item = toolbar.getItemComponent (i);
            SCOPED_TRACE (item->getItemId());
            mouse.moveTo (item->getScreenBounds().getCentre());
            TestHelpers::runMessageLoopFor (30);
            mouse.setButton (true);
            EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return container->isDragAndDropActive(); }))
                << "no drag started from the item";
            mouse.setButton (false);
            // The drag must be over before the next pass, or it could pass for the next item's
            // drag.
            EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! container->isDragAndDropActive(); }));
        }
        EXPECT_EQ (list->getNumChildren(), 0); // clicks make no cue
        windows.closeAllWindows();
    }
    CommandManager::release();
    lists.clear();
}
