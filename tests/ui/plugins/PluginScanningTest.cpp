// Scans started from the plug-in list manager: first with a stand-in for the
// scanner program (a script), then with the real Tamblin on the test
// plug-ins.
#include "ui/plugins/PluginListRig.h"
#include "ui/shell/VelarionProcess.h"
#include "engine/hosting/PluginEditorCapture.h"
#include "plugins/TestPlugins.h"
#include "base/ProgramSettings.h"
#include "engine/hosting/ScannerCommandLine.h"
#include "engine/ids/SettingsKeys.h"
#include "library/plugins/thumbnailDbAccess.h"
#include "look/ReplyFilePrompts.h"
#include "scanner/ScanWatchdog.h"
#include "support/LocalHttpServer.h"
#include "support/Deadline.h"
#include <chrono>
#include <csignal>
#include <cstdlib>

using namespace PluginListRig;

namespace
{
using Clock = std::chrono::steady_clock;

/** Long enough for a scan of a few test plug-ins on a loaded machine. */
constexpr int scanTimeoutMs = 60000;

class PluginScanning : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (rig.pluginManager != nullptr)
            rig.manager().getScan().cancel();
    }

    juce::File folder() const { return rig.appData.getHome(); }
    juce::File argsFile() const { return folder().getChildFile ("args.txt"); }

    void useScanner (const juce::String& ending)
    {
        rig.manager().getScan().setScannerFile (writeFakeScanner (folder(), ending));
    }

    /** Clicks the scan button and picks a menu item (0 dismisses it). */
    void clickScan (PluginListTableListBox& list, int menuItem)
    {
        if (menuItem == 0)
            rig.prompts.replyCancel();
        else
            rig.prompts.replyMenu (menuItem);
        list.buttonClicked (&list.getScanButton());
    }

    static bool isIdle (PluginListTableListBox& list)
    {
        return list.getScanButton().getButtonText() == "Scan for plugins" && ! list.getScanButton().getToggleState()
               && list.getOkButton().isEnabled();
    }

    static bool isScanning (PluginListTableListBox& list)
    {
        return list.getScanButton().getButtonText() == "Cancel Scanning" && list.getScanButton().getToggleState()
               && ! list.getOkButton().isEnabled();
    }

    bool waitUntilIdle (PluginListTableListBox& list, int timeoutMs = scanTimeoutMs)
    {
        return TestHelpers::runMessageLoopUntil ([&] { return isIdle (list); }, timeoutMs);
    }

    Rig rig;
};
} // namespace

// The scanner starts beside the program with its arguments as an array;
// the buttons follow it, and once it has ended the manager is idle within
// a poll (plus an allowance for a loaded machine) with the list it wrote.
TEST_F (PluginScanning, StartsTheScannerAndFollowsItToItsEnd)
{
    const auto finish = folder().getChildFile ("finish");
    const auto ended = folder().getChildFile ("ended");
    useScanner ("while [ ! -e '" + finish.getFullPathName() + "' ]; do sleep 0.05; done\ntouch '"
                + ended.getFullPathName() + "'\nexit 0");
    writePluginsFile (folder().getChildFile ("fixture-Plugins.xml"), { typeIn (rig.pluginFiles, "Found", "v") });

    EXPECT_EQ (PluginScan::getDefaultScannerFile(),
               juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("Tamblin"));

    // The image service, asked for the plug-ins' pictures after the scan.
    LocalHttpServer imageService ([] (const LocalHttpServer::Request&) { return LocalHttpServer::Response::text ("", 404); });
    ProgramSettings::get().setValue (SettingsKeys::PluginDbServiceUrl, imageService.getAddress());

    auto list = rig.openList();
    clickScan (*list, 12);
    ASSERT_FALSE (rig.prompts.getAsked().empty());
    EXPECT_EQ (rig.prompts.getAsked().back().buttons,
               (juce::StringArray { "Scan for new or updated VST plug-ins", "Scan for new or updated VST3 plug-ins" }));
    EXPECT_TRUE (isScanning (*list));

    ASSERT_TRUE (waitForFile (argsFile()));
    EXPECT_EQ (readLines (argsFile()), (juce::StringArray { rig.manager().getScan().getScannerFile().getFullPathName(),
                                                            "childProcessMode", "scanVST3", "quitOnceScanned" }));

    // A window opened during the scan shows it; closing one stops nothing.
    auto second = rig.openList();
    EXPECT_TRUE (isScanning (*second));
    list = nullptr;
    EXPECT_TRUE (rig.manager().getScan().isScannerRunning());

    EXPECT_TRUE (imageService.getRequests().empty());
    finish.create();
    ASSERT_TRUE (waitForFile (ended));
    const auto end = Clock::now();
    ASSERT_TRUE (waitUntilIdle (*second));
    EXPECT_LT (Clock::now() - end, std::chrono::milliseconds (TestHelpers::generousMs (1000)));
    EXPECT_EQ (column (*second, "Name"), juce::StringArray ("Found - VST3 effect"));
    EXPECT_TRUE (imageService.waitForRequests (1, 20000)) << "pictures are fetched after the scan";
    rig.manager().getThumbnailThread().stop (5000);
}

// While the scanner runs, the list is re-read every 20th poll (10 s), so the
// table shows what it has saved so far.
TEST_F (PluginScanning, ReloadsTheListEveryTenSecondsWhileTheScannerRuns)
{
    const auto finish = folder().getChildFile ("finish");
    writePluginsFile (folder().getChildFile ("fixture-Plugins.xml"), { typeIn (rig.pluginFiles, "Early", "v") });
    useScanner ("while [ ! -e '" + finish.getFullPathName() + "' ]; do sleep 0.05; done\nexit 0");

    auto list = rig.openList();
    EXPECT_EQ (rig.manager().getScan().getPollCounter(), PluginScan::pollsPerReload);
    clickScan (*list, 12);
    const auto start = Clock::now();
    ASSERT_TRUE (waitForFile (folder().getChildFile ("written")));
    EXPECT_EQ (list->getNumRows(), 0);

    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return list->getNumRows() == 1; }, 30000));
    EXPECT_GE (Clock::now() - start, std::chrono::milliseconds (9500)) << "not before the 20th poll";
    EXPECT_TRUE (isScanning (*list));

    finish.create();
    ASSERT_TRUE (waitUntilIdle (*list));
    EXPECT_EQ (column (*list, "Name"), juce::StringArray ("Early - VST3 effect"));
}

// A list edit made during a scan waits for its end (a reload would undo
// it), and is then applied and stored.
TEST_F (PluginScanning, ListEditsWaitForTheScanToEnd)
{
    const auto finish = folder().getChildFile ("finish");
    const auto a = typeIn (rig.pluginFiles, "A", "v"), b = typeIn (rig.pluginFiles, "B", "v");
    writePluginsFile (pluginsFile(), { a, b });
    writePluginsFile (folder().getChildFile ("fixture-Plugins.xml"), { a, b });
    useScanner ("while [ ! -e '" + finish.getFullPathName() + "' ]; do sleep 0.05; done\nexit 0");

    auto list = rig.openList();
    clickScan (*list, 12);
    ASSERT_TRUE (waitForFile (folder().getChildFile ("written")));

    Rig::select (*list, { a.fileOrIdentifier });
    rig.prompts.replyMenu (PluginListTableListBox::optionsRemoveSelected);
    list->showOptionsMenu();
    EXPECT_EQ (list->getNumRows(), 2);

    finish.create();
    ASSERT_TRUE (waitUntilIdle (*list));
    EXPECT_EQ (column (*list, "Path"), juce::StringArray (b.fileOrIdentifier));
    EXPECT_EQ (storedTypeNames(), juce::StringArray ("B"));
}

// Cancel kills the scanner at once and opens the menu; the file it was
// examining is not blacklisted, an earlier crash stays, and the marker
// keeps its encoding.
TEST_F (PluginScanning, CancelKillsTheScannerAndBlacklistsNoInnocentFile)
{
    const auto earlier = rig.pluginFiles.getChildFile ("Earlier.so").getFullPathName();
    const auto innocent = rig.pluginFiles.getChildFile ("Innocent.so").getFullPathName();
    crashMarker().replaceWithText (earlier, true, true);
    folder().getChildFile ("fixture-CrashedPlugs.xml").replaceWithText (earlier + "\n" + innocent, true, true);
    const auto pidFile = folder().getChildFile ("pid").getFullPathName();
    useScanner ("echo $$ > '" + pidFile + ".tmp'\nmv '" + pidFile + ".tmp' '" + pidFile + "'\nexec sleep 600");

    // An entry found before a run is not the file under test.
    EXPECT_TRUE (PluginScan::removeLastMarkerEntry (crashMarker(), { earlier }).isEmpty());
    EXPECT_EQ (readLines (crashMarker()), juce::StringArray (earlier));

    auto list = rig.openList(); // takes the earlier crash into the blacklist
    ASSERT_EQ (column (*list, "Path"), juce::StringArray (earlier));
    auto& scan = rig.manager().getScan();
    clickScan (*list, 10 + PluginFormatList::vst3Index);
    ASSERT_TRUE (waitForFile (folder().getChildFile ("pid")));
    EXPECT_TRUE (isScanning (*list));

    clickScan (*list, 0);
    EXPECT_TRUE (isIdle (*list));
    EXPECT_FALSE (scan.isBusy());
    const int pid = folder().getChildFile ("pid").loadFileAsString().trim().getIntValue();
    ASSERT_GT (pid, 0);
    EXPECT_NE (::kill (pid, 0), 0) << "the scanner is gone";

    juce::MemoryBlock bytes;
    ASSERT_TRUE (crashMarker().loadFileAsData (bytes));
    ASSERT_GE (bytes.getSize(), 2u);
    EXPECT_EQ ((juce::uint8) bytes[0], 0xff);
    EXPECT_EQ ((juce::uint8) bytes[1], 0xfe);
    EXPECT_EQ (readLines (crashMarker()), juce::StringArray (earlier));

    // The next window blacklists what is left: the innocent file is not.
    list = rig.openList();
    EXPECT_EQ (column (*list, "Path"), juce::StringArray (earlier));
    EXPECT_FALSE (crashMarker().exists());
}

// A scanner that is missing or cannot be run is named in a message, and the
// manager stays idle.
TEST_F (PluginScanning, SaysWhenTheScannerIsMissing)
{
    const auto notExecutable = folder().getChildFile ("NotExecutable");
    notExecutable.replaceWithText ("#!/bin/sh\nexit 0\n");
    notExecutable.setExecutePermission (false);

    auto list = rig.openList();
    for (const auto& scanner : { folder().getChildFile ("Missing"), notExecutable })
    {
        rig.manager().getScan().setScannerFile (scanner);
        rig.prompts.replyMenu (11);
        rig.prompts.replyAlert (1);
        list->buttonClicked (&list->getScanButton());
        ASSERT_FALSE (rig.prompts.getAsked().empty());
        EXPECT_EQ (rig.prompts.getAsked().back().kind, "alert");
        EXPECT_EQ (rig.prompts.getAsked().back().message, "Plug-in scanner not found: " + scanner.getFullPathName());
        EXPECT_TRUE (isIdle (*list));
        EXPECT_FALSE (rig.manager().getScan().isBusy());
    }
}

// Re-scan of an "OK" row examines the file through the scanner (only that
// file, named in the scan list) after taking every type of that file out of
// the list; a file that does not come back is recorded as failed once.
TEST_F (PluginScanning, RescanRemovesEveryTypeOfTheFileAndRecordsAFailureOnce)
{
    auto first = typeIn (rig.pluginFiles, "Shell One", "v", "Shell");
    auto second = typeIn (rig.pluginFiles, "Shell Two", "v", "Shell");
    second.uniqueId = second.deprecatedUid = 77;
    const auto other = typeIn (rig.pluginFiles, "Other", "v");
    const auto otherFailed = rig.pluginFiles.getChildFile ("Other.so").getFullPathName();
    writePluginsFile (pluginsFile(), { first, second, other }, {}, failedList ({ otherFailed }).get());
    useScanner ("cp '" + getAppDataFolder().getChildFile (ScannerCommandLine::scanFileListName).getFullPathName() + "' '"
                + folder().getChildFile ("listed.txt").getFullPathName() + "'\nexit 0");

    auto list = rig.openList();
    ASSERT_EQ (list->getNumRows(), 4);
    rig.prompts.replyMenu (PluginListTableListBox::rowRescan);
    list->showRowMenu (rowWithPath (*list, first.fileOrIdentifier));
    ASSERT_TRUE (waitUntilIdle (*list));

    EXPECT_EQ (readLines (argsFile()).joinIntoString (" "),
               rig.manager().getScan().getScannerFile().getFullPathName()
                   + " childProcessMode scanVST3 quitOnceScanned scanFiles");
    EXPECT_EQ (readLines (folder().getChildFile ("listed.txt")), juce::StringArray (first.fileOrIdentifier));
    EXPECT_EQ (storedTypeNames(), juce::StringArray ("Other"));
    auto statuses = column (*list, "Status");
    statuses.sort (true);
    EXPECT_EQ (statuses.joinIntoString (","), "Failed,Failed,OK");

    // Once more on the failed row: still exactly one row for it.
    rig.prompts.replyMenu (PluginListTableListBox::rowRescan);
    list->showRowMenu (rowWithPath (*list, first.fileOrIdentifier));
    ASSERT_TRUE (waitUntilIdle (*list));
    EXPECT_EQ (column (*list, "Path").joinIntoString (",").indexOf (first.fileOrIdentifier),
               column (*list, "Path").joinIntoString (",").lastIndexOf (first.fileOrIdentifier));
    EXPECT_EQ (storedXml ("FailedPluginList")->getNumChildElements(), 2);
}

TEST_F (PluginScanning, RescanWithoutAFailedListRecordsNothing)
{
    writePluginsFile (pluginsFile(), { typeIn (rig.pluginFiles, "A", "v") });
    useScanner ("exit 0");

    auto list = rig.openList();
    rig.prompts.replyMenu (PluginListTableListBox::rowRescan);
    list->showRowMenu (0);
    ASSERT_TRUE (waitUntilIdle (*list));
    EXPECT_EQ (list->getNumRows(), 0);
    EXPECT_EQ (storedXml ("FailedPluginList"), nullptr);
}

//==============================================================================
// The real scanner on the test plug-ins: a folder scan lists the good one and
// the one that fails to load; a dropped plug-in that crashes the scanner
// shows as crashed without taking this program down; the failed one, fixed,
// comes back with a re-scan; a dropped folder adds its plug-ins; a dropped
// "/" adds nothing and returns at once.
TEST_F (PluginScanning, RealScannerListsGoodFailedAndCrashedPlugins)
{
    if (! TestHelpers::hasDisplay())
        GTEST_SKIP() << "Tamblin needs a display";
    const auto tamblin = TestHelpers::buildFolder().getChildFile ("bin/Tamblin");
    ASSERT_TRUE (tamblin.existsAsFile()) << tamblin.getFullPathName();
    rig.manager().getScan().setScannerFile (tamblin);

    // Tamblin's folder dialog is answered from a reply file named in the
    // environment it inherits.
    const auto scanFolder = folder().getChildFile ("vst");
    scanFolder.createDirectory();
    const auto replies = folder().getChildFile ("replies.xml");
    replies.replaceWithText ("<PromptReplies><Reply result=\"1\" folders=\"" + scanFolder.getFullPathName()
                             + "\"/></PromptReplies>");
    setenv (ReplyFilePrompts::environmentVariable, replies.getFullPathName().toRawUTF8(), 1);
    struct Unset
    {
        ~Unset() { unsetenv (ReplyFilePrompts::environmentVariable); }
    } unset;

    const auto good = scanFolder.getChildFile ("VelarionTestTranspose.so");
    ASSERT_TRUE (TestPlugins::file (PluginFormatList::vstIndex, "VelarionTestTranspose").copyFileTo (good));
    const auto broken = scanFolder.getChildFile ("VelarionTestGain.so");
    broken.replaceWithText ("garbage, not a shared object");

    auto list = rig.openList();
    clickScan (*list, 10 + PluginFormatList::vstIndex);
    ASSERT_TRUE (waitUntilIdle (*list));
    EXPECT_EQ (column (*list, "Status").joinIntoString (","), "Failed,OK");
    EXPECT_EQ (column (*list, "Path").joinIntoString (","), broken.getFullPathName() + "," + good.getFullPathName());

    const auto crasher = TestPlugins::file (PluginFormatList::vstIndex, "VelarionTestCrash");
    list->filesDropped ({ crasher.getFullPathName() }, 10, 100);
    EXPECT_TRUE (isScanning (*list));
    ASSERT_TRUE (waitUntilIdle (*list));
    const int crashedRow = rowWithPath (*list, crasher.getFullPathName());
    ASSERT_GE (crashedRow, 0);
    EXPECT_EQ (list->getTableData().getChild (crashedRow)["Status"].toString(), "Crashed!");
    EXPECT_EQ (list->getTableData().getChild (crashedRow)["Name"].toString(), "VelarionTestCrash(Banned)");

    ASSERT_TRUE (broken.deleteFile());
    ASSERT_TRUE (TestPlugins::file (PluginFormatList::vstIndex, "VelarionTestGain").copyFileTo (broken));
    rig.prompts.replyMenu (PluginListTableListBox::rowRescan);
    list->showRowMenu (rowWithPath (*list, broken.getFullPathName()));
    ASSERT_TRUE (waitUntilIdle (*list));
    const int fixedRow = rowWithPath (*list, broken.getFullPathName());
    ASSERT_GE (fixedRow, 0);
    EXPECT_EQ (list->getTableData().getChild (fixedRow)["Status"].toString(), "OK");
    EXPECT_EQ (list->getTableData().getChild (fixedRow)["Name"].toString(), "VelarionTestGain - VST effect");
    EXPECT_EQ (list->getCountLabel().getText(), "2 Plugins installed, 1 Failed");

    // A folder of VST3 test plug-ins (links, as an installer may leave).
    const auto dropFolder = folder().getChildFile ("drop");
    dropFolder.createDirectory();
    for (auto name : { "VelarionTestSynth", "VelarionTestLatency" })
    {
        const auto bundle = TestPlugins::file (PluginFormatList::vst3Index, name);
        ASSERT_TRUE (bundle.createSymbolicLink (dropFolder.getChildFile (bundle.getFileName()), true));
    }
    {
        Deadline deadline (2000, "dropping \"/\"");
        list->filesDropped ({ "/" }, 10, 100);
    }
    EXPECT_FALSE (rig.manager().getScan().isBusy());
    list->filesDropped ({ dropFolder.getFullPathName() }, 10, 100);
    ASSERT_TRUE (waitUntilIdle (*list));

    juce::StringArray okPaths;
    for (const auto& row : list->getTableData())
        if (row["Status"] == juce::var ("OK"))
            okPaths.add (row["Path"].toString());
    okPaths.sort (true);
    juce::StringArray expected { broken.getFullPathName(), good.getFullPathName(),
                                 dropFolder.getChildFile ("VelarionTestSynth.vst3").getFullPathName(),
                                 dropFolder.getChildFile ("VelarionTestLatency.vst3").getFullPathName() };
    expected.sort (true);
    EXPECT_EQ (okPaths, expected);
}

// The real scanner on a plug-in that never returns from its examination. A
// cancel while it hangs blacklists nothing (the user may have stopped an
// honest, slow plug-in); left alone, the scan ends after the time-out with
// the plug-in shown as crashed and the others listed.
TEST_F (PluginScanning, RealScannerTreatsAHangAsACrashButACancelAsNothing)
{
    if (! TestHelpers::hasDisplay())
        GTEST_SKIP() << "Tamblin needs a display";
    const auto tamblin = TestHelpers::buildFolder().getChildFile ("bin/Tamblin");
    ASSERT_TRUE (tamblin.existsAsFile()) << tamblin.getFullPathName();
    rig.manager().getScan().setScannerFile (tamblin);

    const auto scanFolder = folder().getChildFile ("vst");
    scanFolder.createDirectory();
    const auto replies = folder().getChildFile ("replies.xml");
    replies.replaceWithText ("<PromptReplies><Reply result=\"1\" folders=\"" + scanFolder.getFullPathName()
                             + "\"/><Reply result=\"1\" folders=\"" + scanFolder.getFullPathName()
                             + "\"/></PromptReplies>");
    setenv (ReplyFilePrompts::environmentVariable, replies.getFullPathName().toRawUTF8(), 1);
    struct Unset
    {
        ~Unset()
        {
            unsetenv (ReplyFilePrompts::environmentVariable);
            unsetenv (ScanWatchdog::timeoutVariable);
        }
    } unset;

    const auto good = scanFolder.getChildFile ("VelarionTestTranspose.so");
    ASSERT_TRUE (TestPlugins::file (PluginFormatList::vstIndex, "VelarionTestTranspose").copyFileTo (good));
    const auto hanging = scanFolder.getChildFile (TestPlugins::hangingName + ".so");
    ASSERT_TRUE (TestPlugins::file (PluginFormatList::vstIndex, TestPlugins::hangingName).copyFileTo (hanging));

    // Cancelled while it hangs, long before its time-out.
    setenv (ScanWatchdog::timeoutVariable, "600000", 1);
    auto list = rig.openList();
    clickScan (*list, 10 + PluginFormatList::vstIndex);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil (
        [&] { return PluginScan::readMarkerLines (crashMarker()).contains (hanging.getFullPathName()); }, 20000))
        << "the scanner never came to the hanging plug-in";

    // Its window was drawn before the plug-in took hold of it: the
    // background, and the file's name in white on the status line.
    const auto windows = XWindows::named ("Tamblin");
    ASSERT_EQ (windows.size(), 1u);
    const auto& window = windows.front();
    const auto picture = PluginEditorCapture::grabScreenArea ({ window.x, window.y, window.width, window.height });
    ASSERT_TRUE (picture.isValid());
    EXPECT_EQ (picture.getPixelAt (4, 4).getARGB(), 0xff424245u) << "the window is not drawn";
    int whitePixels = 0;
    for (int y = 108; y < 132; ++y)
        for (int x = 8; x < window.width - 8; ++x)
            if (picture.getPixelAt (x, y).getBrightness() > 0.9f)
                ++whitePixels;
    EXPECT_GT (whitePixels, 50) << "no name on the status line";

    clickScan (*list, 0);
    EXPECT_TRUE (isIdle (*list));
    EXPECT_FALSE (PluginScan::readMarkerLines (crashMarker()).contains (hanging.getFullPathName()));
    list = rig.openList();
    EXPECT_EQ (rowWithPath (*list, hanging.getFullPathName()), -1);
    EXPECT_FALSE (rig.manager().getKnownList().getBlacklistedFiles().contains (hanging.getFullPathName()));

    // Left alone: a crash, in the same scan.
    constexpr int testTimeoutMs = 8000; // far above what a test plug-in takes on a loaded machine
    setenv (ScanWatchdog::timeoutVariable, juce::String (testTimeoutMs).toRawUTF8(), 1);
    clickScan (*list, 10 + PluginFormatList::vstIndex);
    ASSERT_TRUE (isScanning (*list));
    ASSERT_TRUE (waitUntilIdle (*list));
    const int hangingRow = rowWithPath (*list, hanging.getFullPathName());
    ASSERT_GE (hangingRow, 0);
    EXPECT_EQ (list->getTableData().getChild (hangingRow)["Status"].toString(), "Crashed!");
    EXPECT_EQ (list->getTableData().getChild (hangingRow)["Name"].toString(), "VelarionTestHang(Banned)");
    const int goodRow = rowWithPath (*list, good.getFullPathName());
    ASSERT_GE (goodRow, 0);
    EXPECT_EQ (list->getTableData().getChild (goodRow)["Status"].toString(), "OK");
    EXPECT_TRUE (PluginScan::readMarkerLines (crashMarker()).isEmpty());
}
