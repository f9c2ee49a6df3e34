/*
 * Exercises a plug-in window manager through its commands and direct calls, and checks its view
 * sets, its plug-in selection and the trees it saves and loads, along with the button bar and the
 * grid that show the sets. A shared fixture starts every test with one active set on a fresh data
 * module. Answers to menus, name prompts and alerts are queued before the action that asks for
 * them, because the action takes its answer while it runs. Button clicks, call-out dismissal and
 * the deletion of a plug-in finish later, so tests run the message loop until the result shows.
 * Tests that need the test plug-in or a display skip themselves where it is absent.
 */
#include "engine/AudioCore.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/ids/ProjectIds.h"
#include "library/DataModule.h"
#include "library/project/VrProject.h"
#include "library/plugins/PluginSlots.h"
#include "library/plugins/PluginManager.h"
#include "plugins/TestPlugins.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/UiTestSupport.h"
#include "ui/plugins/ViewSetBar.h"
#include "ui/plugins/ViewSetGrid.h"
#include "ui/commands/CommandIDs.h"
#include "ui/commands/CommandManager.h"
#include <gtest/gtest.h>

namespace
{
class PluginWindowManagerTest : public ::testing::Test
{
protected:
    // Leaves one active set with the fixed id 1 in place of the id it was created with. The recall
    // is needed because addNewViewSet (false) does not switch to the set it adds.
    PluginWindowManagerTest()
    {
        windows.addNewViewSet (false);
        windows.recallViewSet (0);
        windows.getViewSet (0)->ViewSetId = 1;
    }

    // The destructor body runs before the members are destroyed, so the shared command manager is
    // released while the window manager and the data module still exist.
    ~PluginWindowManagerTest() override { CommandManager::release(); }

    // Lists the set names in order and puts a star behind the active one, so a single comparison
    // checks names, order and active set. Two sets with the second active give "View Set 1", "View
    // Set 2*".
    juce::StringArray names() const
    {
        juce::StringArray result;
        for (int i = 0; i < windows.getNumViewSets(); ++i)
            result.add (windows.getViewSet (i)->name + (windows.getViewSet (i) == windows.getActiveViewSet() ? "*" : ""));
        return result;
    }

    // Hands the command straight to the window manager, with no key press or command dispatch in
    // between. The result tells whether the manager handled the command, not whether anything
    // changed.
    bool perform (juce::CommandID id)
    {
        return windows.perform (juce::ApplicationCommandTarget::InvocationInfo (id));
    }

    /** Counts the manager's change messages. */
    struct ChangeCounter : public juce::ChangeListener
    {
        // A JUCE broadcaster may merge several asynchronous change messages into one callback, so
        // the count can show that a message came but not how many changes were made.
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
        int changes = 0;
    };

    /** A right click released on a component of the bar or grid. */
    static juce::MouseEvent rightClickOn (juce::Component& component)
    {
        // The event carries the component it is made for. Tests pass it to the mouseUp of the bar
        // or grid themselves: made for a button it concerns that button's set, made for the bar or
        // grid it concerns the background.
        return UiTestSupport::mouseEventAt (component, { 5.0f, 5.0f },
                                            juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    }

    // Members are built in this order and destroyed in reverse, so the temporary folder is in
    // place before the data module is created and goes only after it.
    TemporaryAppDataFolder folder;
    ScriptedPrompts prompts;
    DataModule::Ptr dataModule = new DataModule (std::make_unique<PluginManager>());
    // Takes a plain pointer to the data module, so it has to be declared after it: that way the
    // module is there first and outlives the manager.
    PluginWindowManager windows { dataModule.get() };
};
} // namespace

// One long sequence in which each block starts from the sets and the active set that the block
// before it left.
TEST_F (PluginWindowManagerTest, ViewSetsAreAddedRecalledByNumberOrIdAndTheLastIsNeverDeleted)
{
    EXPECT_EQ (names(), juce::StringArray { "View Set 1*" });

    // Unlike addNewViewSet (false), the command also switches to the new set, so the star moves to
    // the second name.
    ASSERT_TRUE (perform (CommandIDs::addNewViewSet));
    EXPECT_EQ (names(), (juce::StringArray { "View Set 1", "View Set 2*" }));

    // Recall commands: by number; beyond the count, handled and nothing.
    ASSERT_TRUE (perform (CommandIDs::recallViewSet1));
    EXPECT_EQ (names(), (juce::StringArray { "View Set 1*", "View Set 2" }));
    // The recall commands have consecutive ids, so + 6 asks for the seventh set. Only two exist:
    // the command still counts as handled and the active set stays.
    ASSERT_TRUE (perform (CommandIDs::recallViewSet1 + 6));
    EXPECT_EQ (names(), (juce::StringArray { "View Set 1*", "View Set 2" }));

    // Index -1 means the first, the count the last, beyond it nothing.
    windows.recallViewSet (2);
    // With two sets, 2 equals the count and lands on index 1. The 3 further down is beyond the
    // count and changes nothing.
    EXPECT_EQ (windows.getActiveViewSet(), windows.getViewSet (1));
    windows.recallViewSet (-1);
    EXPECT_EQ (windows.getActiveViewSet(), windows.getViewSet (0));
    windows.recallViewSet (3);
    EXPECT_EQ (windows.getActiveViewSet(), windows.getViewSet (0));

    windows.recallViewSetById (windows.getViewSet (1)->ViewSetId);
    EXPECT_EQ (windows.getActiveViewSet(), windows.getViewSet (1));
    // An id that no set has leaves the active set as it was.
    windows.recallViewSetById (424242);
    EXPECT_EQ (windows.getActiveViewSet(), windows.getViewSet (1));

    // Sets made within one millisecond still get ids of their own, so a
    // recall by id finds each.
    for (int i = 0; i < 5; ++i)
        windows.addNewViewSet (false);
    // Seven sets exist here, the two from before and five new ones. If two shared an id, the
    // recall could find only one of them and the comparison would fail for the other.
    for (int i = 0; i < windows.getNumViewSets(); ++i)
    {
        windows.recallViewSetById (windows.getViewSet (i)->ViewSetId);
        EXPECT_EQ (windows.getActiveViewSet(), windows.getViewSet (i)) << "set " << i;
    }
    // Index 2 is the first of the five additions, so deleting there repeatedly leaves the two
    // older sets. The loop above ended with the last addition active, hence the explicit recall
    // afterwards.
    while (windows.getNumViewSets() > 2)
        windows.deleteViewSet (windows.getViewSet (2));
    windows.recallViewSet (1);

    // Deleting the active first set recalls its neighbour; the last stays.
    windows.recallViewSet (0);
    windows.deleteViewSet (windows.getViewSet (0));
    // The remaining set keeps the name "View Set 2" although it is now first: names are not
    // renumbered on deletion.
    EXPECT_EQ (names(), juce::StringArray { "View Set 2*" });
    windows.deleteViewSet (windows.getViewSet (0));
    EXPECT_EQ (names(), juce::StringArray { "View Set 2*" });

    // The toggle hides and shows the active set's windows.
    ASSERT_TRUE (perform (CommandIDs::togglePluginWindows));
    // The hidden flag belongs to the manager, while isShown belongs to the set, so both are
    // checked after each toggle.
    EXPECT_TRUE (windows.windowsHidden);
    EXPECT_FALSE (windows.getActiveViewSet()->isShown());
    ASSERT_TRUE (perform (CommandIDs::togglePluginWindows));
    EXPECT_FALSE (windows.windowsHidden);
    EXPECT_TRUE (windows.getActiveViewSet()->isShown());

    // Commands that need a selected plug-in are handled without one.
    for (auto id : { CommandIDs::showHideSelectedPlugin, CommandIDs::toggleBypass, CommandIDs::updateActivePluginSnapshot,
                     CommandIDs::selectNextPlugin, CommandIDs::selectPreviousChain })
        EXPECT_TRUE (perform (id));
    // A command that is not the manager's own returns false, which shows that the true results
    // above are not given to just any id.
    EXPECT_FALSE (perform (CommandIDs::midiPanic));
}

// Follows one plug-in through a set: shown, stored, restored into a second set, toggled by
// commands and finally removed, with the manager listening for the removal.
TEST_F (PluginWindowManagerTest, AViewSetTravelsAsATreeAndARemovedPluginLeavesEverySet)
{
    if (! TestHelpers::hasDisplay())
        GTEST_SKIP() << "needs a display (the plug-in's window is shown)";
    auto& plugins = dataModule->getPluginManager();
    auto type = TestPlugins::describe (plugins.getFormatManager(), PluginFormatList::vst3Index, "VelarionTestGain");
    if (type == nullptr)
        GTEST_SKIP() << "the test plug-ins are not built";
    // This registration is how the manager hears that a plug-in is removed. The checks after
    // removePlugin depend on it.
    dataModule->addProcessorAddRemoveListener (&windows);
    auto* gain = dataModule->getPluginSlots().addPlugin (*type, true, nullptr);
    ASSERT_NE (gain, nullptr);

    auto* set = windows.getActiveViewSet();
    set->showPlugin (gain);
    auto* item = set->findItem (gain);
    ASSERT_NE (item, nullptr);
    // Sets the geometry by hand, so that the values read back from the copy can only have come
    // through the stored tree.
    item->x = 100;
    item->y = 120;
    item->width = 300;
    item->height = 200;
    set->name = "Stage";

    juce::ValueTree stored (ProjectIds::storedViewSet);
    set->writeToValueTree (stored);
    EXPECT_EQ (stored[ProjectIds::storedViewSetName].toString(), "Stage");
    ASSERT_EQ (stored.getNumChildren(), 1);
    // The set's first child is the list of items, and the item itself lies one level below that.
    const auto storedItem = stored.getChild (0).getChild (0);
    EXPECT_EQ ((int) storedItem[ProjectIds::storedViewSetItemPluginId], gain->getProcessorId());
    // The cast in the check above would also accept an id stored as another type, so the stored
    // type is pinned down separately.
    EXPECT_TRUE (storedItem[ProjectIds::storedViewSetItemPluginId].isInt64());

    auto* copy = windows.addNewViewSet (false);
    const int copyId = copy->ViewSetId;
    // The last argument decides about the id: with false the set keeps its own, with true, as in
    // the second restore, it takes the stored one. Name and items are restored while the id is
    // kept, and the item finds the live plug-in through its stored id.
    copy->restoreFromValueTree (stored, false, false);
    EXPECT_EQ (copy->name, "Stage");
    EXPECT_EQ (copy->ViewSetId, copyId);
    ASSERT_EQ (copy->getNumItems(), 1);
    EXPECT_EQ (copy->getItem (0)->plugin, gain);
    EXPECT_EQ (copy->getItem (0)->x, 100);
    EXPECT_EQ (copy->getItem (0)->height, 200);
    copy->restoreFromValueTree (stored, false, true);
    EXPECT_EQ (copy->ViewSetId, set->ViewSetId);

    // The state toggles act on the selected processor.
    windows.pluginSelection.selectOnly (gain);
    // Selecting through the manager also marks the processor itself as selected. The commands
    // below act on that selection, so it has to be made first.
    EXPECT_TRUE (gain->isSelected());
    ASSERT_TRUE (perform (CommandIDs::toggleBypass));
    EXPECT_TRUE (gain->isBypassed());
    ASSERT_TRUE (perform (CommandIDs::toggleMidiMute));
    EXPECT_TRUE (gain->isMidiMuted());
    ASSERT_TRUE (perform (CommandIDs::toggleBypass));
    EXPECT_FALSE (gain->isBypassed());

    // The manager hears of this as a listener, clears the selection and drops the item from both
    // sets, including the one that is not active. The gain pointer must not be used from here on.
    dataModule->getPluginSlots().removePlugin (gain, false);
    EXPECT_EQ (windows.pluginSelection.getNumSelected(), 0);
    EXPECT_EQ (set->getNumItems(), 0);
    EXPECT_EQ (copy->getNumItems(), 0);
    dataModule->removeProcessorAddRemoveListener (&windows);
}

// A plug-in deleted without the manager hearing of it (nothing removes it
// from the sets): the set it was selected in does not select it again when
// recalled, its item goes, and the set is never stored with an empty item.
TEST_F (PluginWindowManagerTest, APluginThatWentUnheardLeavesNoItemAndIsNotSelectedAgain)
{
    auto& plugins = dataModule->getPluginManager();
    auto type = TestPlugins::describe (plugins.getFormatManager(), PluginFormatList::vst3Index, "VelarionTestGain");
    if (type == nullptr)
        GTEST_SKIP() << "the test plug-ins are not built";
    auto* gain = dataModule->getPluginSlots().addPlugin (*type, true, nullptr);
    ASSERT_NE (gain, nullptr);
    // Becomes null once the container is really deleted, which lets the test wait for that moment
    // without touching the raw pointer.
    juce::WeakReference<PluginContainer> alive (gain);

    auto* first = windows.getActiveViewSet();
    // The item is added as hidden instead of being shown through showPlugin, and this test has no
    // display check.
    first->addItem (gain)->hidden = true;
    windows.pluginSelection.selectOnly (gain);
    // Switching to a new set makes the first one remember what was selected in it. Recalling the
    // first set would normally select that plug-in again.
    windows.addNewViewSet (true);
    ASSERT_TRUE (first->rememberedPlugin == gain);

    // No listener was registered in this test, so the manager is not told. The container is
    // deleted later, from the message loop, and the wait allows up to five seconds for it.
    dataModule->getPluginSlots().removePlugin (gain, false);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return alive == nullptr; }, 5000));
    // An item whose plug-in has gone would match a search for null, so finding nothing means that
    // no such item is offered.
    EXPECT_EQ (first->findItem (nullptr), nullptr);

    juce::ValueTree stored (ProjectIds::storedViewSet);
    first->writeToValueTree (stored);
    EXPECT_EQ (stored.getChildWithName (ProjectIds::storedViewSetItems).getNumChildren(), 0);

    windows.recallViewSet (0);
    EXPECT_EQ (windows.getActiveViewSet(), first);
    // The remembered plug-in no longer exists, so the recall has nothing to select.
    EXPECT_EQ (windows.pluginSelection.getNumSelected(), 0);
    EXPECT_EQ (first->getNumItems(), 0);
}

// A project opened where one of its plug-ins is missing keeps that
// plug-in's place in every view set (written back where it stood), so the
// set has it again where the plug-in is installed; an item of a plug-in
// that is neither loaded nor missing is dropped.
TEST_F (PluginWindowManagerTest, AViewSetKeepsTheItemOfAMissingPluginAtItsPlace)
{
    auto& plugins = dataModule->getPluginManager();
    auto type = TestPlugins::describe (plugins.getFormatManager(), PluginFormatList::vst3Index, "VelarionTestGain");
    if (type == nullptr)
        GTEST_SKIP() << "the test plug-ins are not built";

    // An id for the plug-in that the project file names but that cannot be loaded. The stored view
    // set below refers to it by the same number.
    constexpr int missingId = 424242;
    // Builds the smallest project the test needs: a root, its plug-in list and one entry whose
    // type is not installed. It is written to disk because the project is opened from a file.
    juce::ValueTree project (ProjectIds::VelarionProjectFile);
    juce::ValueTree stand (ProjectIds::Plugins);
    juce::ValueTree gone (ProjectIds::Plugin);
    gone.setProperty (ProjectIds::pluginTypeId, "VST3-Gone-1234abcd-77", nullptr);
    gone.setProperty (ProjectIds::pluginTypeName, "Gone", nullptr);
    gone.setProperty (ProjectIds::pluginUid, juce::String (missingId), nullptr);
    gone.setProperty (ProjectIds::pluginName, "Gone", nullptr);
    stand.appendChild (gone, nullptr);
    project.appendChild (stand, nullptr);
    juce::MemoryOutputStream bytes;
    project.writeToStream (bytes);
    const auto file = folder.getHome().getChildFile ("Gone.rack2");
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getDataSize()));
    // The alert comes up while the project is being opened, so its answer has to be queued before
    // closeProject is called.
    prompts.replyAlert (1); // "Plugins missing"
    ASSERT_TRUE (dataModule->getProject().closeProject (false, file, false));
    ASSERT_TRUE (dataModule->getProject().isMissingPlugin (missingId));

    auto* gain = dataModule->getPluginSlots().addPlugin (*type, true, nullptr);
    ASSERT_NE (gain, nullptr);
    // Builds a stored item that differs from others only in id and x. The x values 10, 20 and 30
    // used below therefore tell which item survived, and the same function gives the expected tree
    // for the comparison after saving.
    const auto item = [] (juce::int64 id, int x)
    {
        juce::ValueTree stored (ProjectIds::storedViewSetItem);
        stored.setProperty (ProjectIds::storedViewSetItemPluginId, id, nullptr);
        stored.setProperty (ProjectIds::storedViewSetItemPosX, x, nullptr);
        stored.setProperty (ProjectIds::storedViewSetItemPosY, 40, nullptr);
        stored.setProperty (ProjectIds::storedViewSetItemWidth, 300, nullptr);
        stored.setProperty (ProjectIds::storedViewSetItemHeight, 200, nullptr);
        stored.setProperty (ProjectIds::storedViewSetItemWindowHidden, true, nullptr);
        return stored;
    };
    // The nesting that loadViewSets reads: manager, view set, item list, items. The three items
    // are one missing plug-in, one unknown id and one loaded plug-in, in that order.
    juce::ValueTree manager (ProjectIds::WindowManager), set (ProjectIds::ViewSet), items (ProjectIds::storedViewSetItems);
    items.appendChild (item (missingId, 10), nullptr);
    items.appendChild (item (987654, 20), nullptr);
    items.appendChild (item (gain->getProcessorId(), 30), nullptr);
    set.appendChild (items, nullptr);
    manager.appendChild (set, nullptr);
    windows.loadViewSets (manager);
    // Only the loaded plug-in counts as an item. The missing one is kept aside and the unknown id
    // 987654 is dropped.
    EXPECT_EQ (windows.getViewSet (0)->getNumItems(), 1);

    juce::ValueTree saved (ProjectIds::WindowManager);
    windows.saveViewSets (saved);
    const auto savedItems = saved.getChild (0).getChildWithName (ProjectIds::storedViewSetItems);
    // Saving writes two items: the missing plug-in is back at index 0, ahead of the loaded one,
    // and unchanged in all its properties. The item with x 20 is gone.
    ASSERT_EQ (savedItems.getNumChildren(), 2);
    EXPECT_TRUE (savedItems.getChild (0).isEquivalentTo (item (missingId, 10)));
    EXPECT_EQ ((int) savedItems.getChild (1)[ProjectIds::storedViewSetItemPluginId], gain->getProcessorId());
    EXPECT_EQ ((int) savedItems.getChild (1)[ProjectIds::storedViewSetItemPosX], 30);
}

// Checks that the bar follows the manager when sets are added, recalled and deleted, without the
// test telling it to update.
TEST_F (PluginWindowManagerTest, TheViewSetBarHasOneNumberedButtonPerSetAndLightsTheActiveOne)
{
    ViewSetBar bar (windows);
    bar.setSize (500, 30);
    ASSERT_EQ (bar.getNumRecallButtons(), 1);

    windows.addNewViewSet (true);
    windows.addNewViewSet (false);
    // The bar learns of the new sets through the message loop, so its buttons appear only once
    // that has run. The assertion that follows reports a timeout.
    TestHelpers::runMessageLoopUntil ([&] { return bar.getNumRecallButtons() == 3; }, 2000);
    ASSERT_EQ (bar.getNumRecallButtons(), 3);
    for (int i = 0; i < 3; ++i)
    {
        auto* button = bar.getRecallButton (i);
        EXPECT_EQ (button->getButtonText(), "View Set " + juce::String (i + 1));
        EXPECT_EQ (button->cornerText, juce::String (i + 1));
        // Buttons are 70 wide and as high as the bar, starting at x 31, so the three begin at 31,
        // 101 and 171.
        EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (31 + 70 * i, 0, 70, 30));
        // The set at index 1 was added with true and became active. The third was added with false
        // and left it so.
        EXPECT_EQ (button->getToggleState(), i == 1) << i;
    }

    // A click recalls its set; the bar follows the manager.
    bar.getRecallButton (2)->triggerClick();
    // triggerClick only posts the click, so the recall happens while the loop runs.
    TestHelpers::runMessageLoopUntil ([&] { return bar.getRecallButton (2)->getToggleState(); }, 2000);
    EXPECT_EQ (windows.getActiveViewSet(), windows.getViewSet (2));
    EXPECT_TRUE (bar.getRecallButton (2)->getToggleState());
    EXPECT_FALSE (bar.getRecallButton (1)->getToggleState());

    windows.deleteViewSet (windows.getViewSet (0));
    TestHelpers::runMessageLoopUntil ([&] { return bar.getNumRecallButtons() == 2; }, 2000);
    EXPECT_EQ (bar.getNumRecallButtons(), 2);
    // The corner number is the place in the list, so it starts at 1 again after the first set is
    // deleted.
    EXPECT_EQ (bar.getRecallButton (0)->cornerText, "1");
}

TEST_F (PluginWindowManagerTest, ChainCommandsStepThroughTheChainsInOrder)
{
    auto& chains = dataModule->getAudioCore()->getChainManager();
    auto* strings = chains.createChain ("Strings", {}, false, {}, false);
    auto* brass = chains.createChain ("Brass", {}, false, {}, false);
    ASSERT_NE (strings, nullptr);
    ASSERT_NE (brass, nullptr);
    // Stepping from one chain to the other and back only proves something if brass directly
    // follows strings, so that order is made sure of first.
    ASSERT_EQ (chains.getNextChain (strings), brass) << "the rig's own order";

    windows.pluginSelection.selectOnly (strings);
    ASSERT_TRUE (perform (CommandIDs::selectNextChain));
    EXPECT_EQ (windows.pluginSelection.getFirst(), static_cast<VrProcessorBase*> (brass));
    ASSERT_TRUE (perform (CommandIDs::selectPreviousChain));
    EXPECT_EQ (windows.pluginSelection.getFirst(), static_cast<VrProcessorBase*> (strings));
}

// Checks the order of the list after cloning and moving. A clone goes to the end, takes the name
// with " Copy" added and becomes the active set.
TEST_F (PluginWindowManagerTest, ClonesGoLastAndMovesBeyondTheListGoLast)
{
    windows.getViewSet (0)->name = "Stage";
    windows.addNewViewSet (false);
    windows.cloneViewSet (windows.getViewSet (0));
    EXPECT_EQ (names(), (juce::StringArray { "Stage", "View Set 2", "Stage Copy*" }));

    // -1 (a renumber to 0) and any index past the end mean the last place;
    // the active set stays active.
    windows.moveViewSet (windows.getViewSet (2), -1);
    // The moved set was already last, so the list reads the same as before.
    EXPECT_EQ (names(), (juce::StringArray { "Stage", "View Set 2", "Stage Copy*" }));
    windows.moveViewSet (windows.getViewSet (2), 0);
    EXPECT_EQ (names(), (juce::StringArray { "Stage Copy*", "Stage", "View Set 2" }));
    windows.moveViewSet (windows.getViewSet (0), 7);
    EXPECT_EQ (names(), (juce::StringArray { "Stage", "View Set 2", "Stage Copy*" }));
    // The recall goes by the place after the moves: + 1 is the second place, which "View Set 2"
    // holds now.
    ASSERT_TRUE (perform (CommandIDs::recallViewSet1 + 1));
    EXPECT_EQ (names(), (juce::StringArray { "Stage", "View Set 2*", "Stage Copy" }));
}

// Drives the bar's context menu with scripted answers. The actions run in sequence on the same
// three sets, so every step starts from the order the last one left.
TEST_F (PluginWindowManagerTest, TheBarMenuRenamesRenumbersClonesAndDeletes)
{
    if (! TestHelpers::hasDisplay())
        GTEST_SKIP() << "needs a display (the grid's call-out box)";
    ViewSetBar bar (windows);
    bar.setSize (500, 30);
    windows.addNewViewSet (false);
    windows.addNewViewSet (false);
    // Updates the buttons directly instead of waiting for the change message, so that there are
    // three of them to click on.
    bar.updateViewSetButtons();
    ChangeCounter counter;
    windows.addChangeListener (&counter);

    // A rename tells the manager's listeners (the project marks itself
    // changed), so the new name is saved.
    prompts.replyMenu (ViewSetBar::renameItem);
    // Answers are queued in the order in which they are asked for: first the menu choice, then the
    // name.
    prompts.replyName ("Drums");
    bar.mouseUp (rightClickOn (*bar.getRecallButton (1)));
    TestHelpers::runMessageLoopUntil ([&] { return counter.changes > 0; }, 2000);
    EXPECT_EQ (windows.getViewSet (1)->name, "Drums");
    EXPECT_EQ (bar.getRecallButton (1)->getButtonText(), "Drums");
    EXPECT_GT (counter.changes, 0);
    ASSERT_GE (prompts.getAsked().size(), 2u);
    // The prompts are recorded in the order they appeared, so entry 0 is the menu and entry 1 the
    // name dialog.
    EXPECT_EQ (prompts.getAsked()[0].buttons,
               (juce::StringArray { "Rename View Set", "Renumber View Set", "Clone View Set", "Delete View Set" }));
    EXPECT_EQ (prompts.getAsked()[1].title, "Rename View Set");

    // Renumbering: the leading number; none, 0 or too large puts it last.
    struct Case
    {
        const char* text;
        // Index of the clicked button, counted from 0, while the typed number counts from 1.
        int from;
        juce::StringArray expected;
    };
    // The cases build on each other. They start from "View Set 1*", "Drums", "View Set 3": typing
    // 3 on the first button moves "View Set 1" to the third place, and the next case begins with
    // "Drums" in front.
    const Case cases[] = {
        { "3", 0, { "Drums", "View Set 3", "View Set 1*" } },
        { "abc", 0, { "View Set 3", "View Set 1*", "Drums" } },
        { "0", 0, { "View Set 1*", "Drums", "View Set 3" } },
        { "1 and more", 2, { "View Set 3", "View Set 1*", "Drums" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        prompts.replyMenu (ViewSetBar::renumberItem);
        prompts.replyName (c.text);
        bar.mouseUp (rightClickOn (*bar.getRecallButton (c.from)));
        // The names are compared right after mouseUp, with no message loop in between, so the move
        // and the new buttons have to be complete when it returns.
        EXPECT_EQ (names(), c.expected);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (bar.getRecallButton (i)->getButtonText() + (bar.getRecallButton (i)->getToggleState() ? "*" : ""),
                       c.expected[i]);
    }

    // Clone and delete update the buttons at once.
    prompts.replyMenu (ViewSetBar::cloneItem);
    bar.mouseUp (rightClickOn (*bar.getRecallButton (0)));
    ASSERT_EQ (bar.getNumRecallButtons(), 4);
    EXPECT_EQ (bar.getRecallButton (3)->getButtonText(), "View Set 3 Copy");
    EXPECT_TRUE (bar.getRecallButton (3)->getToggleState());
    prompts.replyMenu (ViewSetBar::deleteItem);
    bar.mouseUp (rightClickOn (*bar.getRecallButton (3)));
    ASSERT_EQ (bar.getNumRecallButtons(), 3);
    // Deleting the active last set of four activates the one now last, at index 2. Deleting an
    // active first set, by contrast, activates the one after it.
    EXPECT_TRUE (bar.getRecallButton (2)->getToggleState()) << "the set before the deleted one";

    // The menu on the background concerns no set; the click opens the grid.
    prompts.replyMenu (ViewSetBar::deleteItem);
    // The click is on the bar and not on a button, so the queued delete has no set to act on and
    // all three remain.
    bar.mouseUp (rightClickOn (bar));
    EXPECT_EQ (windows.getNumViewSets(), 3);
    ASSERT_NE (bar.getOpenGrid(), nullptr);
    EXPECT_EQ (bar.getOpenGrid()->getNumButtons(), 3);
    // The grid sits inside a call-out box. Dismissing the box closes it later, so the loop runs
    // until the bar no longer reports an open grid.
    if (auto* box = bar.getOpenGrid()->findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
    TestHelpers::runMessageLoopUntil ([&] { return bar.getOpenGrid() == nullptr; }, 2000);
    // Every queued answer was used, so each expected prompt did appear, including the menu on the
    // background.
    EXPECT_EQ (prompts.getNumPending(), 0);
    windows.removeChangeListener (&counter);
}

// Opens the grid with twelve sets, then checks its layout, a drop, a click and its menu.
TEST_F (PluginWindowManagerTest, TheGridFitsItsRowsAndADragMovesTheSet)
{
    if (! TestHelpers::hasDisplay())
        GTEST_SKIP() << "needs a display";
    for (int i = 1; i < 12; ++i)
        windows.addNewViewSet (false);
    ViewSetBar bar (windows);
    bar.setSize (500, 30);
    bar.showViewSetGrid();
    auto* grid = bar.getOpenGrid();
    ASSERT_NE (grid, nullptr);
    ASSERT_EQ (grid->getNumButtons(), 12);
    EXPECT_EQ (grid->getWidth(), 500);
    // Five columns of 96 take 480 of the 500 pixels. Twelve buttons need three rows of 42, which
    // makes 126.
    EXPECT_EQ (grid->getHeight(), 3 * 42) << "5 columns of 96, 3 rows";
    // Button 5 is the sixth, so it opens the second row: column 0 at x 1, row 1 at y 42.
    EXPECT_EQ (grid->getButton (5)->getBounds(), juce::Rectangle<int> (1, 42, 96, 42));
    EXPECT_EQ (grid->getButton (11)->cornerText, "12");
    EXPECT_TRUE (grid->getButton (0)->getToggleState());

    // The third button dropped on the first makes its set the first one.
    const int thirdId = windows.getViewSet (2)->ViewSetId;
    // Makes up the drop without a real drag: the source is the third button, and the position 10,
    // 10 lies inside the first one.
    juce::DragAndDropTarget::SourceDetails drop ("GridDrag", grid->getButton (2), { 10, 10 });
    ASSERT_TRUE (grid->isInterestedInDragSource (drop));
    grid->itemDropped (drop);
    EXPECT_EQ (windows.getViewSet (0)->ViewSetId, thirdId);
    EXPECT_EQ (grid->getButton (0)->viewSetId, thirdId);
    EXPECT_EQ (grid->getButton (0)->getButtonText(), "View Set 3");
    // The first set was active, and the set dropped in front of it pushed it to index 1.
    EXPECT_TRUE (grid->getButton (1)->getToggleState()) << "the active set moved to the second place";

    // A click recalls its set by id and the box stays open.
    grid->getButton (7)->triggerClick();
    TestHelpers::runMessageLoopUntil ([&] { return windows.getActiveViewSet() == windows.getViewSet (7); }, 2000);
    EXPECT_EQ (windows.getActiveViewSet(), windows.getViewSet (7));
    ASSERT_EQ (bar.getOpenGrid(), grid);
    EXPECT_TRUE (grid->getButton (7)->getToggleState());

    // Its menu clones and deletes; rebuilt after each.
    prompts.replyMenu (ViewSetGrid::cloneItem);
    grid->mouseUp (rightClickOn (*grid->getButton (7)));
    EXPECT_EQ (grid->getNumButtons(), 13);
    // The clone becomes the thirteenth button and the active one.
    EXPECT_TRUE (grid->getButton (12)->getToggleState());
    prompts.replyMenu (ViewSetGrid::deleteItem);
    // This click lands on the grid itself and not on a button, so delete concerns no set and
    // thirteen remain.
    grid->mouseUp (rightClickOn (*grid));
    EXPECT_EQ (windows.getNumViewSets(), 13);

    if (auto* box = grid->findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
    TestHelpers::runMessageLoopUntil ([&] { return bar.getOpenGrid() == nullptr; }, 2000);
}

// Steps through a chain with two plug-ins. Forward, the order is chain, first, last and back to
// the chain, but backward from the first plug-in it goes straight to the last.
TEST_F (PluginWindowManagerTest, PluginCommandsStepThroughAChainAndBackToIt)
{
    auto& plugins = dataModule->getPluginManager();
    auto type = TestPlugins::describe (plugins.getFormatManager(), PluginFormatList::vst3Index, "VelarionTestGain");
    if (type == nullptr)
        GTEST_SKIP() << "the test plug-ins are not built";
    auto* chain = dataModule->getAudioCore()->getChainManager().createChain ("Keys", {}, false, {}, false);
    ASSERT_NE (chain, nullptr);
    PluginContainer* slots[2] {};
    // The loop variable is a reference to the pointer, so the assignment fills the array. The
    // plug-ins end up in the chain in array order, which the steps below rely on.
    for (auto*& slot : slots)
    {
        slot = dataModule->getPluginSlots().addPlugin (*type, true, chain);
        ASSERT_NE (slot, nullptr);
        chain->addPlugin (slot, -1);
    }
    auto selected = [this] { return windows.pluginSelection.getFirst(); };

    windows.pluginSelection.selectOnly (slots[0]);
    ASSERT_TRUE (perform (CommandIDs::selectPreviousPlugin));
    EXPECT_EQ (selected(), static_cast<VrProcessorBase*> (slots[1])) << "from the first, the last of the chain";
    ASSERT_TRUE (perform (CommandIDs::selectNextPlugin));
    EXPECT_EQ (selected(), static_cast<VrProcessorBase*> (chain)) << "from the last, the chain";
    ASSERT_TRUE (perform (CommandIDs::selectNextPlugin));
    EXPECT_EQ (selected(), static_cast<VrProcessorBase*> (slots[0])) << "from the chain, its first";
    ASSERT_TRUE (perform (CommandIDs::selectNextPlugin));
    EXPECT_EQ (selected(), static_cast<VrProcessorBase*> (slots[1]));

    // Removing a plug-in clears the selection, whatever was selected.
    windows.pluginSelection.selectOnly (chain);
    // The manager starts to listen only here, so that it hears of the removal. The chain is
    // selected and not the removed plug-in, yet the selection ends up empty.
    dataModule->addProcessorAddRemoveListener (&windows);
    dataModule->getPluginSlots().removePlugin (slots[1], false);
    EXPECT_EQ (selected(), nullptr);
    dataModule->removeProcessorAddRemoveListener (&windows);
}
