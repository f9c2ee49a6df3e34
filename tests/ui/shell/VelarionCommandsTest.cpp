// The built Velarion as a child process: the project named on its command
// line, view modes and key mappings through real key presses, the quit key.
#include "engine/ids/ProjectIds.h"
#include "library/DataModule.h"
#include "library/plugins/PluginManager.h"
#include "library/project/VrProject.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include "ui/shell/VelarionProcessTest.h"
#include <gtest/gtest.h>
#include <X11/keysym.h>
#include <csignal>

namespace
{
class VelarionCommands : public VelarionProcessTest
{
protected:
    static juce::String log (VelarionProcess& velarion)
    {
        return velarion.dataFile ("CrashLogs/debuglog.txt").loadFileAsString();
    }

    /** Everything the program logged: before the debug log starts (standard
        error) and after. */
    static juce::String output (VelarionProcess& velarion)
    {
        return velarion.process().getStdErr() + log (velarion);
    }

    /** An empty project saved by the program's own project code. */
    juce::File makeProject (const juce::String& name)
    {
        const auto file = projects.getHome().getChildFile (name);
        DataModule::Ptr module = new DataModule (std::make_unique<PluginManager>());
        EXPECT_TRUE (module->getProject().doSaveProject (file, false, false).wasOk());
        module = nullptr;
        return file;
    }

    static void seedRecentProject (VelarionProcess& velarion, const juce::File& file)
    {
        juce::ValueTree recent (ProjectIds::RecentProjectsTree);
        juce::ValueTree entry (ProjectIds::ProjectFile);
        entry.setProperty (ProjectIds::file, file.getFullPathName(), nullptr);
        recent.appendChild (entry, nullptr);
        velarion.getDataFolder().createDirectory();
        velarion.dataFile ("RecentProjects.xml").replaceWithText (recent.toXmlString());
    }

    /** The main window's X window. */
    static unsigned long mainWindowOf (VelarionProcess& velarion)
    {
        for (const auto& w : velarion.windows ("Velarion"))
            if (w.width > 700)
                return w.id;
        return 0;
    }

    /** Types the key into the main window and waits for the view mode it
        should set ("View mode N" in the debug log); -1 when none came.
        Other tests' windows on the same X server can take the focus just
        as the key goes out, so a key without effect is typed again, up to
        `attempts` times, each waited for up to 3 s (switching to the mode
        on show again is harmless). */
    /** Types the key until the log tells of the view mode expected (a key
        that came before the window took keys is typed again); returns the
        last view mode the log told of after the first key, -1 when none. */
    static int viewModeAfterKey (VelarionProcess& velarion, unsigned long keysym, int expected, int attempts = 5)
    {
        // The splash screen, on top for its first seconds, goes first.
        VelarionProcess::waitUntil ([&] { return ! velarion.hasSplash(); }, 10000);
        const auto before = log (velarion).length();
        // On a loaded machine a key typed again can be answered twice, late:
        // only the mode asked for ends the wait, and the last one counts.
        auto lastMode = [&] {
            const auto text = log (velarion).substring (before);
            const auto at = text.lastIndexOf ("View mode ");
            return at < 0 ? -1 : text.substring (at + 10).getIntValue();
        };
        for (int attempt = 0; attempt < attempts && lastMode() != expected; ++attempt)
        {
            if (! XWindows::sendKey (mainWindowOf (velarion), keysym))
                return -2;
            VelarionProcess::waitUntil ([&] { return lastMode() == expected; }, 10000);
        }
        return lastMode();
    }

    TemporaryAppDataFolder projects; // where the test's own project code writes
};
} // namespace

TEST_F (VelarionCommands, AProjectPathOnTheCommandLineIsOpenedARelativeOrMissingOneIsNot)
{
    const auto show = makeProject ("Show.rack2");
    const auto spaced = makeProject ("Late Show.rack2");
    const auto recent = makeProject ("Recent.rack2");
    const auto missing = projects.getHome().getChildFile ("Gone.rack2");

    struct Case
    {
        const char* what;
        juce::StringArray arguments;
        bool openOnStartup;
        juce::File opened; // none: nothing is opened
        bool toldNotFound;  // "Can't load project"
    };
    // A relative path is taken from the program's working folder (the test
    // folder of the build, which holds no such project): a path named that
    // is not there is said so, and the most recent project is not opened in
    // its place.
    const Case cases[] = {
        { "absolute path", { show.getFullPathName() }, false, show, false },
        { "absolute path with a space", { spaced.getFullPathName() }, false, spaced, false },
        { "absolute path in double quotes", { "\"" + show.getFullPathName() + "\"" }, false, show, false },
        { "path in the home folder", { "~/Home.rack2" }, false, {}, false }, // the program's own home, below
        { "relative path not there", { "Show.rack2" }, false, {}, true },
        { "relative path not there, most recent on", { "Show.rack2" }, true, {}, true },
        { "no argument, most recent on", {}, true, recent, false },
        { "missing file, most recent on", { missing.getFullPathName() }, true, {}, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        VelarionProcess velarion;
        juce::StringPairArray settings;
        settings.set ("OpenProjectOnStartup", c.openOnStartup ? "1" : "0");
        velarion.seedSettings (settings);
        seedRecentProject (velarion, recent);
        velarion.writeReplies ("<PromptReplies/>"); // every question answered (cancelled) and recorded
        auto expected = c.opened;
        if (c.arguments.size() == 1 && c.arguments[0].startsWith ("~/"))
        {
            expected = velarion.getHome().getChildFile (c.arguments[0].substring (2));
            ASSERT_TRUE (show.copyFileTo (expected));
        }

        ASSERT_TRUE (startAndSettle (velarion, c.arguments));
        const auto text = output (velarion);
        EXPECT_EQ (velarion.askedQuestions().joinIntoString ("\n").contains ("Can't load project"), c.toldNotFound)
            << velarion.askedQuestions().joinIntoString ("\n");
        if (expected == juce::File())
        {
            EXPECT_FALSE (text.contains ("Project to open: ")) << text;
        }
        else
        {
            EXPECT_TRUE (text.contains ("Project to open: " + expected.getFullPathName())) << text;
            EXPECT_TRUE (text.contains ("loadProject - done")) << text;
        }
        // The untouched empty project is not offered for saving: no question
        // holds the quit up.
        EXPECT_TRUE (quitWith (velarion));
    }
}

TEST_F (VelarionCommands, F5ToF8SwitchTheViewModeAndCtrlQQuits)
{
    const XWindows::KeyboardLock keyboard; // this test types
    VelarionProcess velarion;
    ASSERT_TRUE (startAndSettle (velarion));
    ASSERT_NE (mainWindowOf (velarion), 0ul);

    EXPECT_EQ (viewModeAfterKey (velarion, XK_F7, 3), 3);
    EXPECT_EQ (viewModeAfterKey (velarion, XK_F8, 4), 4);
    EXPECT_EQ (viewModeAfterKey (velarion, XK_F6, 2), 2);
    EXPECT_EQ (viewModeAfterKey (velarion, XK_F5, 1), 1);

    // The framework's own quit command reaches the application object
    // through the root component.
    // (Typed again if another window took the focus as it went out.)
    // (A wait for the exit kills at its limit, so the retries only look.)
    bool exited = false;
    for (int attempt = 0; attempt < 3 && ! exited; ++attempt)
    {
        ASSERT_TRUE (XWindows::sendKey (mainWindowOf (velarion), XK_q, XK_Control_L));
        exited = VelarionProcess::waitUntil ([&] { return ! velarion.process().isRunning(); }, 5000);
    }
    ASSERT_TRUE (velarion.waitForExit (quitLimitMs)) << velarion.describe();
    EXPECT_TRUE (velarion.process().exitedWith (0)) << velarion.describe();
    EXPECT_EQ (velarion.setting ("APPRUNNING"), "0");
}

TEST_F (VelarionCommands, ChangedKeyMappingsAreRestoredAtTheNextStarts)
{
    const XWindows::KeyboardLock keyboard; // this test types
    // The user's change as the shortcut editor saves it: "Wire View" moves
    // from F8 to F9.
    VelarionProcess velarion;
    velarion.getDataFolder().createDirectory();
    {
        juce::ApplicationCommandManager commands;
        struct Target : juce::ApplicationCommandTarget
        {
            juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
            void getAllCommands (juce::Array<juce::CommandID>& ids) override { ids.add (0x101004); }
            void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
            {
                info.setInfo ("Wire View", "Wire View", "View Modes", 0);
                info.addDefaultKeypress (juce::KeyPress::F8Key, 0);
            }
            bool perform (const InvocationInfo&) override { return true; }
        } target;
        commands.registerAllCommandsForTarget (&target);
        auto& mappings = *commands.getKeyMappings();
        mappings.removeKeyPress (juce::KeyPress (juce::KeyPress::F8Key));
        mappings.addKeyPress (0x101004, juce::KeyPress (juce::KeyPress::F9Key));
        auto xml = mappings.createXml (true);
        ASSERT_TRUE (xml->writeTo (velarion.dataFile ("KeyCommands.xml")));
    }
    const auto stored = velarion.dataFile ("KeyCommands.xml").loadFileAsString();

    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE ("start " + juce::String (run + 1));
        VelarionProcess again (velarion.getHome());
        ASSERT_TRUE (startAndSettle (again));
        EXPECT_EQ (viewModeAfterKey (again, XK_F9, 4), 4);
        EXPECT_EQ (viewModeAfterKey (again, XK_F8, 4, 1), -1) << "F8 no longer switches";
        EXPECT_EQ (viewModeAfterKey (again, XK_F5, 1), 1);
        ASSERT_TRUE (quitWith (again));
        EXPECT_EQ (again.dataFile ("KeyCommands.xml").loadFileAsString(), stored);
    }

    // A file cut short is refused whole: the default keys apply, the reason
    // is logged, and the file is left as it was.
    const auto truncated = stored.substring (0, stored.length() / 2);
    ASSERT_TRUE (velarion.dataFile ("KeyCommands.xml").replaceWithText (truncated));
    VelarionProcess damaged (velarion.getHome());
    ASSERT_TRUE (startAndSettle (damaged));
    EXPECT_EQ (viewModeAfterKey (damaged, XK_F8, 4), 4);
    EXPECT_TRUE (output (damaged).contains ("KeyCommands.xml cannot be read; the default keys apply")) << output (damaged);
    ASSERT_TRUE (quitWith (damaged));
    EXPECT_EQ (damaged.dataFile ("KeyCommands.xml").loadFileAsString(), truncated);
}
