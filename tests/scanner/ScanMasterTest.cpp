// The scan master in this process, on folders of the test plug-ins that
// do not crash (the crashing one is tested with the real Tamblin).
#include "scanner/MainComponent.h"
#include "scanner/ScanFolderDialog.h"
#include "scanner/ScanMaster.h"
#include "scanner/ScannerTestSupport.h"
#include "support/Deadline.h"
#include "support/HostileXml.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ScannerTestSupport;

namespace
{
class ScanMasterTest : public ::testing::Test
{
protected:
    /** Answers the folder dialog: records the folders it showed, then puts
        the given ones in and presses the button. */
    void answerFolderDialog (const juce::Array<juce::File>& folders, int result = ScanFolderDialog::scanResult,
                             std::function<void()> meanwhile = {})
    {
        prompts.replyDialog ([this, folders, result, meanwhile] (juce::Component& content)
        {
            auto* list = dynamic_cast<juce::FileSearchPathListComponent*> (content.findChildWithID ("searchPathList"));
            EXPECT_NE (list, nullptr);
            if (list == nullptr)
                return 0;
            shownPaths.add (list->getPath().toString());
            juce::FileSearchPath path;
            for (auto& f : folders)
                path.add (f);
            list->setPath (path);
            if (meanwhile)
                meanwhile();
            return result;
        });
    }

    /** Runs a scan to its end (with a time limit). */
    void runToEnd (ScanMaster& master)
    {
        bool called = false;
        master.onScanFinished = [&called] { called = true; };
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return called; }, 20000))
            << "the scan did not finish; status " << master.getStatusText();
        EXPECT_TRUE (master.isFinished());
        EXPECT_FALSE (master.isScanning());
        EXPECT_EQ (master.getProgress(), 1.0);
        EXPECT_EQ (master.getStatusText(), "Scan Complete");
    }

    TemporaryAppDataFolder appData;
    ScriptedPrompts prompts;
    juce::StringArray shownPaths;
};
} // namespace

TEST_F (ScanMasterTest, ScansTheChosenFoldersAndRemembersThem)
{
    const auto folder = pluginFolder (appData.getHome(), PluginFormatList::vstIndex, false);
    answerFolderDialog ({ folder });
    {
        ScanMaster master (PluginFormatList::vstIndex);
        ASSERT_TRUE (master.isScanning());
        EXPECT_EQ (master.getProgress(), 0.0);
        runToEnd (master);
    }

    // No stored path: the dialog showed the format's default folders.
    ASSERT_EQ (prompts.getAsked().size(), 1u);
    EXPECT_EQ (prompts.getAsked()[0].kind, "dialog");
    EXPECT_EQ (prompts.getAsked()[0].title, "Select folders to scan...");
    juce::AudioPluginFormatManager formats;
    PluginFormatList::addFormatsTo (formats);
    EXPECT_EQ (shownPaths[0], ScanMaster::getDefaultFolders (*formats.getFormat (PluginFormatList::vstIndex)).toString());

    EXPECT_EQ (knownNames (*knownList(), "VST"), goodNames());
    EXPECT_EQ (textValue ("lastPluginScanPath_VST"), folder.getFullPathName());
    EXPECT_FALSE (hasKey ("FailedPluginList"));
    EXPECT_TRUE (crashMarkerLines().isEmpty());

    // The next start shows the stored path; files already listed and
    // unchanged are not loaded again, and the crash marker is not touched.
    crashMarkerFile().deleteFile();
    answerFolderDialog ({ folder });
    {
        ScanMaster master (PluginFormatList::vstIndex);
        runToEnd (master);
    }
    EXPECT_EQ (shownPaths[1], folder.getFullPathName());
    EXPECT_FALSE (crashMarkerFile().exists());
    EXPECT_EQ (knownNames (*knownList(), "VST"), goodNames());
}

TEST_F (ScanMasterTest, CancelStoresTheEditedFoldersAndScansNothing)
{
    const auto folder = pluginFolder (appData.getHome(), PluginFormatList::vst3Index, false);
    answerFolderDialog ({ folder }, ScanFolderDialog::cancelResult);

    ScanMaster master (PluginFormatList::vst3Index);
    EXPECT_TRUE (master.wasFolderDialogCancelled());
    EXPECT_FALSE (master.isScanning());
    EXPECT_FALSE (master.isFinished());
    EXPECT_EQ (master.getStatusText(), "-");
    EXPECT_EQ (master.getProgress(), 0.0);
    EXPECT_EQ (textValue ("lastPluginScanPath_VST3"), folder.getFullPathName());
    EXPECT_EQ (knownList()->getNumTypes(), 0);
}

TEST_F (ScanMasterTest, AudioUnitScanAsksNothingAndEndsAtOnce)
{
    ScanMaster master (PluginFormatList::audioUnitIndex);
    EXPECT_TRUE (master.isScanning());
    runToEnd (master);
    EXPECT_TRUE (prompts.getAsked().empty());
    EXPECT_FALSE (hasKey ("lastPluginScanPath_AudioUnit"));
    EXPECT_FALSE (hasKey ("FailedPluginList"));
}

TEST_F (ScanMasterTest, NoFormatStartsNothing)
{
    ScanMaster master (-1);
    EXPECT_FALSE (master.isScanning());
    EXPECT_EQ (master.getStatusText(), "-");
    TestHelpers::runMessageLoopFor (30);
    EXPECT_FALSE (master.isFinished());
    EXPECT_TRUE (prompts.getAsked().empty());
}

TEST_F (ScanMasterTest, FilesThatHoldNoPluginAreListedAsFailedAtTheEnd)
{
    const auto folder = pluginFolder (appData.getHome(), PluginFormatList::vstIndex, false);
    const auto broken = folder.getChildFile ("Broken.so");
    broken.replaceWithText ("not a plug-in");
    answerFolderDialog ({ folder });
    {
        ScanMaster master (PluginFormatList::vstIndex);
        runToEnd (master);
    }

    auto failed = xmlValue ("FailedPluginList");
    ASSERT_NE (failed, nullptr);
    EXPECT_TRUE (failed->hasTagName ("FAILEDPLUGINS"));
    ASSERT_EQ (failed->getNumChildElements(), 1);
    auto* entry = failed->getFirstChildElement();
    EXPECT_TRUE (entry->hasTagName ("PLUGIN"));
    EXPECT_EQ (entry->getStringAttribute ("name"), "Broken.so");
    EXPECT_EQ (entry->getStringAttribute ("file"), broken.getFullPathName());
    EXPECT_EQ (knownNames (*knownList(), "VST"), goodNames());

    // A later scan in which every file loads leaves that list alone.
    broken.deleteFile();
    answerFolderDialog ({ folder });
    {
        ScanMaster master (PluginFormatList::vstIndex);
        runToEnd (master);
    }
    auto kept = xmlValue ("FailedPluginList");
    ASSERT_NE (kept, nullptr);
    EXPECT_TRUE (kept->isEquivalentTo (failed.get(), false));
}

// Velarion's re-scan of one entry and files dropped on its list: only the
// listed files of the format are examined, no folders are asked for, and the
// failed list stays as it was (Velarion records those failures itself).
TEST_F (ScanMasterTest, ListedFilesAreExaminedWithoutAskingAndWithoutAFailedList)
{
    const auto folder = pluginFolder (appData.getHome(), PluginFormatList::vstIndex, false);
    const auto broken = folder.getChildFile ("Broken.so");
    broken.replaceWithText ("not a plug-in");
    const auto good = folder.getChildFile ("VelarionTestGain.so").getFullPathName();
    {
        juce::PropertiesFile file (pluginsFile(), appDataPropertiesOptions());
        file.setValue ("FailedPluginList", juce::parseXML ("<FAILEDPLUGINS><PLUGIN name=\"Old.so\" file=\"/x/Old.so\"/></FAILEDPLUGINS>").get());
        ASSERT_TRUE (file.save());
    }

    getAppDataFile ("ScanFileList.txt").replaceWithText (good + "\n" + broken.getFullPathName() + "\n"
                                                         + folder.getChildFile ("VelarionTestSynth.vst3").getFullPathName() + "\n");
    EXPECT_TRUE (ScanMaster::readListedFiles ("childProcessMode scanVST quitOnceScanned").isEmpty());
    const auto listed = ScanMaster::readListedFiles ("childProcessMode scanVST quitOnceScanned scanFiles");
    ASSERT_EQ (listed.size(), 3);
    {
        ScanMaster master (PluginFormatList::vstIndex, listed);
        runToEnd (master);
    }

    EXPECT_TRUE (prompts.getAsked().empty());
    EXPECT_EQ (knownNames (*knownList(), "VST"), juce::StringArray ("VelarionTestGain"));
    EXPECT_EQ (textValue ("FailedPluginList"), "<FAILEDPLUGINS><PLUGIN name=\"Old.so\" file=\"/x/Old.so\"/></FAILEDPLUGINS>");
    EXPECT_FALSE (hasKey ("lastPluginScanPath_VST"));
}

// Velarion writes "Plugins.xml" while Tamblin runs (recent plug-ins, its own
// copy of the known list): the scanner's saves keep what it wrote.
TEST_F (ScanMasterTest, SavesKeepWhatOthersWroteMeanwhile)
{
    juce::PluginDescription elsewhere;
    elsewhere.name = "Elsewhere";
    elsewhere.pluginFormatName = "VST3";
    elsewhere.fileOrIdentifier = "/opt/vst3/Elsewhere.vst3";
    elsewhere.uniqueId = 1234;

    juce::PluginDescription removedMeanwhile = elsewhere;
    removedMeanwhile.name = "Removed";
    removedMeanwhile.fileOrIdentifier = "/opt/vst3/Removed.vst3";
    removedMeanwhile.uniqueId = 99;

    // What the scanner reads at its start.
    {
        juce::KnownPluginList before;
        before.addType (removedMeanwhile);
        auto props = openAppDataPropertiesFile ("Plugins.xml");
        props->setValue ("KnownPluginList", before.createXml().get());
        props->setValue ("RecentPlugin0", "old");
        ASSERT_TRUE (props->save());
    }

    const auto folder = pluginFolder (appData.getHome(), PluginFormatList::vst3Index, false);
    answerFolderDialog ({ folder }, ScanFolderDialog::scanResult, [&]
    {
        // Velarion, while the dialog is open: a new recent plug-in, a type
        // added and one removed.
        juce::KnownPluginList velarions;
        velarions.addType (elsewhere);
        auto props = openAppDataPropertiesFile ("Plugins.xml");
        props->setValue ("KnownPluginList", velarions.createXml().get());
        props->setValue ("RecentPlugin0", "VST3-Elsewhere-1234");
        props->setValue ("HiddenSomething", "kept");
        ASSERT_TRUE (props->save());
    });
    {
        ScanMaster master (PluginFormatList::vst3Index);
        runToEnd (master);
    }

    EXPECT_EQ (textValue ("RecentPlugin0"), "VST3-Elsewhere-1234");
    EXPECT_EQ (textValue ("HiddenSomething"), "kept");
    EXPECT_EQ (textValue ("lastPluginScanPath_VST3"), folder.getFullPathName());
    auto list = knownList();
    auto expected = goodNames();
    expected.add ("Elsewhere");
    expected.sort (true);
    EXPECT_EQ (knownNames (*list, "VST3"), expected);
}

// The VST folders offered by default include those where Debian and many
// Linux plug-ins install VST2 plug-ins; VST3 keeps JUCE's.
TEST_F (ScanMasterTest, DefaultVstFoldersIncludeTheLinuxVstFolders)
{
    if (juce::SystemStats::getEnvironmentVariable ("VST_PATH", {}).isNotEmpty())
        GTEST_SKIP() << "VST_PATH is set: it gives the VST folders";

    juce::AudioPluginFormatManager formats;
    PluginFormatList::addFormatsTo (formats);
    const auto vst = ScanMaster::getDefaultFolders (*formats.getFormat (PluginFormatList::vstIndex));
    EXPECT_EQ (vst.toString(), "/usr/lib/vst;/usr/local/lib/vst;~/.vst;/usr/lib/lxvst;/usr/local/lib/lxvst;~/.lxvst");
    EXPECT_EQ (vst[5], appData.getHome().getChildFile (".lxvst"));

    auto& vst3Format = *formats.getFormat (PluginFormatList::vst3Index);
    EXPECT_EQ (ScanMaster::getDefaultFolders (vst3Format).toString(), vst3Format.getDefaultLocationsToSearch().toString());
    EXPECT_EQ (ScanMaster::getDefaultFolders (*formats.getFormat (PluginFormatList::audioUnitIndex)).getNumPaths(), 0);
}

// A plug-in reached several ways (a linked folder, a link to the file, the
// same folder listed twice) is scanned and listed once, under the first
// path found.
TEST_F (ScanMasterTest, EachPluginFileIsScannedOnceHoweverItIsReached)
{
    for (const int format : { PluginFormatList::vstIndex, PluginFormatList::vst3Index })
    {
        const auto formatName = PluginFormatList::getFormatName (format);
        SCOPED_TRACE (formatName.toStdString());
        const auto folder = pluginFolder (appData.getHome(), format, false);
        const auto linkedFolder = appData.getHome().getChildFile (formatName + "-linked");
        ASSERT_TRUE (folder.createSymbolicLink (linkedFolder, true));
        const auto gain = TestPlugins::file (format, "VelarionTestGain");
        const auto otherFolder = appData.getHome().getChildFile (formatName + "-other");
        ASSERT_TRUE (otherFolder.createDirectory());
        ASSERT_TRUE (gain.createSymbolicLink (otherFolder.getChildFile ("Another" + gain.getFileName()), true));

        juce::AudioPluginFormatManager formats;
        PluginFormatList::addFormatsTo (formats);
        juce::FileSearchPath path;
        for (auto& f : { folder, linkedFolder, otherFolder, folder })
            path.add (f);
        const auto files = ScanMaster::findFilesToScan (*formats.getFormat (format), path);
        EXPECT_EQ (files.size(), goodNames().size()) << files.joinIntoString ("\n");
        for (auto& file : files)
            EXPECT_TRUE (juce::File (file).isAChildOf (folder)) << file;

        answerFolderDialog ({ folder, linkedFolder, otherFolder });
        {
            ScanMaster master (format);
            runToEnd (master);
        }
        EXPECT_EQ (knownNames (*knownList(), formatName), goodNames());
    }
}

// Another scan of this application-support folder holds the scan lock (a
// process of its own): the scanner opens, says that it waits, touches
// neither the lists nor the crash marker, and scans once the other ends.
TEST_F (ScanMasterTest, WaitsWhileAnotherScanRunsAndSaysSo)
{
    const auto folder = pluginFolder (appData.getHome(), PluginFormatList::vst3Index, false);
    const auto marker = juce::StringArray ("/somewhere/Crashed.vst3");
    crashMarkerFile().replaceWithText (marker.joinIntoString ("\n"));

    // JUCE's inter-process lock is an fcntl lock on this file.
    const auto tempFolder = juce::File ("/var/tmp").isDirectory() ? juce::File ("/var/tmp") : juce::File ("/tmp");
    const std::string lockPath = tempFolder.getChildFile (ScanMaster::getScanLockName()).getFullPathName().toStdString();
    int locked[2], release[2];
    ASSERT_EQ (pipe (locked), 0);
    ASSERT_EQ (pipe (release), 0);
    const pid_t holder = fork();
    ASSERT_GE (holder, 0);
    if (holder == 0)
    {
        // Only async-signal-safe calls in the forked child.
        close (locked[0]);
        close (release[1]);
        const int fd = open (lockPath.c_str(), O_RDWR | O_CREAT, 0644);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        char byte = 1;
        if (fd < 0 || fcntl (fd, F_SETLKW, &lock) != 0 || write (locked[1], &byte, 1) != 1)
            _exit (1);
        [[maybe_unused]] auto ignored = read (release[0], &byte, 1); // until the test closes its end
        _exit (0);
    }
    close (locked[1]);
    close (release[0]);
    char byte = 0;
    ASSERT_EQ (read (locked[0], &byte, 1), 1) << "the other process could not take the lock";
    close (locked[0]);

    answerFolderDialog ({ folder });
    {
        MainComponent window (PluginFormatList::vst3Index);
        auto& master = window.getScanMaster();
        juce::Label* status = nullptr;
        for (auto* child : window.getChildren())
            if (child->getName() == "lastPlugLabel")
                status = dynamic_cast<juce::Label*> (child);
        ASSERT_NE (status, nullptr);

        EXPECT_TRUE (master.isScanning());
        EXPECT_TRUE (master.isWaitingForAnotherScan());
        TestHelpers::runMessageLoopFor (600);
        EXPECT_TRUE (master.isWaitingForAnotherScan());
        EXPECT_EQ (status->getText(), "Waiting for another scan to finish...");
        EXPECT_EQ (master.getProgress(), 0.0);
        EXPECT_EQ (knownNames (*knownList(), "VST3"), juce::StringArray());
        EXPECT_EQ (crashMarkerLines(), marker);

        close (release[1]);
        int exitStatus = 0;
        ASSERT_EQ (waitpid (holder, &exitStatus, 0), holder);
        runToEnd (master);
        EXPECT_EQ (status->getText(), "Scan Complete");
    }
    EXPECT_EQ (knownNames (*knownList(), "VST3"), goodNames());
    EXPECT_EQ (knownList()->getBlacklistedFiles(), marker) << "the marker was read once the other scan had ended";
}
// "Plugins.xml" that cannot be read whole is kept aside untouched and the
// user told; XML stored as a value is read by the checked reader too.
TEST_F (ScanMasterTest, AnUnreadablePluginsFileIsKeptAsideAndReported)
{
    struct Case
    {
        juce::String label, text;
        bool refused;
    };
    std::vector<Case> cases;
    for (const auto& hostile : HostileXml::all ("PROPERTIES"))
        cases.push_back ({ hostile.label, hostile.text, ! hostile.text.contains ("base64:") });
    cases.push_back ({ "cut short", "<PROPERTIES><VALUE name=\"KnownPluginList\">", true });
    cases.push_back ({ "hanging list inside a value",
                       "<PROPERTIES><VALUE name=\"KnownPluginList\" val=\""
                           + HostileXml::hanging().replace ("<", "&lt;").replace (">", "&gt;") + "\"/></PROPERTIES>",
                       false });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto file = ScanMaster::getPluginsFile();
        const auto aside = file.getSiblingFile ("Plugins.xml.bad");
        aside.deleteFile();
        ASSERT_TRUE (file.replaceWithText (c.text));
        if (c.refused)
            prompts.replyAlert (1);

        {
            Deadline deadline (10000, "opening " + file.getFullPathName());
            ScanMaster master (-1);
        }
        TestHelpers::runMessageLoopUntil ([&] { return prompts.getNumPending() == 0; }, 2000);

        EXPECT_EQ (aside.existsAsFile(), c.refused);
        if (c.refused)
        {
            EXPECT_EQ (aside.loadFileAsString(), c.text);
            ASSERT_FALSE (prompts.getAsked().empty());
            EXPECT_EQ (prompts.getAsked().back().title, "Plug-in list not read");
        }
        EXPECT_EQ (prompts.getNumPending(), 0);
    }
}
