/*
 * Exercises the main window with a minimal content that is also its menu bar model. The fixture
 * shows the window at a known size, and the tests then read the layout back in title bar, native
 * and full-screen form, pass the window's state through the program settings into a second window,
 * and query it as a command target. Without a display the tests are skipped.
 */
#include "base/ProgramSettings.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include "ui/shell/ApplicationWindow.h"
#include "ui/commands/CommandIDs.h"
#include "ui/commands/CommandManager.h"
#include <gtest/gtest.h>

namespace
{
/** A content with a one-menu bar, enough for the window's layout. */
struct MenuContent : juce::Component, juce::MenuBarModel
{
    juce::StringArray getMenuBarNames() override { return { "Project" }; }
    juce::PopupMenu getMenuForIndex (int, const juce::String&) override { return {}; }
    void menuItemSelected (int, int) override {}
};

class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! TestHelpers::hasDisplay())
            GTEST_SKIP() << "needs a display";
        content = new MenuContent();
        // The window takes ownership of the content, so the fixture keeps a plain pointer and must
        // not delete it.
        window.setContentOwned (content, true);
        window.setMenuBar (content);
        window.setBounds (20, 20, 800, 600);
        window.setVisible (true);
    }

    // Runs after a skipped set-up too, and before the members are destroyed, so the window still
    // exists when the command manager is released.
    void TearDown() override { CommandManager::release(); }

    // Declared before the window, so it is made first and destroyed last: the window lives wholly
    // within the folder's lifetime.
    TemporaryAppDataFolder folder;
    ApplicationWindow window;
    MenuContent* content = nullptr;
};
} // namespace

TEST_F (MainWindowTest, TheMenuBarSitsInsideTheTitleBarAndTakesNoContentSpace)
{
    auto* menuBar = window.getMenuBarComponent();
    ASSERT_NE (menuBar, nullptr);
    EXPECT_EQ (menuBar->getBounds(), juce::Rectangle<int> (70, 6, 390, 20));

    const auto border = window.getContentComponentBorder();
    // 23 is the title bar's share alone. The menu bar spans y 6 to 26 within it, so the content
    // starts directly below with no extra strip.
    EXPECT_EQ (border.getTop(), window.getBorderThickness().getTop() + 23);
    EXPECT_EQ (content->getY(), border.getTop());

    window.setUsingNativeTitleBar (true);
    EXPECT_EQ (window.getContentComponentBorder().getTop(), window.getBorderThickness().getTop());
}

TEST_F (MainWindowTest, KioskModeMovesTheMenuBarUpAndIsStoredWithThePlace)
{
    window.setFullScreenMode (true);
    EXPECT_TRUE (window.isKioskMode());
    window.resized();
    EXPECT_EQ (window.getMenuBarComponent()->getY(), 2);
    // No title bar to share: the menu bar gets a strip of its own and covers
    // none of the content (the top bar's plug-in label).
    EXPECT_EQ (window.getContentComponentBorder().getTop(), window.getBorderThickness().getTop() + 22);
    EXPECT_EQ (content->getY(), window.getContentComponentBorder().getTop());
    EXPECT_FALSE (window.getMenuBarComponent()->getBounds().intersects (content->getBounds()));

    window.storeWindowState (ProgramSettings::get());
    // The default passed here is the opposite of the expected value, and so is the one after
    // leaving full screen; a key that was not written therefore fails the check.
    EXPECT_TRUE (ProgramSettings::get().getBoolValue ("MainWindowFullScreen", false));

    window.setFullScreenMode (false);
    EXPECT_FALSE (window.isKioskMode());
    EXPECT_FALSE (window.isUsingNativeTitleBar());
    // Differs from the set-up bounds in place and size, so the restored window can match only
    // through the stored string.
    window.setBounds (30, 40, 700, 500);
    window.storeWindowState (ProgramSettings::get());
    EXPECT_FALSE (ProgramSettings::get().getBoolValue ("MainWindowFullScreen", true));

    ApplicationWindow restored;
    ASSERT_TRUE (restored.restoreWindowStateFromString (ProgramSettings::get().getValue ("MainWindowStateString")));
    EXPECT_EQ (restored.getBounds(), window.getBounds());
}

TEST_F (MainWindowTest, EightProjectCommandsFirstAndTheRestForTheNextTarget)
{
    juce::Array<juce::CommandID> ids;
    window.getAllCommands (ids);
    // Array equality compares the order as well as the contents, so moving a command in the list
    // fails here.
    EXPECT_EQ (ids, (juce::Array<juce::CommandID> { 0x100015, 0x100010, 0x100011, 0x100012, 0x100013, 0x100017,
                                                    0x100014, 0x100016 }));

    juce::ApplicationCommandInfo info (CommandIDs::saveProjectAs);
    window.getCommandInfo (CommandIDs::saveProjectAs, info);
    EXPECT_EQ (info.shortName, "Save As");
    EXPECT_EQ (info.categoryName, "Project");
    ASSERT_EQ (info.defaultKeypresses.size(), 1);
    EXPECT_EQ (info.defaultKeypresses[0],
               juce::KeyPress ('s', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0));

    juce::Array<juce::CommandID> performed;
    // The callback notes what reaches it. openProject is passed on and its true comes back;
    // 0x100100 is not among the window's commands, so perform returns false and the callback is
    // not called.
    window.onProjectCommand = [&] (juce::CommandID id) { performed.add (id); return true; };
    EXPECT_TRUE (window.perform (juce::ApplicationCommandTarget::InvocationInfo (CommandIDs::openProject)));
    EXPECT_FALSE (window.perform (juce::ApplicationCommandTarget::InvocationInfo (0x100100)));
    EXPECT_EQ (performed, juce::Array<juce::CommandID> { CommandIDs::openProject });
}
