// The scan master in this process, on folders of the test plug-ins that
// do not crash (the crashing one is tested with the real Tamblin).
#include "scanner/ScanFolderDialog.h"
#include "scanner/ScanMaster.h"
#include "scanner/ScannerTestSupport.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>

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
    EXPECT_EQ (shownPaths[0],
               formats.getFormat (PluginFormatList::vstIndex)->getDefaultLocationsToSearch().toString());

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
