// The built Velarion started as a child process under the test's X display,
// each run with a home folder (so settings) of its own and a time limit,
// checked from outside: its windows, its settings and files, its exit.
#include "engine/support/JackDummyServer.h"
#include "library/DataModule.h"
#include "library/plugins/PluginManager.h"
#include "library/project/VrProject.h"
#include "support/LocalHttpServer.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include "ui/shell/VelarionProcessTest.h"
#include <gtest/gtest.h>
#include <X11/keysym.h>
#include <csignal>
#include <optional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
class VelarionStartup : public VelarionProcessTest
{
};
} // namespace

TEST_F (VelarionStartup, FirstStartShowsWindowAndSplashAndQuitsCleanlyOnSigterm)
{
    VelarionProcess velarion;
    ASSERT_TRUE (velarion.start());

    ASSERT_TRUE (VelarionProcess::waitUntil ([&] { return velarion.hasSplash(); }, startLimitMs)) << velarion.describe();
    const auto splashSeen = juce::Time::getMillisecondCounter();
    EXPECT_TRUE (velarion.hasMainWindow());

    // The splash goes by itself after about 3 s.
    ASSERT_TRUE (VelarionProcess::waitUntil ([&] { return ! velarion.hasSplash(); }, 10000));
    EXPECT_GE (juce::Time::getMillisecondCounter() - splashSeen, 2500u);

    ASSERT_TRUE (VelarionProcess::waitUntil ([&] { return velarion.dataFile ("CrashLogs/debuglog.txt").existsAsFile(); },
                                             startLimitMs));
    EXPECT_EQ (velarion.setting ("AppVerionNumber"), "35");
    EXPECT_EQ (velarion.setting ("APPRUNNING"), "1");
    EXPECT_EQ (velarion.setting ("CrashCounter").getIntValue(), 0);
    EXPECT_TRUE (velarion.dataFile ("CrashLogs/debuglog.txt").loadFileAsString().contains ("Log started: "));

    ASSERT_TRUE (quitWith (velarion, SIGTERM));
    EXPECT_EQ (velarion.setting ("APPRUNNING"), "0");
    EXPECT_EQ (velarion.setting ("AppVerionNumber"), "35");

    const auto deviceSettings = juce::XmlDocument::parse (velarion.dataFile ("AudioMidiSettings.xml"));
    ASSERT_NE (deviceSettings, nullptr);
    EXPECT_NE (deviceSettings->getChildByAttribute ("name", "AudioMidiSettings"), nullptr);

    // A clean end leaves no debug log and creates no key mappings file.
    EXPECT_FALSE (velarion.dataFile ("CrashLogs/debuglog.txt").exists());
    EXPECT_FALSE (velarion.dataFile ("KeyCommands.xml").exists());
    EXPECT_FALSE (velarion.dataFile ("instance.sock").exists());
}

TEST_F (VelarionStartup, SigintQuitsThroughTheSameSequence)
{
    VelarionProcess velarion;
    ASSERT_TRUE (startAndSettle (velarion));
    ASSERT_TRUE (quitWith (velarion, SIGINT));
    EXPECT_EQ (velarion.setting ("APPRUNNING"), "0");
    EXPECT_TRUE (velarion.dataFile ("AudioMidiSettings.xml").existsAsFile());
}

TEST_F (VelarionStartup, KilledRunIsCountedAndTheCrashReportIsAnsweredByAKeyPress)
{
    const XWindows::KeyboardLock keyboard; // this test types
    VelarionProcess velarion;
    ASSERT_TRUE (startAndSettle (velarion));
    velarion.signal (SIGKILL);
    ASSERT_TRUE (velarion.waitForExit (quitLimitMs)) << velarion.describe();
    EXPECT_EQ (velarion.setting ("APPRUNNING"), "1");
    const auto oldLog = velarion.dataFile ("CrashLogs/debuglog.txt");
    ASSERT_TRUE (oldLog.existsAsFile());

    VelarionProcess again (velarion.getHome());
    ASSERT_TRUE (again.start());

    std::vector<XWindows::Window> dialogs;
    ASSERT_TRUE (VelarionProcess::waitUntil ([&] { return ! (dialogs = again.windows ("Crash Report")).empty(); },
                                             startLimitMs))
        << again.describe();
    EXPECT_EQ (again.setting ("CrashCounter"), "1");
    EXPECT_FALSE (again.hasSplash()) << "the crash report comes before the splash screen";

    // Escape answers "No, Not now": start-up goes on, nothing is packed.
    ASSERT_TRUE (VelarionProcess::waitUntil ([&] {
        for (auto& d : again.windows ("Crash Report"))
            if (! XWindows::sendKey (d.id, XK_Escape))
            {
                ADD_FAILURE() << "No key press without XTest (libxtst6)";
                return true;
            }
        juce::Thread::sleep (200);
        return again.windows ("Crash Report").empty();
    }, 10000));
    ASSERT_TRUE (VelarionProcess::waitUntil ([&] { return again.hasSplash(); }, startLimitMs));
    EXPECT_FALSE (again.dataFile ("CrashLogs/CrashLogs.zip").exists());

    // The old log was kept and the new run's header appended to it.
    ASSERT_TRUE (VelarionProcess::waitUntil ([&] {
        return again.dataFile ("CrashLogs/debuglog.txt").loadFileAsString().indexOf ("Log started: ")
               != again.dataFile ("CrashLogs/debuglog.txt").loadFileAsString().lastIndexOf ("Log started: ");
    }, startLimitMs));

    ASSERT_TRUE (quitWith (again, SIGTERM));
    EXPECT_EQ (again.setting ("AskForCrashInfo"), "1") << "Escape alone does not stop later questions";
    EXPECT_EQ (again.setting ("SendCrashReportsWithoutAsking"), "0");
}

TEST_F (VelarionStartup, CrashReportConsentDecidesWhatHappensAfterAnUncleanExit)
{
    struct Case
    {
        const char* label;
        juce::StringPairArray seeded; // besides APPRUNNING 1 and the service address
        const char* reply;            // the dialog's answer, or null when it must not be asked
        bool packed;
        const char* askAfter, * sendAfter;
    };

    auto values = [] (std::initializer_list<std::pair<const char*, const char*>> pairs) {
        juce::StringPairArray result;
        for (auto& p : pairs)
            result.set (p.first, p.second);
        return result;
    };

    const Case cases[] = {
        { "sent with a description", {}, "<Reply result=\"1\" text=\"it crashed\"/>", true, "1", "0" },
        { "ticked and sent: later reports go unasked", {}, "<Reply result=\"1\" ticks=\"btnAskAgain\"/>", true, "0", "1" },
        { "ticked with No: never packed", {}, "<Reply result=\"0\" ticks=\"btnAskAgain\"/>", false, "0", "0" },
        { "sends unasked", values ({ { "AskForCrashInfo", "0" }, { "SendCrashReportsWithoutAsking", "1" } }), nullptr, true, "0", "1" },
        { "declined for good", values ({ { "AskForCrashInfo", "0" }, { "SendCrashReportsWithoutAsking", "0" } }), nullptr, false, "0", "0" },
        { "old settings: not asked, not sent", values ({ { "AskForCrashInfo", "0" } }), nullptr, false, "0", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        LocalHttpServer server;

        VelarionProcess velarion;
        auto seeded = c.seeded;
        seeded.set ("AppVerionNumber", "35");
        seeded.set ("APPRUNNING", "1");
        seeded.set ("CrashReportUrl", server.getAddress() + "/crash");
        velarion.seedSettings (seeded);
        velarion.dataFile ("Logs/sub").createDirectory();
        velarion.dataFile ("Logs/sub/Velarion-1.crash").replaceWithText ("report");
        velarion.writeReplies (juce::String ("<PromptReplies>") + (c.reply != nullptr ? c.reply : "") + "</PromptReplies>");

        ASSERT_TRUE (startAndSettle (velarion));
        const auto asked = velarion.askedQuestions();
        EXPECT_EQ (asked.size(), c.reply != nullptr ? 1 : 0) << asked.joinIntoString ("\n");
        if (c.reply != nullptr && asked.size() > 0)
            EXPECT_TRUE (asked[0].contains ("Crash Report")) << asked[0];

        const auto archive = velarion.dataFile ("CrashLogs/CrashLogs.zip");
        EXPECT_EQ (archive.existsAsFile(), c.packed);
        if (c.packed)
        {
            juce::ZipFile zip (archive);
            juce::StringArray names;
            for (int i = 0; i < zip.getNumEntries(); ++i)
                names.add (zip.getEntry (i)->filename);
            EXPECT_EQ (names.joinIntoString (","), "Velarion-1.crash,settings.xml");
            EXPECT_TRUE (server.waitForRequests (1, 10000));
        }

        EXPECT_TRUE (quitWith (velarion, SIGTERM));
        EXPECT_EQ (velarion.setting ("AskForCrashInfo"), c.askAfter);
        EXPECT_EQ (velarion.setting ("SendCrashReportsWithoutAsking"), c.sendAfter);

        const auto requests = server.getRequests();
        EXPECT_EQ (requests.size(), c.packed ? 1u : 0u);
        if (! requests.empty())
        {
            EXPECT_EQ (requests[0].path, "/crash");
            EXPECT_EQ (requests[0].field ("description"),
                       c.reply != nullptr && juce::String (c.reply).contains ("it crashed") ? "it crashed" : "");
            EXPECT_EQ (requests[0].field ("crashCount"), "1");
        }
    }
}

TEST_F (VelarionStartup, OlderSettingsAreMigratedBeforeTheCrashIsCounted)
{
    struct Case
    {
        const char* version;
        const char* counterBefore;
        const char* counterAfter;
    };
    // 34: the counter restarts, then this unclean exit counts; 35: it counts on.
    for (const auto& c : { Case { "34", "7", "1" }, Case { "35", "7", "8" }, Case { "2", "3", "1" } })
    {
        SCOPED_TRACE (c.version);
        VelarionProcess velarion;
        juce::StringPairArray seeded;
        seeded.set ("AppVerionNumber", c.version);
        seeded.set ("CrashCounter", c.counterBefore);
        seeded.set ("APPRUNNING", "1");
        seeded.set ("AskForCrashInfo", "0");
        velarion.seedSettings (seeded);

        ASSERT_TRUE (startAndSettle (velarion));
        EXPECT_EQ (velarion.setting ("AppVerionNumber"), "35");
        EXPECT_EQ (velarion.setting ("CrashCounter"), c.counterAfter);
        EXPECT_TRUE (quitWith (velarion, SIGTERM));
    }
}

TEST_F (VelarionStartup, ARunningJackServerIsTheDevice)
{
    JackDummyServer jack; // its name reaches the child through the environment
    ASSERT_TRUE (jack.start()) << jack.getError();

    VelarionProcess velarion;
    ASSERT_TRUE (startAndSettle (velarion));

    // The program's JACK client shows its ports on the server.
    auto velarionPorts = [] {
        juce::ChildProcess lsp;
        if (! lsp.start ("jack_lsp", juce::ChildProcess::wantStdOut))
            return juce::String();
        auto text = lsp.readAllProcessOutput();
        lsp.waitForProcessToFinish (5000);
        juce::StringArray lines;
        lines.addLines (text);
        lines.removeEmptyStrings();
        juce::StringArray ours;
        for (auto& line : lines)
            if (! line.startsWith ("system:"))
                ours.add (line);
        return ours.joinIntoString (" ");
    };
    // The synchronous server holds a cycle up to its client timeout (10 s)
    // for a client that is late on a loaded machine, and answers no new
    // client meanwhile, jack_lsp's included: the waits allow for that.
    juce::String ports;
    EXPECT_TRUE (VelarionProcess::waitUntil ([&] { return (ports = velarionPorts()).isNotEmpty(); },
                                             TestHelpers::generousMs (10000)))
        << jack.serverOutput();
    EXPECT_TRUE (ports.contains ("out_1")) << ports;

    // The device was the default, not a choice: nothing pins it for the
    // next start, which takes whatever runs then.
    ASSERT_TRUE (quitWith (velarion, SIGTERM));
    EXPECT_TRUE (velarion.dataFile ("AudioMidiSettings.xml").existsAsFile());
    EXPECT_TRUE (VelarionProcess::waitUntil ([&] { return velarionPorts().isEmpty(); }, TestHelpers::generousMs (5000)))
        << "the program's client is still on the server" << jack.serverOutput();
}

TEST_F (VelarionStartup, ASecondStartHandsItsCommandLineToTheRunningOne)
{
    VelarionProcess first;
    ASSERT_TRUE (startAndSettle (first));

    // A project the running one can open (a missing file opens nothing).
    const auto project = first.getHome().getChildFile ("Show.rack2");
    {
        TemporaryAppDataFolder elsewhere;
        DataModule::Ptr module = new DataModule (std::make_unique<PluginManager>());
        ASSERT_TRUE (module->getProject().doSaveProject (project, false, false).wasOk());
    }
    VelarionProcess second (first.getHome());
    ASSERT_TRUE (second.start ({ project.getFullPathName() }));
    ASSERT_TRUE (second.waitForExit (startLimitMs)) << second.describe();
    EXPECT_TRUE (second.process().exitedWith (0)) << second.describe();
    EXPECT_TRUE (second.process().getStdErr().contains ("already running")) << second.describe();

    EXPECT_TRUE (first.process().isRunning());
    EXPECT_TRUE (VelarionProcess::waitUntil ([&] {
        return first.dataFile ("CrashLogs/debuglog.txt").loadFileAsString().contains ("Project to open: "
                                                                                    + project.getFullPathName());
    }, 10000)) << first.dataFile ("CrashLogs/debuglog.txt").loadFileAsString();
    EXPECT_TRUE (VelarionProcess::waitUntil ([&] {
        return first.dataFile ("RecentProjects.xml").loadFileAsString().contains (project.getFullPathName());
    }, 10000)) << "opened and listed as the most recent project";

    // Killed, it leaves its socket behind; the next start takes its place.
    first.signal (SIGKILL);
    ASSERT_TRUE (first.waitForExit (quitLimitMs)) << first.describe();
    VelarionProcess third (first.getHome());
    third.writeReplies ("<PromptReplies><Reply result=\"0\"/></PromptReplies>"); // the crash report
    ASSERT_TRUE (startAndSettle (third));
    EXPECT_TRUE (quitWith (third, SIGTERM));
}

TEST_F (VelarionStartup, AnInstanceThatCannotBeReachedIsReportedNotSilentlyLeft)
{
    VelarionProcess velarion;
    velarion.getDataFolder().createDirectory();
    // Another holder of the lock that does not listen.
    const int fd = ::open (velarion.dataFile ("instance.lock").getFullPathName().toRawUTF8(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE (fd, 0);
    ASSERT_EQ (::flock (fd, LOCK_EX | LOCK_NB), 0);

    ASSERT_TRUE (velarion.start());
    ASSERT_TRUE (velarion.waitForExit (startLimitMs)) << velarion.describe();
    ::close (fd);
    EXPECT_TRUE (velarion.process().exitedWith (1)) << velarion.describe();
    EXPECT_TRUE (velarion.process().getStdErr().contains ("AllowMulitpleInstances")) << velarion.describe();
    EXPECT_FALSE (velarion.dataFile ("settings.xml").exists()) << "a refused start touches nothing";
}

TEST_F (VelarionStartup, AllowMulitpleInstancesLetsASecondOneRun)
{
    VelarionProcess first;
    juce::StringPairArray seeded;
    seeded.set ("AllowMulitpleInstances", "1");
    first.seedSettings (seeded);
    ASSERT_TRUE (startAndSettle (first));

    // The second finds the first one's crash flag set and offers the crash
    // report; SIGTERM still quits it, dismissing the dialog.
    VelarionProcess second (first.getHome());
    ASSERT_TRUE (second.start());
    EXPECT_TRUE (VelarionProcess::waitUntil ([&] { return ! second.windows ("Crash Report").empty(); }, startLimitMs));
    EXPECT_TRUE (first.process().isRunning());
    EXPECT_TRUE (second.process().isRunning());

    EXPECT_TRUE (quitWith (second, SIGTERM));
    EXPECT_TRUE (quitWith (first, SIGTERM));
}

// A later start hands over a path that is no project file: a FIFO (opening
// it waited for a writer on the message thread for good: the window dead,
// SIGTERM ignored), a folder, a missing file.  Each is refused with a
// message and the running one still answers its window and quits; a
// relative path means the later start's working folder and opens there.
TEST_F (VelarionStartup, APathHandedOverThatIsNoProjectFileIsRefusedWithAMessage)
{
    VelarionProcess first;
    first.writeReplies ("<PromptReplies/>"); // every question answered as cancelled, and recorded
    ASSERT_TRUE (startAndSettle (first));

    const auto fifo = first.getHome().getChildFile ("show.rack2");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto folder = first.getHome().getChildFile ("Folder.rack2");
    ASSERT_TRUE (folder.createDirectory());
    const auto missing = first.getHome().getChildFile ("Missing.rack2");

    // A project in the working folder that the later start shares with
    // this test, named relative to it.
    const auto relative = "velarion-handover-" + juce::String::toHexString (juce::Random().nextInt()) + ".rack2";
    const auto project = juce::File::getCurrentWorkingDirectory().getChildFile (relative);
    {
        TemporaryAppDataFolder elsewhere;
        DataModule::Ptr module = new DataModule (std::make_unique<PluginManager>());
        ASSERT_TRUE (module->getProject().doSaveProject (project, false, false).wasOk());
    }
    struct RemoveAtEnd
    {
        juce::File file;
        ~RemoveAtEnd() { file.deleteFile(); }
    } removeProject { project };

    struct Case
    {
        juce::String argument, shown; // what the message names
    };
    const Case cases[] = {
        { fifo.getFullPathName(), fifo.getFullPathName() },
        { folder.getFullPathName(), folder.getFullPathName() },
        { missing.getFullPathName(), missing.getFullPathName() },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.argument.toStdString());
        const int before = first.askedQuestions().size();
        VelarionProcess second (first.getHome());
        ASSERT_TRUE (second.start ({ c.argument }));
        ASSERT_TRUE (second.waitForExit (startLimitMs)) << second.describe();
        EXPECT_TRUE (second.process().exitedWith (0)) << second.describe();
        ASSERT_TRUE (VelarionProcess::waitUntil ([&] { return first.askedQuestions().size() > before; }, 10000))
            << "nothing was said";
        auto lines = first.askedQuestions();
        lines.removeRange (0, before);
        const auto asked = lines.joinIntoString ("\n"); // the message's lines
        EXPECT_TRUE (asked.contains ("Can't load project")) << asked;
        EXPECT_TRUE (asked.contains (c.shown)) << asked;
        for (const auto& w : first.windows ("Velarion"))
        {
            if (w.width > 700)
                EXPECT_TRUE (XWindows::answers (w.id, 10000)) << "the window no longer answers";
        }
    }

    VelarionProcess second (first.getHome());
    ASSERT_TRUE (second.start ({ relative }));
    ASSERT_TRUE (second.waitForExit (startLimitMs)) << second.describe();
    EXPECT_TRUE (VelarionProcess::waitUntil ([&] {
        return first.dataFile ("CrashLogs/debuglog.txt").loadFileAsString().contains ("Project to open: "
                                                                                    + project.getFullPathName());
    }, 10000)) << first.dataFile ("CrashLogs/debuglog.txt").loadFileAsString();

    EXPECT_TRUE (quitWith (first, SIGTERM));
}

// A quit signal that comes again while the program shuts down (an
// impatient second Ctrl+C, a supervisor repeating its request) finds the
// quit under way: it does not kill the program halfway through closing its
// devices and writing its settings.
TEST_F (VelarionStartup, AQuitSignalDuringShutDownLetsItFinish)
{
    VelarionProcess velarion;
    ASSERT_TRUE (startAndSettle (velarion));
    const auto debugLog = velarion.dataFile ("CrashLogs/debuglog.txt");

    // The second signal follows the log's "Main::ShutDown" within about a
    // millisecond: shutting down takes tens of them.
    velarion.signal (SIGTERM);
    bool shuttingDown = false;
    VelarionProcess::waitUntil ([&] {
        shuttingDown = debugLog.loadFileAsString().contains ("Main::ShutDown");
        return shuttingDown || ! velarion.process().isRunning();
    }, quitLimitMs, 1);
    ASSERT_TRUE (shuttingDown) << velarion.describe();
    velarion.signal (SIGTERM);

    ASSERT_TRUE (velarion.waitForExit (quitLimitMs)) << velarion.describe();
    EXPECT_TRUE (velarion.process().exitedWith (0)) << velarion.describe();
}

// The main window's place and size are kept however the program ends
// normally: Ctrl+Q in the window, and SIGTERM (the close button and "Exit"
// take the same way out).  A first start stores none of its own.
TEST_F (VelarionStartup, TheMainWindowsPlaceIsKeptHoweverTheProgramEnds)
{
    const XWindows::KeyboardLock keyboard; // this test types
    for (const bool byKey : { true, false })
    {
        SCOPED_TRACE (byKey ? "Ctrl+Q" : "SIGTERM");
        VelarionProcess velarion;
        ASSERT_TRUE (startAndSettle (velarion));
        ASSERT_TRUE (VelarionProcess::waitUntil ([&] { return ! velarion.hasSplash(); }, 10000));
        EXPECT_EQ (velarion.setting ("MainWindowStateString"), "");

        std::optional<XWindows::Window> main;
        for (const auto& w : velarion.windows ("Velarion"))
            if (w.width > 700)
                main = w;
        ASSERT_TRUE (main.has_value()) << velarion.describe();

        if (byKey)
        {
            // (Typed again if the focus was elsewhere as it went out.)
            bool exited = false;
            for (int attempt = 0; attempt < 3 && ! exited; ++attempt)
            {
                ASSERT_TRUE (XWindows::sendKey (main->id, XK_q, XK_Control_L));
                exited = VelarionProcess::waitUntil ([&] { return ! velarion.process().isRunning(); }, 5000);
            }
            ASSERT_TRUE (velarion.waitForExit (quitLimitMs)) << velarion.describe();
            EXPECT_TRUE (velarion.process().exitedWith (0)) << velarion.describe();
        }
        else
        {
            ASSERT_TRUE (quitWith (velarion, SIGTERM));
        }

        const auto stored = juce::StringArray::fromTokens (velarion.setting ("MainWindowStateString"), false);
        ASSERT_GE (stored.size(), 4) << velarion.setting ("MainWindowStateString");
        EXPECT_EQ (juce::Rectangle<int> (stored[0].getIntValue(), stored[1].getIntValue(), stored[2].getIntValue(),
                                         stored[3].getIntValue()),
                   juce::Rectangle<int> (main->x, main->y, main->width, main->height));
        EXPECT_EQ (velarion.setting ("MainWindowFullScreen"), "0");
    }
}
