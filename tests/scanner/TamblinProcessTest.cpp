// The real Tamblin, run as Velarion runs it, on folders of the test
// plug-ins; every run has a time limit.
#include "scanner/NewScannerApplication.h"
#include "scanner/ScanWatchdog.h"
#include "look/ReplyFilePrompts.h"
#include "scanner/ScannerTestSupport.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include "support/TimedProcess.h"
#include <gtest/gtest.h>
#include <csignal>
#include <poll.h>
#include <unistd.h>

using namespace ScannerTestSupport;

namespace
{
constexpr int timeLimitMs = 30000;

class TamblinProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! TestHelpers::hasDisplay())
            GTEST_SKIP() << "Tamblin needs a display";
        ASSERT_TRUE (tamblin.existsAsFile()) << tamblin.getFullPathName();
    }

    /** Replies for the folder dialog of the next runs. */
    void replyToFolderDialog (const juce::File& folder, int result = 1)
    {
        replies.replaceWithText ("<PromptReplies><Reply result=\"" + juce::String (result) + "\" folders=\""
                                 + folder.getFullPathName() + "\"/></PromptReplies>");
    }

    juce::StringArray asked() const
    {
        juce::StringArray lines;
        askedFile().readLines (lines);
        lines.removeEmptyStrings();
        return lines;
    }

    juce::File askedFile() const { return juce::File (replies.getFullPathName() + ".asked"); }

    /** Starts Tamblin with the arguments Velarion gives it for a format. */
    bool start (TimedProcess& process, const juce::StringArray& arguments)
    {
        juce::StringArray all { tamblin.getFullPathName() };
        all.addArray (arguments);
        juce::StringPairArray environment;
        environment.set (ReplyFilePrompts::environmentVariable, replies.getFullPathName());
        return process.start (all, environment);
    }

    bool run (TimedProcess& process, const juce::String& formatName)
    {
        return start (process, { "childProcessMode", "scan" + formatName, "quitOnceScanned" })
               && process.waitForExit (timeLimitMs);
    }

    TemporaryAppDataFolder appData;
    const juce::File tamblin = TestHelpers::buildFolder().getChildFile ("bin/Tamblin");
    const juce::File replies = appData.getHome().getChildFile ("replies.xml");
};
} // namespace

// A plug-in that crashes the scan is blacklisted by the next run, which
// completes; on a fresh machine too, where the application-support folder
// does not exist yet when the crash marker is first written.
TEST_F (TamblinProcess, APluginThatCrashesTheScanIsBlacklistedByTheNextRun)
{
    ASSERT_FALSE (appData.getHome().getChildFile (".config").exists());
    const auto vst3Folder = pluginFolder (appData.getHome(), PluginFormatList::vst3Index, true);
    const auto vstFolder = pluginFolder (appData.getHome(), PluginFormatList::vstIndex, false);
    const auto crasher = vst3Folder.getChildFile ("VelarionTestCrash.vst3").getFullPathName();

    replyToFolderDialog (vst3Folder);
    TimedProcess first;
    ASSERT_TRUE (run (first, "VST3")) << first.describe();
    EXPECT_EQ (first.getTerminatingSignal(), SIGSEGV) << first.describe();
    EXPECT_EQ (crashMarkerLines(), juce::StringArray (crasher));

    // A scan of another format blacklists it too, and leaves it marked.
    replyToFolderDialog (vstFolder);
    TimedProcess other;
    ASSERT_TRUE (run (other, "VST")) << other.describe();
    EXPECT_TRUE (other.exitedWith (0)) << other.describe();
    EXPECT_EQ (knownNames (*knownList(), "VST"), goodNames());
    EXPECT_TRUE (knownList()->getBlacklistedFiles().contains (crasher));
    EXPECT_EQ (crashMarkerLines(), juce::StringArray (crasher));

    // The next scan of its own format skips it without loading it, lists
    // every good plug-in and clears the mark.
    replyToFolderDialog (vst3Folder);
    TimedProcess again;
    ASSERT_TRUE (run (again, "VST3")) << again.describe();
    EXPECT_TRUE (again.exitedWith (0)) << again.describe();
    auto list = knownList();
    EXPECT_EQ (knownNames (*list, "VST3"), goodNames());
    EXPECT_EQ (knownNames (*list, "VST"), goodNames());
    EXPECT_EQ (list->getBlacklistedFiles(), juce::StringArray (crasher));
    EXPECT_TRUE (crashMarkerLines().isEmpty());
    EXPECT_FALSE (hasKey ("FailedPluginList")) << "a crash is a blacklisting, not a failure";
}

// A plug-in that never returns from its examination is treated as one that
// crashed, in the same scan: Tamblin ends the held program once the time-out
// has passed, blacklists the file and goes on with the rest, without asking
// for the folders again.  The hanging plug-in's folder comes last in the
// path, so it is examined first and every other file after it.
TEST_F (TamblinProcess, AnExaminationPastTheTimeOutIsACrashAndTheScanGoesOn)
{
    constexpr int testTimeoutMs = 8000; // far above what a test plug-in takes on a loaded machine
    for (const int formatIndex : { PluginFormatList::vstIndex, PluginFormatList::vst3Index })
    {
        const auto formatName = PluginFormatList::getFormatName (formatIndex);
        SCOPED_TRACE (formatName.toStdString());
        askedFile().deleteFile();

        const auto goodFolder = pluginFolder (appData.getHome(), formatIndex, false);
        const auto hangFolder = appData.getHome().getNonexistentChildFile ("hanging", {}, false);
        ASSERT_TRUE (hangFolder.createDirectory());
        const auto hanging = TestPlugins::file (formatIndex, TestPlugins::hangingName);
        const auto hangingLink = hangFolder.getChildFile (hanging.getFileName());
        ASSERT_TRUE (hanging.createSymbolicLink (hangingLink, true));

        replies.replaceWithText ("<PromptReplies><Reply result=\"1\" folders=\"" + goodFolder.getFullPathName() + ";"
                                 + hangFolder.getFullPathName() + "\"/></PromptReplies>");
        juce::StringPairArray environment;
        environment.set (ReplyFilePrompts::environmentVariable, replies.getFullPathName());
        environment.set (ScanWatchdog::timeoutVariable, juce::String (testTimeoutMs));

        TimedProcess process;
        ASSERT_TRUE (process.start ({ tamblin.getFullPathName(), "childProcessMode", "scan" + formatName,
                                      "quitOnceScanned" },
                                    environment));
        ASSERT_TRUE (process.waitForExit (testTimeoutMs + TestHelpers::generousMs (6000))) << process.describe();
        EXPECT_TRUE (process.exitedWith (0)) << process.describe();
        EXPECT_TRUE (process.getStdErr().contains ("ran past its time-out")) << process.describe();

        auto list = knownList();
        EXPECT_EQ (knownNames (*list, formatName), goodNames());
        EXPECT_EQ (list->getBlacklistedFiles(), juce::StringArray (hangingLink.getFullPathName()));
        EXPECT_TRUE (crashMarkerLines().isEmpty()) << crashMarkerLines().joinIntoString ("\n");
        EXPECT_FALSE (hasKey ("FailedPluginList")) << "a time-out is a blacklisting, not a failure";
        EXPECT_EQ (asked().size(), 1) << "the folders are asked for once: " << asked().joinIntoString ("\n");

        ASSERT_TRUE (pluginsFile().deleteFile());
    }
}

TEST_F (TamblinProcess, AudioUnitScanEndsNormallyWithoutAsking)
{
    TimedProcess process;
    ASSERT_TRUE (run (process, "AudioUnit")) << process.describe();
    EXPECT_TRUE (process.exitedWith (0)) << process.describe();
    EXPECT_TRUE (asked().isEmpty());
    EXPECT_FALSE (hasKey ("lastPluginScanPath_AudioUnit"));
}

TEST_F (TamblinProcess, WithoutAFormatItEndsAtOnceWithAMessage)
{
    for (auto& arguments : { juce::StringArray { "childProcessMode", "quitOnceScanned" }, juce::StringArray() })
    {
        TimedProcess process;
        ASSERT_TRUE (start (process, arguments));
        ASSERT_TRUE (process.waitForExit (timeLimitMs)) << process.describe();
        EXPECT_TRUE (process.exitedWith (NewScannerApplication::noFormatGiven)) << process.describe();
        EXPECT_TRUE (process.getStdErr().contains ("no plug-in format to scan")) << process.describe();
    }
    EXPECT_TRUE (asked().isEmpty());
}

// Asked to examine listed files with no list, it never falls back on a
// folder scan.
TEST_F (TamblinProcess, WithoutListedFilesItEndsAtOnceWithAMessage)
{
    TimedProcess process;
    ASSERT_TRUE (start (process, { "childProcessMode", "scanVST3", "quitOnceScanned", "scanFiles" }));
    ASSERT_TRUE (process.waitForExit (timeLimitMs)) << process.describe();
    EXPECT_TRUE (process.exitedWith (NewScannerApplication::noFilesListed)) << process.describe();
    EXPECT_TRUE (process.getStdErr().contains ("no files to examine")) << process.describe();
    EXPECT_TRUE (asked().isEmpty());
}

TEST_F (TamblinProcess, CancelledFolderDialogEndsWithAMessageAndKeepsTheEditedFolders)
{
    const auto folder = pluginFolder (appData.getHome(), PluginFormatList::vst3Index, false);
    replyToFolderDialog (folder, 0);
    TimedProcess process;
    ASSERT_TRUE (run (process, "VST3")) << process.describe();
    EXPECT_TRUE (process.exitedWith (NewScannerApplication::foldersCancelled)) << process.describe();
    EXPECT_TRUE (process.getStdErr().contains ("cancelled")) << process.describe();
    EXPECT_EQ (textValue ("lastPluginScanPath_VST3"), folder.getFullPathName());
    EXPECT_EQ (knownList()->getNumTypes(), 0);

    // No reply at all counts as a cancel: it never waits for one.
    replies.replaceWithText ("<PromptReplies/>");
    TimedProcess unanswered;
    ASSERT_TRUE (run (unanswered, "VST")) << unanswered.describe();
    EXPECT_TRUE (unanswered.exitedWith (NewScannerApplication::foldersCancelled)) << unanswered.describe();
}

// Velarion's descriptors carry no close-on-exec flag: Tamblin closes them at
// its start.  The write end of a pipe handed down must be closed long before
// Tamblin ends, so the reader sees the end of the pipe while Tamblin runs.
TEST_F (TamblinProcess, ClosesTheHandlesItInherits)
{
    replyToFolderDialog (pluginFolder (appData.getHome(), PluginFormatList::vst3Index, false));

    int pipeEnds[2] = { -1, -1 };
    ASSERT_EQ (pipe (pipeEnds), 0);
    TimedProcess process;
    const bool started = start (process, { "childProcessMode", "scanVST3", "quitOnceScanned" });
    close (pipeEnds[1]);
    ASSERT_TRUE (started);

    pollfd reader { pipeEnds[0], POLLIN, 0 };
    const int ready = poll (&reader, 1, timeLimitMs);
    const bool stillRunning = process.isRunning();
    close (pipeEnds[0]);

    EXPECT_EQ (ready, 1);
    EXPECT_TRUE (stillRunning) << "the pipe stayed open until Tamblin ended";
    ASSERT_TRUE (process.waitForExit (timeLimitMs)) << process.describe();
    EXPECT_TRUE (process.exitedWith (0)) << process.describe();
    EXPECT_EQ (knownNames (*knownList(), "VST3"), goodNames());
}

// Two scanners side by side, one per format (as a user who starts two scans
// gets): each save merges with the other's, so both formats end up listed;
// and they share the crash marker, so neither leaves a plug-in in it that
// the next scan would blacklist.  Run twice: the second pair starts from
// what the first left behind.
TEST_F (TamblinProcess, ScannersRunningSideBySideKeepEachOthersResults)
{
    const auto vst3Replies = appData.getHome().getChildFile ("replies-vst3.xml");
    const auto vstReplies = appData.getHome().getChildFile ("replies-vst.xml");
    const auto vst3Folder = pluginFolder (appData.getHome(), PluginFormatList::vst3Index, false);
    const auto vstFolder = pluginFolder (appData.getHome(), PluginFormatList::vstIndex, false);

    auto startWith = [this] (TimedProcess& process, const juce::File& replyFile, const char* scanArgument)
    {
        juce::StringPairArray environment;
        environment.set (ReplyFilePrompts::environmentVariable, replyFile.getFullPathName());
        return process.start ({ tamblin.getFullPathName(), "childProcessMode", scanArgument, "quitOnceScanned" },
                              environment);
    };

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE ("round " + juce::String (round + 1).toStdString());
        for (auto [file, folder] : { std::pair { vst3Replies, vst3Folder }, std::pair { vstReplies, vstFolder } })
            file.replaceWithText ("<PromptReplies><Reply result=\"1\" folders=\"" + folder.getFullPathName()
                                  + "\"/></PromptReplies>");

        TimedProcess vst3Scan, vstScan;
        ASSERT_TRUE (startWith (vst3Scan, vst3Replies, "scanVST3"));
        ASSERT_TRUE (startWith (vstScan, vstReplies, "scanVST"));
        ASSERT_TRUE (vst3Scan.waitForExit (timeLimitMs)) << vst3Scan.describe();
        ASSERT_TRUE (vstScan.waitForExit (timeLimitMs)) << vstScan.describe();
        EXPECT_TRUE (vst3Scan.exitedWith (0)) << vst3Scan.describe();
        EXPECT_TRUE (vstScan.exitedWith (0)) << vstScan.describe();

        auto list = knownList();
        EXPECT_EQ (knownNames (*list, "VST3"), goodNames());
        EXPECT_EQ (knownNames (*list, "VST"), goodNames());
        EXPECT_TRUE (list->getBlacklistedFiles().isEmpty()) << list->getBlacklistedFiles().joinIntoString ("\n");
        EXPECT_TRUE (crashMarkerLines().isEmpty()) << crashMarkerLines().joinIntoString ("\n");
        EXPECT_TRUE (hasKey ("lastPluginScanPath_VST3"));
        EXPECT_TRUE (hasKey ("lastPluginScanPath_VST"));
    }
}
