/*
 * Checks view sets, the named groups of plug-in windows, inside a running root component. Commands
 * go in through the command manager and are read back from the window manager and the bar's
 * buttons. A second test takes two sets through saving, closing and loading, and compares names,
 * ids and window geometry with the values noted before. The last one shows a plug-in's first
 * window and compares its place with the main window.
 */
#include "engine/hosting/PluginContainer.h"
#include "engine/ids/ProjectIds.h"
#include "library/project/VrProject.h"
#include "plugins/TestPlugins.h"
#include "ui/plugins/PluginWindow.h"
#include "ui/plugins/PluginUIWindow.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/plugins/ViewSetBar.h"
#include "ui/commands/CommandIDs.h"
#include "ui/shell/docking/VRPanelManager.h"
#include "ui/shell/UiComponentRig.h"
#include "library/plugins/PluginSlots.h"

// View sets in a running root component: commands through the command
// manager, the view-set bar in its place, and the "WindowManager" tree of
// a saved and reloaded project.

namespace
{
// Adds shortcuts to the shared root component fixture. The window manager is fetched from the root
// component on every call, and the project file lies in the test's own home folder, away from the
// user's projects.
class ViewSetsInRootTest : public UiComponentTestBase
{
protected:
    PluginWindowManager& windows() { return ui->getPluginWindowManager(); }
    juce::File projectFile() const { return folder.getHome().getChildFile ("Windows.rack2"); }
};
} // namespace

TEST_F (ViewSetsInRootTest, CommandsAndKeysReachTheManagerAndTheBarFollows)
{
    auto& bar = ui->getViewSetBar();
    EXPECT_EQ (bar.getParentComponent(), &ui->getPanelManager());
    EXPECT_EQ (bar.getHeight(), 30);

    ASSERT_TRUE (invoke (CommandIDs::addNewViewSet));
    // The manager starts with one set, so the new one has index 1 and becomes the active set right
    // away.
    ASSERT_EQ (windows().getNumViewSets(), 2);
    EXPECT_EQ (windows().getActiveViewSet(), windows().getViewSet (1));
    // The bar rebuilds its buttons later, through the message loop. The result of the wait is not
    // used because the ASSERT that follows reports the actual number of buttons after a timeout.
    TestHelpers::runMessageLoopUntil ([&] { return bar.getNumRecallButtons() == 2; }, 2000);
    ASSERT_EQ (bar.getNumRecallButtons(), 2);
    EXPECT_TRUE (bar.getRecallButton (1)->getToggleState());

    // Command names count from 1 and the manager's sets from 0, so this one recalls index 0.
    ASSERT_TRUE (invoke (CommandIDs::recallViewSet1));
    EXPECT_EQ (windows().getActiveViewSet(), windows().getViewSet (0));
    ASSERT_TRUE (invoke (CommandIDs::togglePluginWindows));
    EXPECT_TRUE (windows().windowsHidden);
    ASSERT_TRUE (invoke (CommandIDs::togglePluginWindows));
    EXPECT_FALSE (windows().windowsHidden);

    // Ctrl stands for the command key.
    auto& mappings = *CommandManager::get().getKeyMappings();
    constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
    struct Key
    {
        juce::KeyPress key;
        juce::CommandID command;
    };
    // The recall commands have consecutive ids, so the first plus one is the second set on key 2.
    // Key 0 stands for the tenth set, as no single digit is left for it.
    const Key keys[] = {
        { juce::KeyPress ('2', ctrl, 0), CommandIDs::recallViewSet1 + 1 },
        { juce::KeyPress ('0', ctrl, 0), CommandIDs::recallViewSet10 },
        { juce::KeyPress ('t', ctrl, 0), CommandIDs::togglePluginWindows },
        { juce::KeyPress ('e', ctrl, 0), CommandIDs::showHideSelectedPlugin },
        { juce::KeyPress (juce::KeyPress::rightKey, ctrl, 0), CommandIDs::selectNextPlugin },
        { juce::KeyPress (juce::KeyPress::upKey, ctrl, 0), CommandIDs::selectPreviousChain },
    };
    for (const auto& k : keys)
        EXPECT_EQ (mappings.findCommandForKeyPress (k.key), k.command) << k.key.getTextDescription();
}

TEST_F (ViewSetsInRootTest, TheWindowManagerTreeTravelsWithTheProject)
{
    auto type = TestPlugins::describe (dataModule->getPluginManager().getFormatManager(), PluginFormatList::vst3Index,
                                       "VelarionTestNarrowEditor");
    if (type == nullptr)
        GTEST_SKIP() << "the test plug-ins are not built";
    dataModule->getPluginManager().getKnownList().addType (*type); // so that the project finds it again
    auto* plugin = dataModule->getPluginSlots().addPlugin (*type, true, nullptr);
    ASSERT_NE (plugin, nullptr);
    // Kept as a number because the project is closed and loaded again below, and the loaded
    // plug-in is recognised by its id and not by this pointer.
    const int pluginId = plugin->getProcessorId();

    auto* first = windows().getActiveViewSet();
    first->name = "Stage";
    first->showPlugin (plugin);
    auto* window = first->findItem (plugin)->getWindow();
    ASSERT_NE (window, nullptr);
    // A position unlike any default, set on the window itself. Finding 220 in the tree later
    // proves that the window's real place is read when the project is stored.
    window->setTopLeftPosition (220, 180);
    // The difference of two corners is the width and height as a point, ready to be compared with
    // the loaded item's size.
    const auto size = window->getBounds().getBottomRight() - window->getPosition();
    // The second set is left without windows on purpose: an empty set has to be stored too, and
    // the first one has to be active again after loading.
    auto* second = windows().addNewViewSet (false);
    second->name = "Empty";
    const int firstId = first->ViewSetId, secondId = second->ViewSetId;

    // The stored tree and its value types.
    auto& project = dataModule->getProject();
    // Builds the tree in memory without writing a file, so the stored value types can be checked
    // before they turn into text.
    const auto tree = project.createProjectTree (false).getChildWithName (ProjectIds::WindowManager);
    ASSERT_EQ (tree.getNumChildren(), 2);
    const auto stored = tree.getChild (0);
    EXPECT_EQ (stored.getType(), ProjectIds::ViewSet);
    EXPECT_EQ (stored[ProjectIds::storedViewSetName].toString(), "Stage");
    // A juce::var tells int from int64, and isInt() is false for an int64. The ids are stored as
    // int64, the geometry as int and the hidden flag as bool, so a changed type in the writing
    // code fails here even if the number is right.
    EXPECT_TRUE (stored[ProjectIds::storedViewSetId].isInt64());
    const auto item = stored.getChildWithName (ProjectIds::storedViewSetItems).getChild (0);
    EXPECT_TRUE (item[ProjectIds::storedViewSetItemPluginId].isInt64());
    EXPECT_EQ ((int) item[ProjectIds::storedViewSetItemPluginId], pluginId);
    for (auto id : { ProjectIds::storedViewSetItemPosX, ProjectIds::storedViewSetItemPosY,
                     ProjectIds::storedViewSetItemWidth, ProjectIds::storedViewSetItemHeight })
        EXPECT_TRUE (item[id].isInt()) << id.toString();
    EXPECT_TRUE (item[ProjectIds::storedViewSetItemWindowHidden].isBool());
    EXPECT_EQ ((int) item[ProjectIds::storedViewSetItemPosX], 220);

    ASSERT_TRUE (project.doSaveProject (projectFile(), false, false).wasOk());
    ASSERT_TRUE (project.closeProject (false, {}, false));
    // Closing leaves one set without items, so whatever is found after the load must come from the
    // file.
    EXPECT_EQ (windows().getNumViewSets(), 1);
    EXPECT_EQ (windows().getViewSet (0)->getNumItems(), 0);
    ASSERT_TRUE (project.loadProject (projectFile()));

    ASSERT_EQ (windows().getNumViewSets(), 2);
    auto* loaded = windows().getViewSet (0);
    EXPECT_EQ (loaded->name, "Stage");
    EXPECT_EQ (loaded->ViewSetId, firstId);
    EXPECT_EQ (windows().getViewSet (1)->name, "Empty");
    EXPECT_EQ (windows().getViewSet (1)->ViewSetId, secondId);
    ASSERT_EQ (loaded->getNumItems(), 1);
    auto* loadedItem = loaded->getItem (0);
    ASSERT_NE (loadedItem->plugin, nullptr);
    // The item refers to its plug-in by id, so the plug-in has to get its old id back on loading
    // for the two to meet.
    EXPECT_EQ (loadedItem->plugin->getProcessorId(), pluginId);
    EXPECT_EQ (juce::Point<int> (loadedItem->x, loadedItem->y), juce::Point<int> (220, 180));
    EXPECT_EQ (juce::Point<int> (loadedItem->width, loadedItem->height), size);
    EXPECT_EQ (windows().getViewSet (1)->getNumItems(), 0);

    // The load shows the active set's windows afterwards.
    EXPECT_EQ (windows().getActiveViewSet(), loaded);
    EXPECT_NE (loadedItem->getWindow(), nullptr);
}

// A plug-in window shown for the first time (no position of its own, none
// kept by the plug-in) opens centred on the main window, not at the corner
// of the screen where its editor window was made.
TEST_F (ViewSetsInRootTest, AFirstPluginWindowOpensCentredOnTheMainWindow)
{
    auto type = TestPlugins::describe (dataModule->getPluginManager().getFormatManager(), PluginFormatList::vst3Index,
                                       "VelarionTestWideEditor");
    if (type == nullptr)
        GTEST_SKIP() << "the test plug-ins are not built";
    auto* plugin = dataModule->getPluginSlots().addPlugin (*type, true, nullptr);
    ASSERT_NE (plugin, nullptr);
    // A negative x stands for "no position yet". With a stored position the window would open
    // there and the centring would not be tested.
    ASSERT_LT (plugin->getWindowPosition().x, 0) << "the plug-in has had no window";

    // Well away from the screen's corner: the centre is at (500 + 1000 / 2, 250 + 700 / 2), which
    // is (1000, 600).
    window->setBounds (500, 250, 1000, 700);
    window->setVisible (true);
    window->toFront (true);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return window->isActiveWindow(); }, 1000))
        << "waited for the main window to be the active window";

    auto* set = windows().getActiveViewSet();
    set->showPlugin (plugin);
    auto* header = set->findItem (plugin)->getWindow();
    ASSERT_NE (header, nullptr);
    auto* editor = header->getEditorWindow();
    // Gives the window system time to move the new windows before their places are read.
    TestHelpers::runMessageLoopFor (100);

    // Taken from the window's present bounds and not from the numbers set above, because a window
    // manager may have shifted it. The 2 pixels of tolerance cover the rounding when odd sizes are
    // halved.
    const auto mainCentre = window->getBounds().getCentre();
    EXPECT_NEAR (header->getBounds().getCentreX(), mainCentre.x, 2) << header->getBounds().toString();
    EXPECT_NEAR (header->getBounds().getCentreY(), mainCentre.y, 2) << header->getBounds().toString();
    // The editor is a separate window, so centring the header has to bring it along to the place
    // the header works out for it.
    EXPECT_EQ (editor->getPosition(), header->getEditorWindowPosition()) << "the editor window under its header";
    // Takes the header and editor windows off the screen while the plug-in and the root component
    // still exist.
    set->hideAllWindows();
}
