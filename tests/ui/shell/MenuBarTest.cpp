/*
 * Checks the main menu bar through the root component: which items each menu holds, which of them
 * are ticked, and what choosing some of them does. The helpers flatten a PopupMenu into lines of
 * text or into command ids, and the tests compare those lists with the expected ones or pass an id
 * to menuItemSelected as the menu bar would. A menu is built anew at each call, so a test asks for
 * it again after changing the project or the selection. Dialogs opened by a choice take the
 * answers queued in prompts beforehand.
 */
#include "engine/AudioCore.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/routing/Router.h"
#include "library/project/VrProject.h"
#include "plugins/TestPlugins.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/commands/CommandIDs.h"
#include "UiComponentRig.h"
#include "ui/plugins/ChooserTestSupport.h"
#include "library/plugins/PluginSlots.h"

namespace
{
class MenuBarTest : public UiComponentTestBase
{
protected:
    /** The menu's items as "text" ("-" for a separator, "text >" for a
        sub-menu, "[x] text" when ticked), with the sub-menus' items
        indented. */
    static juce::StringArray itemsOf (const juce::PopupMenu& menu, const juce::String& indent = {})
    {
        juce::StringArray items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
            {
                items.add (indent + "-");
                continue;
            }
            // A ticked sub-menu item comes out as "  [x] Plugin Midi Panel": the indent first,
            // then the tick, then the text. Expected lists must use that order.
            items.add (indent + (item.isTicked ? "[x] " : "") + item.text + (item.subMenu != nullptr ? " >" : ""));
            // A sub-menu's lines follow its own line directly, two spaces deeper, so a test can
            // find an entry by its distance from the parent's index.
            if (item.subMenu != nullptr)
                items.addArray (itemsOf (*item.subMenu, indent + "  "));
        }
        return items;
    }

    static juce::Array<int> idsOf (const juce::PopupMenu& menu)
    {
        juce::Array<int> ids;
        // The second argument makes the iterator descend into sub-menus, so ids such as those of
        // the recent projects are found too. Separators and sub-menu headings are left out because
        // they are no commands.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (! it.getItem().isSeparator && it.getItem().subMenu == nullptr)
                ids.add (it.getItem().itemID);
        return ids;
    }

    juce::PopupMenu menu (int index) { return ui->getMenuForIndex (index, ui->getMenuBarNames()[index]); }
};
} // namespace

TEST_F (MenuBarTest, SixMenusWithTheirItemsInOrder)
{
    EXPECT_EQ (ui->getMenuBarNames(),
               (juce::StringArray { "Project", "Plugins", "Controllers", "View", "Options", "Help" }));

    EXPECT_EQ (itemsOf (menu (0)),
               (juce::StringArray { "New Project", "-", "Open Project", "Close Project", "Recent Projects >", "-",
                                    "Save Project", "Save As", "Save As Template", "Rename Project", "-",
                                    "Project Options", "Exit" }));
    EXPECT_EQ (itemsOf (menu (1)),
               (juce::StringArray { "Add Plugin", "Duplicate selected plugin", "Remove selected plugin" }));
    EXPECT_EQ (itemsOf (menu (2)), (juce::StringArray { "Hardware Controllers Setup", "Map Controllers" }));
    // Of the four pages only "Chains" is ticked, since the component starts on that page, while
    // the panels are all ticked because they all start visible.
    EXPECT_EQ (itemsOf (menu (3)),
               (juce::StringArray { "Plugin Editors >", "  [x] Plugin Audio Routing", "  [x] Plugin Midi Panel",
                                    "  [x] Plugin Snapshot Panel", "  [x] Plugin Preset List", "[x] Navigator",
                                    "[x] Global Snapshots Panel", "[x] Cue List Panel", "[x] Transport Panel",
                                    "[x] Workspace Panel", "-", "[x] Chains", "Patch View", "Wire View",
                                    "Live Cue List", "-", "Full Screen" }));
    EXPECT_EQ (itemsOf (menu (4)),
               (juce::StringArray { "Audio & Midi Options", "Plugin Manager", "Program Options", "Project Options",
                                    "Keyboard Shortcuts" }));
    EXPECT_EQ (idsOf (menu (5)), juce::Array<int> { UiComponent::aboutItem });
    // Index 6 is one past the last of the six menus and has to give an empty menu.
    EXPECT_EQ (itemsOf (ui->getMenuForIndex (6, {})), juce::StringArray());

    // "Project Options" is the same command in both menus.
    EXPECT_TRUE (idsOf (menu (0)).contains (CommandIDs::projectOptions));
    EXPECT_TRUE (idsOf (menu (4)).contains (CommandIDs::projectOptions));
}

TEST_F (MenuBarTest, TheRecentProjectsAreListedNewestFirstFromId100AndOpenThroughTheProject)
{
    auto& project = dataModule->getProject();
    EXPECT_EQ (itemsOf (menu (0))[5], "-"); // nothing under "Recent Projects"

    juce::Array<juce::File> files;
    for (auto name : { "Older", "Newer" })
    {
        files.add (folder.getHome().getChildFile (juce::String (name) + ".rack2"));
        // Each save puts its file at the head of the recent list, so after "Older" and then
        // "Newer" the list reads Newer, Older, the reverse of the files array.
        ASSERT_TRUE (project.doSaveProject (files.getLast(), true, false).wasOk());
    }
    const auto projectMenu = menu (0);
    const auto items = itemsOf (projectMenu);
    const int recent = items.indexOf ("Recent Projects >");
    ASSERT_GE (recent, 0);
    EXPECT_EQ (items[recent + 1], "  Newer");
    EXPECT_EQ (items[recent + 2], "  Older");
    // The ids count along the list: 100 is "Newer" and 101 is "Older". Choosing 101 below
    // therefore has to open files[0].
    EXPECT_TRUE (idsOf (projectMenu).contains (100));
    EXPECT_TRUE (idsOf (projectMenu).contains (101));

    // Choosing "Older" closes the current project (saved, so no question)
    // and opens it.
    ui->menuItemSelected (101, 0);
    // Opening finishes on the message loop, so the test waits for the current file to change
    // before it compares.
    TestHelpers::runMessageLoopUntil ([&] { return project.getCurrentFile() == files[0]; }, 5000);
    EXPECT_EQ (project.getCurrentFile(), files[0]);

    // Beyond the range: nothing.
    ui->menuItemSelected (130, 0);
    EXPECT_EQ (project.getCurrentFile(), files[0]);
}

TEST_F (MenuBarTest, BeforeAndAfterItemsOnlyForAPluginStandingAlone)
{
    auto& plugins = dataModule->getPluginManager();
    auto type = TestPlugins::describe (plugins.getFormatManager(), PluginFormatList::vst3Index, "VelarionTestGain");
    if (type == nullptr)
        GTEST_SKIP() << "the test plug-ins are not built";
    plugins.getKnownList().addType (*type);

    auto& selection = ui->getPluginWindowManager().pluginSelection;
    auto* alone = dataModule->getPluginSlots().addPlugin (*type, true, nullptr);
    auto* chain = dataModule->getAudioCore()->getChainManager().createChain ("Strings", {}, false, {}, false);
    ASSERT_NE (alone, nullptr);
    ASSERT_NE (chain, nullptr);
    // The second plug-in belongs to the chain and the first to none, which is the only difference
    // between them that the menu has to notice, as both are of the same type.
    auto* inChain = dataModule->getPluginSlots().addPlugin (*type, false, chain);
    chain->addPlugin (inChain, -1);

    const juce::StringArray withoutNeighbours { "Add Plugin", "Duplicate selected plugin", "Remove selected plugin" };
    selection.selectOnly (alone);
    EXPECT_EQ (itemsOf (menu (1)), (juce::StringArray { "Add Plugin", "Add Plugin Before Selected",
                                                        "Add Plugin After Selected", "Duplicate selected plugin",
                                                        "Remove selected plugin" }));
    selection.selectOnly (inChain);
    EXPECT_EQ (itemsOf (menu (1)), withoutNeighbours);
    // A chain can be selected as well, but it is no plug-in standing alone, so it gets the short
    // menu too.
    selection.selectOnly (chain);
    EXPECT_EQ (itemsOf (menu (1)), withoutNeighbours);

    // "Add Plugin After Selected": the chooser's answer is wired in after the
    // selected plug-in; cancelling adds nothing.
    selection.selectOnly (alone);
    // Counted after both plug-ins are loaded, so the checks below measure only what the menu
    // choices add.
    const int before = plugins.getLoadedPlugins().size();
    // The answer is queued before the choice because the chooser opens, and is answered, within
    // menuItemSelected: the count is read straight afterwards with no message loop between.
    prompts.replyCancel();
    ui->menuItemSelected (UiComponent::addPluginAfterItem, 1);
    EXPECT_EQ (plugins.getLoadedPlugins().size(), before);

    prompts.replyDialog (ChooserTestSupport::pick ("VelarionTestGain")); // picked in the chooser
    ui->menuItemSelected (UiComponent::addPluginAfterItem, 1);
    ASSERT_EQ (plugins.getLoadedPlugins().size(), before + 1);
    auto* after = plugins.getLoadedPlugins().getLast();
    // Reads what feeds input 0 of the new plug-in. Its source must be the selected one, which
    // proves the wiring and its direction, not just that a plug-in was added.
    juce::Array<Router::Connection> fed;
    dataModule->getRouter()->getConnectionsToInput (fed, (juce::uint32) after->getProcessorId(), 0);
    ASSERT_FALSE (fed.isEmpty()) << "wired in after the selected plug-in";
    EXPECT_EQ (fed[0].sourceNodeId, (juce::uint32) alone->getProcessorId());

    prompts.replyDialog (ChooserTestSupport::pick ("VelarionTestGain"));
    ui->menuItemSelected (UiComponent::addPluginItem, 1);
    // One plug-in came from "Add Plugin After Selected" and one from this choice, the cancelled
    // one adding none, hence before + 2.
    EXPECT_EQ (plugins.getLoadedPlugins().size(), before + 2);
    EXPECT_FALSE (plugins.getLoadedPlugins().getLast()->isInsideChain());
}
