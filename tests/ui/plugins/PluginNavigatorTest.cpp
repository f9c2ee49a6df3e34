/*
 * Checks the navigator's tree against a real data module: chains and plug-ins are created, moved,
 * renamed and removed in the model, and the tests read back rows, selection, windows and painted
 * pixels. Input goes the other way by calling the rows' and list's mouse and drop handlers or by
 * triggering buttons, with menu and alert answers queued in advance in the scripted prompts. Model
 * changes are mostly expected in the tree at once, while triggered clicks and the selection shown
 * on rows need the message loop to run first. Tests that need a plug-in skip themselves when the
 * test plug-ins are not built.
 */
#include "engine/AudioCore.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/processors/VrProcessorBaseMidiProperties.h"
#include "library/DataModule.h"
#include "library/plugins/PluginSlots.h"
#include "library/plugins/PluginManager.h"
#include "plugins/TestPlugins.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"
#include "look/ColourPalette.h"
#include "ui/look/VelarionLook.h"
#include "ui/plugins/NavigatorItemContent.h"
#include "ui/plugins/PluginNavigator.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/commands/CommandManager.h"
#include <gtest/gtest.h>

using namespace UiTestSupport;

namespace
{
using Row = PluginNavigatorList::PluginNavigatorItem;
using Content = Row::NavigatorItemContent;

/** A data module with its audio core, a window manager with one active view
    set, and the navigator on both, shown in a window so rows paint. */
class PluginNavigatorTest : public ::testing::Test
{
protected:
    // The view set is added and recalled, and the window manager is listening to the data module,
    // before the navigator is built on both, so no test starts without an active view set.
    PluginNavigatorTest()
    {
        windows.addNewViewSet (false);
        windows.recallViewSet (0);
        dataModule->addProcessorAddRemoveListener (&windows);
        navigator = std::make_unique<PluginNavigator> (&windows, dataModule.get());
        navigator->setSize (300, 400);
    }

    // Teardown runs against the order of construction. The navigator goes first because it was
    // given plain pointers to the window manager and the data module. The window manager stays
    // registered until the processors are removed, so it still hears about each of them. The
    // members themselves are destroyed after this body, in reverse order of declaration.
    ~PluginNavigatorTest() override
    {
        navigator.reset();
        dataModule->removeAllProcessors();
        dataModule->removeProcessorAddRemoveListener (&windows);
        CommandManager::release();
    }

    ChainManager& chains() { return dataModule->getAudioCore()->getChainManager(); }
    PluginNavigatorList& list() { return navigator->getList(); }

    // Creates an empty chain at the end of the chain order. The data module's chain manager keeps
    // it, so the pointer is of use only until removeChain.
    ProcessorChain* chain (const juce::String& name) { return chains().createChain (name, {}, false, {}, false); }

    // Gives null when the gain plug-in cannot be described, which the tests take as "not built"
    // and skip.
    std::unique_ptr<juce::PluginDescription> gainType()
    {
        return TestPlugins::describe (dataModule->getPluginManager().getFormatManager(), PluginFormatList::vst3Index,
                                      "VelarionTestGain");
    }

    /** A gain plug-in named name, at the end of the chain or alone in the graph. */
    PluginContainer* plugIn (const juce::String& name, ProcessorChain* into = nullptr)
    {
        auto type = gainType();
        if (type == nullptr)
            return nullptr;
        PluginContainer* slot = nullptr;
        if (into != nullptr)
        {
            // Loading into a chain takes two steps: the slot is made for that chain, then added to
            // it, where -1 means at the end. A plug-in alone in the graph takes the single
            // addPlugin call below.
            slot = dataModule->getPluginSlots().loadPlugin (*type, 0, false, into);
            if (slot != nullptr)
                into->addPlugin (slot, -1);
        }
        else
        {
            slot = dataModule->getPluginSlots().addPlugin (*type, true, nullptr);
        }
        // The name is set after the plug-in has joined, so its row may already exist by then. That
        // does no harm to layoutOf, which asks the processor for its name on every call.
        if (slot != nullptr)
            slot->setProcessorName (name, true);
        return slot;
    }

    /** The rows' own names: a row's sub-rows in brackets, "-" for a row
        whose processor is gone. */
    static juce::String layoutOf (const juce::TreeViewItem& item)
    {
        juce::StringArray names;
        for (int i = 0; i < item.getNumSubItems(); ++i)
        {
            auto* row = dynamic_cast<Row*> (item.getSubItem (i));
            auto* p = row != nullptr ? row->getProcessor() : nullptr;
            // The qualified call asks the base class for the name, bypassing any getName of
            // PluginContainer's own, since the tests compare with the name that plugIn set rather
            // than the plug-in type's.
            auto text = p == nullptr ? juce::String ("-")
                        : dynamic_cast<PluginContainer*> (p) != nullptr ? p->VrProcessorBase::getName()
                                                                       : p->getName();
            // Recurses for the level below. For a chain Strings holding Violin and Viola the inner
            // call returns "Violin,Viola" and the text becomes "Strings[Violin,Viola]"; a chain
            // without plug-ins gets no brackets.
            if (row != nullptr && row->getNumSubItems() > 0)
                text << "[" << layoutOf (*row) << "]";
            names.add (text);
        }
        return names.joinIntoString (",");
    }

    juce::String layout() { return layoutOf (list().getRootFolder()); }

    // Null when the processor has no row, which some tests expect after a removal. The row is
    // looked up afresh on each call, so tests need not keep a row pointer across changes of the
    // tree.
    Row* rowOf (VrProcessorBase* p) { return PluginNavigatorList::findRow (&list().getRootFolder(), p); }

    // Calls the row's handler directly, without hit testing, so it works wherever the row stands
    // in the list. Only x matters to the callers: near the left edge it opens or closes a chain
    // row. A failed ASSERT here leaves this helper but not the test that called it.
    void click (VrProcessorBase* p, juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                float x = 60.0f)
    {
        auto* row = rowOf (p);
        ASSERT_NE (row, nullptr);
        row->itemClicked (mouseEventAt (list(), { x, 5.0f }, mods));
    }

    bool windowShowing (PluginContainer* p) { return PluginNavigatorList::isPluginWindowShowing (windows, p); }

    // Declaration order matters from here on: the look and the data folder are in place before the
    // data module is made, and the window manager takes its pointer from that module. Destruction
    // runs the other way round.
    ScopedDefaultLook<VelarionLook> look; // the icon buttons' colours
    TemporaryAppDataFolder folder;
    ScriptedPrompts prompts;
    DataModule::Ptr dataModule = new DataModule (std::make_unique<PluginManager>());
    PluginWindowManager windows { dataModule.get() };
    std::unique_ptr<PluginNavigator> navigator;
};

const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);
} // namespace

TEST_F (PluginNavigatorTest, PanelHasItsNamedControlsAndLayout)
{
    struct Case
    {
        juce::String name;
        juce::Rectangle<int> bounds;
    };
    // For a panel of 300 by 400: the list leaves 3 at each side, so it is 294 wide, and ends at y
    // 369. The buttons stand at y 373, each 45 wide with a gap of 2, which puts them at x 3, 50
    // and 97.
    const Case cases[] = { { "list", { 3, 3, 294, 366 } },
                           { "addPluginButton", { 3, 373, 45, 25 } },
                           { "addChainButton", { 50, 373, 45, 25 } },
                           { "renameButton", { 97, 373, 45, 25 } } };
    for (const auto& c : cases)
    {
        // Looks among the direct children only, so the controls must sit on the navigator itself.
        auto* child = navigator->findChildWithID (c.name);
        ASSERT_NE (child, nullptr) << c.name;
        EXPECT_EQ (child->getName(), c.name);
        EXPECT_EQ (child->getBounds(), c.bounds) << c.name;
    }
    EXPECT_EQ (navigator->addPluginButton.getTooltip(), "Add new plugin");
    EXPECT_EQ (navigator->addChainButton.getTooltip(), "Add new chain");
}

// Follows one tree through the reports of joining, moving and leaving. The message loop is not run
// between a change and its check, so each report has to reach the list synchronously.
TEST_F (PluginNavigatorTest, RowsFollowChainsAndPluginsAsTheyJoinMoveAndLeave)
{
    auto* strings = chain ("Strings");
    auto* brass = chain ("Brass");
    auto* violin = plugIn ("Violin", strings);
    if (violin == nullptr)
        GTEST_SKIP() << "the test plug-ins are not built";
    auto* viola = plugIn ("Viola", strings);
    auto* alone = plugIn ("Alone");
    ASSERT_NE (viola, nullptr);
    ASSERT_NE (alone, nullptr);

    // Violin and Viola joined after Brass, yet they stand under Strings: place in the tree comes
    // from the owning chain, not from the order of creation.
    EXPECT_EQ (layout(), "Strings[Violin,Viola],Brass,Alone");
    EXPECT_TRUE (rowOf (strings)->isOpen()) << "a chain row opens when a plug-in is loaded into it";
    EXPECT_TRUE (rowOf (strings)->mightContainSubItems());
    EXPECT_FALSE (rowOf (alone)->mightContainSubItems());
    EXPECT_EQ (rowOf (viola)->getProcessorIdText(), juce::String (viola->getProcessorId()));

    // Type 2: the rows under the chain take the new slot order.
    strings->movePlugin (0, viola);
    EXPECT_EQ (layout(), "Strings[Viola,Violin],Brass,Alone");

    // Type 1: the row moves under the new chain at the plug-in's index.
    strings->movePluginToChain (violin, brass, 0);
    EXPECT_EQ (layout(), "Strings[Viola],Brass[Violin],Alone");

    // Type 3: chain rows first, in chain order.
    list().moveChain (strings, 5);
    // Index 5 lies beyond the two chains and is brought down to the last place, so Strings ends at
    // 1 and Brass moves up to 0. The stand-alone row stays below them.
    EXPECT_EQ (strings->getOrderIndex(), 1);
    EXPECT_EQ (brass->getOrderIndex(), 0);
    EXPECT_EQ (layout(), "Brass[Violin],Strings[Viola],Alone");

    dataModule->getPluginSlots().removePlugin (viola, false);
    EXPECT_EQ (layout(), "Brass[Violin],Strings,Alone");

    // A chain is deleted before its removal is reported: its row goes with
    // its sub-rows all the same.
    chains().removeChain (brass, false);
    EXPECT_EQ (layout(), "Strings,Alone");

    dataModule->getPluginSlots().removePlugin (alone, false);
    EXPECT_EQ (layout(), "Strings");
}

TEST_F (PluginNavigatorTest, RowsOutliveTheirProcessorsWithoutReadingThem)
{
    // The window paints the rows and their buttons while chains come and go.
    juce::Component window;
    // The window is a local that does not own the navigator: it is destroyed at the end of the
    // test, before the fixture resets the navigator.
    window.setSize (300, 400);
    window.addAndMakeVisible (*navigator);
    window.addToDesktop (0);
    window.setVisible (true);

    auto* first = chain ("First");
    auto* second = chain ("Second");
    chain ("Third");
    ASSERT_EQ (layout(), "First,Second,Third");
    // The second chain is selected so that the removals below cover a selected processor as well
    // as an unselected one.
    windows.pluginSelection.selectOnly (second);
    TestHelpers::runMessageLoopFor (50);
    (void) navigator->createComponentSnapshot (navigator->getLocalBounds());

    // A list that nobody tells: its row's processor goes unannounced.
    PluginNavigatorList untold (&windows, dataModule.get());
    untold.setSize (300, 200);
    untold.addProcessor (first);
    ASSERT_NE (PluginNavigatorList::findRow (&untold.getRootFolder(), first), nullptr);
    auto* staleRow = dynamic_cast<Row*> (untold.getRootFolder().getSubItem (0));
    // A set of row buttons made outside any row, to try the buttons on their own after their chain
    // has gone.
    Content staleButtons (first, &windows);

    chains().removeChain (first, false);
    chains().removeChain (second, false);
    EXPECT_EQ (layout(), "Third");

    // The graph lets go of a removed chain's node in its own time.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return staleRow->getProcessor() == nullptr; }));
    EXPECT_FALSE (staleRow->isChainRow());
    EXPECT_EQ (staleRow->getProcessorIdText(), "");
    (void) untold.createComponentSnapshot (untold.getLocalBounds());
    // triggerClick only posts the click. It is delivered when the loop runs near the end of the
    // test, long after the chain has gone; the double click below is handled at once.
    staleButtons.bypassButton.triggerClick();
    staleRow->itemDoubleClicked (mouseEventAt (untold, { 60.0f, 5.0f }));

    // A click on a row whose processor is gone clears the selection.
    windows.pluginSelection.selectOnly (chains().getChain (0));
    staleRow->itemClicked (mouseEventAt (untold, { 60.0f, 5.0f }));
    EXPECT_EQ (windows.pluginSelection.getNumSelected(), 0);

    // A late report (here of nothing) sweeps the orphan rows.
    untold.removeProcessor (nullptr);
    // The sweep takes out rows whose processor has become null, so staleRow must not be used from
    // here on.
    EXPECT_EQ (untold.getRootFolder().getNumSubItems(), 0);

    // Delivers the click still waiting for staleButtons and lets repaints happen before the last
    // snapshot.
    TestHelpers::runMessageLoopFor (50);
    (void) navigator->createComponentSnapshot (navigator->getLocalBounds());
    window.removeFromDesktop();
}

TEST_F (PluginNavigatorTest, SelectionFollowsBothWays)
{
    auto* strings = chain ("Strings");
    auto* brass = chain ("Brass");

    // The answer is queued first because the right click asks its question before it returns. 0
    // stands for a dismissed menu.
    prompts.replyMenu (0);
    click (brass, rightButton);
    EXPECT_EQ (windows.pluginSelection.getFirst(), static_cast<VrProcessorBase*> (brass))
        << "a right click selects as well (its menu was dismissed)";
    // The selection itself changes within the click, but the row's highlight follows through the
    // message loop, hence the wait.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return rowOf (brass)->isSelected(); }));

    // Selected elsewhere: the row follows, the others are deselected.
    windows.pluginSelection.selectOnly (strings);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return rowOf (strings)->isSelected(); }));
    EXPECT_FALSE (rowOf (brass)->isSelected());
    EXPECT_EQ (list().getNumSelectedItems(), 1);

    windows.pluginSelection.deselectAll();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return list().getNumSelectedItems() == 0; }));

    // The left edge of a chain row opens and closes it.
    const bool wasOpen = rowOf (strings)->isOpen();
    // At x 10 the click toggles the row; at x 40 it does not. The second check therefore compares
    // with wasOpen again: the state must still be the one left by the first click.
    click (strings, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 10.0f);
    EXPECT_NE (rowOf (strings)->isOpen(), wasOpen);
    click (strings, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 40.0f);
    EXPECT_NE (rowOf (strings)->isOpen(), wasOpen);
}

TEST_F (PluginNavigatorTest, ChainMenuAsksBeforeRemovingAndDuplicates)
{
    auto* strings = chain ("Strings");

    // Remove, then "No" to the question: the chain stays.
    prompts.replyMenu (PluginNavigatorList::removeChainItem);
    // Replies are used up in the order of the questions: the menu choice first, then the alert,
    // where 0 is "No" and 1 is "Yes".
    prompts.replyAlert (0);
    click (strings, rightButton);
    ASSERT_EQ (prompts.getAsked().size(), 2u);
    EXPECT_EQ (prompts.getAsked()[0].buttons,
               (juce::StringArray { "Add new plugin to chain", "Remove Chain", "Duplicate Chain" }));
    EXPECT_EQ (prompts.getAsked()[1].kind, "alert");
    EXPECT_EQ (chains().getNumChains(), 1);

    prompts.replyMenu (PluginNavigatorList::duplicateChainItem);
    // A left click with the command key opens the same menu as a right click.
    click (strings, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier));
    EXPECT_EQ (chains().getNumChains(), 2);
    EXPECT_EQ (list().getRootFolder().getNumSubItems(), 2);

    // Remove with "Yes": the chain and its row go.
    prompts.replyMenu (PluginNavigatorList::removeChainItem);
    prompts.replyAlert (1);
    click (strings, rightButton);
    // The duplicate is the chain that remains. The strings pointer now serves only as a value to
    // look up, and must not be read through.
    EXPECT_EQ (chains().getNumChains(), 1);
    EXPECT_EQ (rowOf (strings), nullptr);
    // Nothing left over means that each scripted answer was asked for, so no expected question was
    // silently left out.
    EXPECT_EQ (prompts.getNumPending(), 0);
}

TEST_F (PluginNavigatorTest, PluginRowMenuAndListMenuGoThroughThePromptService)
{
    auto* alone = plugIn ("Alone");
    if (alone == nullptr)
        GTEST_SKIP() << "the test plug-ins are not built";

    // The plug-in's own menu.
    prompts.replyCancel();
    click (alone, rightButton);
    ASSERT_EQ (prompts.getAsked().size(), 1u);
    EXPECT_EQ (prompts.getAsked()[0].kind, "menu");
    // Accepts an entry called exactly "Remove" or any entry containing that word in any case, so
    // the full wording of the plug-in menu is not fixed here.
    EXPECT_TRUE (prompts.getAsked()[0].buttons.contains ("Remove")
                 || prompts.getAsked()[0].buttons.joinIntoString ("|").containsIgnoreCase ("remove"));
    EXPECT_EQ (windows.pluginSelection.getFirst(), static_cast<VrProcessorBase*> (alone));

    // A right press below the rows: the list's own menu; a dismissed one does nothing.
    TestHelpers::runMessageLoopUntil ([&] { return list().getItemAt (5) != nullptr; });
    prompts.replyMenu (0);
    // y 300 lies within the list but below its single row, so the press reaches the list and not a
    // row.
    list().mouseDown (mouseEventAt (list(), { 100.0f, 300.0f }, rightButton));
    ASSERT_EQ (prompts.getAsked().size(), 2u);
    EXPECT_EQ (prompts.getAsked()[1].buttons, (juce::StringArray { "Add New Chain", "Add New Plugin" }));

    // Over a row the list shows no menu of its own.
    list().mouseDown (mouseEventAt (list(), { 100.0f, 5.0f }, rightButton));
    EXPECT_EQ (prompts.getAsked().size(), 2u);
}

TEST_F (PluginNavigatorTest, DoubleClickAndEditorButtonToggleTheWindow)
{
    auto* strings = chain ("Strings");
    auto* alone = plugIn ("Alone");
    if (alone == nullptr)
        GTEST_SKIP() << "the test plug-ins are not built";
    // Without an item in the view set there is no window to bring back: the first double click has
    // to add the item as well as show it.
    ASSERT_EQ (windows.getActiveViewSet()->findItem (alone), nullptr);

    rowOf (alone)->itemDoubleClicked (mouseEventAt (list(), { 60.0f, 5.0f }));
    EXPECT_TRUE (windowShowing (alone)) << "shown, with a new view-set item";
    rowOf (alone)->itemDoubleClicked (mouseEventAt (list(), { 60.0f, 5.0f }));
    EXPECT_FALSE (windowShowing (alone));

    // A separate set of buttons on the same plug-in, not the row's own, so its toggle can only
    // follow the window through the window manager.
    Content buttons (alone, &windows);
    buttons.viewEditorButton.triggerClick();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return buttons.viewEditorButton.getToggleState(); }));
    EXPECT_TRUE (windowShowing (alone));
    // The window is hidden without the button. The change message is delivered through the message
    // loop, so the toggle is waited for.
    windows.getActiveViewSet()->setPluginWindowVisible (alone, false);
    windows.sendChangeMessage();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! buttons.viewEditorButton.getToggleState(); }));

    // A chain row opens or closes on a double click; it has no editor button.
    const bool wasOpen = rowOf (strings)->isOpen();
    rowOf (strings)->itemDoubleClicked (mouseEventAt (list(), { 60.0f, 5.0f }));
    EXPECT_NE (rowOf (strings)->isOpen(), wasOpen);
    Content chainButtons (strings, &windows);
    EXPECT_FALSE (chainButtons.viewEditorButton.isVisible());
}

TEST_F (PluginNavigatorTest, DroppedChainRowsMoveTheirChainsAndPluginRowsInChainsCannotBeDragged)
{
    auto* a = chain ("A");
    auto* b = chain ("B");
    auto* c = chain ("C");
    auto* alone = plugIn ("Alone");
    if (alone == nullptr)
        GTEST_SKIP() << "the test plug-ins are not built";
    auto* inChain = plugIn ("Inside", b);
    ASSERT_EQ (layout(), "A,B[Inside],C,Alone");

    EXPECT_EQ (rowOf (a)->getDragSourceDescription().toString(), "PluginNavigatorItem");
    EXPECT_EQ (rowOf (alone)->getDragSourceDescription().toString(), "PluginNavigatorItem");
    // A void description tells the tree view that the row cannot be dragged at all.
    EXPECT_TRUE (rowOf (inChain)->getDragSourceDescription().isVoid());

    const juce::DragAndDropTarget::SourceDetails drag (PluginNavigatorList::dragDescription, &list(), {});
    EXPECT_TRUE (list().getRootFolder().isInterestedInDragSource (drag));
    EXPECT_FALSE (rowOf (b)->isInterestedInDragSource (drag)) << "nothing lands under a chain row";

    // The drop handler moves the selected rows, not something named in the drag details, so the
    // row is selected alone before the drop.
    auto dropSelected = [&] (VrProcessorBase* p, int insertIndex)
    {
        rowOf (p)->setSelected (true, true);
        list().getRootFolder().itemDropped (drag, insertIndex);
    };

    // Below the stand-alone row: the chain goes last among the chains.
    dropSelected (a, 4);
    EXPECT_EQ (layout(), "B[Inside],C,A,Alone");
    EXPECT_EQ (a->getOrderIndex(), 2);

    dropSelected (a, 0);
    EXPECT_EQ (layout(), "A,B[Inside],C,Alone");
    EXPECT_EQ ((juce::Array<int> { a->getOrderIndex(), b->getOrderIndex(), c->getOrderIndex() }),
               (juce::Array<int> { 0, 1, 2 }));

    // A stand-alone plug-in row moves in the tree only.
    dropSelected (alone, 0);
    EXPECT_EQ (layout(), "Alone,A,B[Inside],C");

    // A chain's plug-in row selected along with a dragged row stays in its chain.
    rowOf (alone)->setSelected (true, true);
    // False keeps Alone selected, so the drop sees both rows. Index 4 counts the rows before the
    // move: Alone leaves place 0 and ends at place 3, while Inside stays under B.
    rowOf (inChain)->setSelected (true, false);
    list().getRootFolder().itemDropped (drag, 4);
    EXPECT_EQ (layout(), "A,B[Inside],C,Alone");

    // A drop from another component moves nothing.
    juce::Component stranger;
    rowOf (c)->setSelected (true, true);
    // The description is the right one and C is selected; only the source component differs from
    // the list, and that alone must stop the move.
    list().getRootFolder().itemDropped ({ PluginNavigatorList::dragDescription, &stranger, {} }, 0);
    EXPECT_EQ (layout(), "A,B[Inside],C,Alone");
}

TEST_F (PluginNavigatorTest, RowButtonsSwitchTheProcessorAndFollowItsFlags)
{
    auto* strings = chain ("Strings");
    Content buttons (strings, &windows);
    buttons.setSize (260, 27);

    // Names and layout (height 27: s = 20, top = 3).
    struct Case
    {
        // A pointer to member lets the table name a button of Content without needing an object;
        // it is applied to buttons in the loop.
        IconButton Content::*button;
        const char* name;
        juce::Rectangle<int> bounds;
    };
    // At width 260 the isolate button covers 239 to 259, leaving 1 at the right, and each further
    // button stands 21 to the left: 218, 197, 176, 155. The editor button is at the left edge and
    // carries the ID "closeButton".
    const Case cases[] = { { &Content::isolateButton, "isolateButton", { 239, 3, 20, 22 } },
                           { &Content::midiMuteButton, "midiMuteButton", { 218, 3, 20, 22 } },
                           { &Content::audioMuteButton, "audioMuteButton", { 197, 3, 20, 22 } },
                           { &Content::bypassButton, "bypassButton", { 176, 3, 20, 22 } },
                           { &Content::powerButton, "powerButton", { 155, 3, 20, 22 } },
                           { &Content::viewEditorButton, "closeButton", { 3, 7, 17, 14 } } };
    for (const auto& c : cases)
    {
        EXPECT_EQ ((buttons.*c.button).getComponentID(), c.name);
        EXPECT_EQ ((buttons.*c.button).getBounds(), c.bounds) << c.name;
    }

    // Clicks call the setters; the toggles come back from the model.
    struct Flag
    {
        IconButton Content::*button;
        // Reads the flag from the chain, so a button that only flipped its own toggle would not
        // pass.
        std::function<bool()> isOn;
    };
    const Flag flags[] = { { &Content::powerButton, [&] { return strings->isProcessingEnabled(); } },
                           { &Content::bypassButton, [&] { return strings->isBypassed(); } },
                           { &Content::audioMuteButton, [&] { return strings->isAudioMuted(); } },
                           { &Content::midiMuteButton, [&] { return strings->getMidiProperties().midiMute.load(); } },
                           { &Content::isolateButton, [&] { return strings->isIsolated(); } } };
    for (const auto& f : flags)
    {
        auto& button = buttons.*f.button;
        const bool before = f.isOn();
        EXPECT_EQ (button.getToggleState(), before) << button.getName();
        button.triggerClick();
        // The outcome of the wait is not checked here: on a timeout the next line fails and names
        // the button.
        TestHelpers::runMessageLoopUntil ([&] { return f.isOn() != before; }, 2000);
        EXPECT_NE (f.isOn(), before) << button.getName();
        EXPECT_EQ (button.getToggleState(), f.isOn()) << button.getName();
    }

    // Switched elsewhere: the toggle follows without a click.
    strings->setBypassed (false, false);
    // Off and then on, so at least one of the two calls is a real change whatever state the loop
    // above left. The toggle must follow without the message loop running.
    EXPECT_FALSE (buttons.bypassButton.getToggleState());
    strings->setBypassed (true, false);
    EXPECT_TRUE (buttons.bypassButton.getToggleState());

    // Removed: the buttons leave the model and ignore clicks.
    chains().removeChain (strings, false);
    EXPECT_EQ (buttons.getProcessor(), nullptr);
    buttons.powerButton.triggerClick();
    // Gives the posted click time to arrive; without it the click on the removed chain would not
    // be tried here.
    TestHelpers::runMessageLoopFor (20);
}

TEST_F (PluginNavigatorTest, RenameButtonRenamesTheSelectedRow)
{
    auto* strings = chain ("Strings");
    navigator->renameButton.triggerClick(); // nothing selected: no question
    // The click is only posted, so the check for no question would prove nothing until the loop
    // has run.
    TestHelpers::runMessageLoopFor (20);
    EXPECT_TRUE (prompts.getAsked().empty());

    rowOf (strings)->setSelected (true, true);
    prompts.replyName ("Violins");
    navigator->renameButton.triggerClick();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return strings->getName() == "Violins"; }));
}

TEST_F (PluginNavigatorTest, EveryAddPluginEntryAddsTheChosenPlugin)
{
    auto type = gainType();
    if (type == nullptr)
        GTEST_SKIP() << "the test plug-ins are not built";
    int offers = 0;
    // Stands in for the plug-in picker: it counts how often it is asked and hands out a fresh copy
    // of the description. It refers to locals of this test, so it can be used only while the test
    // body runs.
    dataModule->getPluginSlots().setPluginChooser ([&] (juce::Rectangle<int>, juce::Point<int>) {
        ++offers;
        return std::make_unique<juce::PluginDescription> (*type);
    });
    auto* strings = chain ("Strings");

    // The chain row's menu: appended to the chain, its row under the chain row.
    prompts.replyMenu (PluginNavigatorList::addPluginToChainItem);
    click (strings, rightButton);
    ASSERT_EQ (strings->getNumPlugins(), 1);
    EXPECT_EQ (rowOf (strings->getPlugin (0))->getParentItem(), rowOf (strings));

    // The panel's button and the list's menu: a plug-in alone in the graph.
    navigator->addPluginButton.triggerClick();
    // The count is of rows at the root: the chain and the new plug-in. The plug-in inside the
    // chain is a sub-row and does not count.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return list().getRootFolder().getNumSubItems() == 2; }));

    // The mouse press needs rows that are laid out: something at y 5 and nothing at y 100, so that
    // y 300 is surely below them.
    TestHelpers::runMessageLoopUntil ([&] { return list().getItemAt (100) == nullptr && list().getItemAt (5) != nullptr; });
    prompts.replyMenu (PluginNavigatorList::addNewPluginItem);
    list().mouseDown (mouseEventAt (list(), { 100.0f, 300.0f }, rightButton));
    EXPECT_EQ (list().getRootFolder().getNumSubItems(), 3);
    // One offer for each way in: the chain row's menu, the panel's button and the list's menu. The
    // chain still holds its one plug-in, so the other two went to the root.
    EXPECT_EQ (offers, 3);
    EXPECT_EQ (rowOf (strings)->getNumSubItems(), 1);
}

TEST_F (PluginNavigatorTest, RowsPaintTheirKindAndSelection)
{
    auto* strings = chain ("Strings");
    auto* gone = chain ("Gone");
    auto* goneRow = rowOf (gone);
    auto* stringsRow = rowOf (strings);
    // This list is not told of the removal, so it keeps a row whose processor is gone, which is
    // then painted as the third case.
    PluginNavigatorList untold (&windows, dataModule.get());
    untold.addProcessor (gone);
    auto* staleRow = dynamic_cast<Row*> (untold.getRootFolder().getSubItem (0));
    ASSERT_NE (goneRow, nullptr);
    chains().removeChain (gone, false);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return staleRow->getProcessor() == nullptr; }));

    struct Case
    {
        const char* what;
        Row* row;
        bool selected;
        juce::Colour background;
    };
    const Case cases[] = { { "chain row", stringsRow, false, colourTreeItemBackground.brighter (0.2f) },
                           { "selected chain row", stringsRow, true, colourRowSelected },
                           { "row without a chain", staleRow, false, colourTreeItemBackground.brighter (0.1f) } };
    for (const auto& c : cases)
    {
        // Set without notification, so selecting a row for the picture does not pass the selection
        // on.
        c.row->setSelected (c.selected, true, juce::dontSendNotification);
        const auto image = paintImage (200, 27, [&] (juce::Graphics& g) { c.row->paintItem (g, 200, 27); });
        // One pixel inside the row gives the background; the other two lie on the left edge and in
        // the bottom right corner, which is 199, 26 for a picture of 200 by 27.
        EXPECT_TRUE (pixelIs (image, 150, 3, c.background)) << c.what;
        EXPECT_TRUE (pixelIs (image, 0, 10, juce::Colours::black)) << c.what << ": the outline";
        EXPECT_TRUE (pixelIs (image, 199, 26, juce::Colours::black)) << c.what << ": the outline";
    }
}

TEST_F (PluginNavigatorTest, MidiMuteWithTheCommandKeyMutesTheOthersInstead)
{
    auto* strings = chain ("Strings");
    auto* brass = chain ("Brass");
    Content buttons (strings, &windows);

    // The handler reads the global modifier state, so the key is set around a direct buttonClicked
    // call. A triggered click would arrive only after the state is reset. The reset also keeps the
    // key from leaking into later tests.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::commandModifier);
    buttons.buttonClicked (&buttons.midiMuteButton);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();

    // With the key the chain's own mute is left off and the other chain is muted, so the button's
    // toggle stays off too.
    EXPECT_FALSE (strings->getMidiProperties().midiMute.load());
    EXPECT_TRUE (brass->getMidiProperties().midiMute.load());
    EXPECT_FALSE (buttons.midiMuteButton.getToggleState());

    buttons.buttonClicked (&buttons.midiMuteButton);
    EXPECT_TRUE (strings->getMidiProperties().midiMute.load()) << "without the key, a plain toggle";
    EXPECT_TRUE (buttons.midiMuteButton.getToggleState());
}
