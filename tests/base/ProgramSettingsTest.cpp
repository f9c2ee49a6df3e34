#include "base/AppData.h"
#include "base/ProgramSettings.h"
#include "base/SafeFileWriter.h"
#include "engine/ids/SettingsKeys.h"
#include "support/TemporaryAppDataFolder.h"
#include <gtest/gtest.h>

TEST (AppData, FolderLivesUnderConfigAndIsCreated)
{
    TemporaryAppDataFolder temp;
    auto file = getAppDataFile ("Sub/Dir/file.xml");
    EXPECT_EQ (file.getFullPathName(),
               temp.getHome().getFullPathName() + "/.config/halvendor/Velarion 2/Sub/Dir/file.xml");
    EXPECT_TRUE (file.getParentDirectory().isDirectory());
    EXPECT_FALSE (file.exists());
}

TEST (ProgramSettings, MissingKeysGiveTheReadersDefaults)
{
    TemporaryAppDataFolder temp;
    auto& settings = ProgramSettings::get();
    EXPECT_EQ (settings.getFile(), getAppDataFile ("settings.xml"));
    EXPECT_EQ (settings.getIntValue (SettingsKeys::MaxTapCount, SettingsKeys::Defaults::MaxTapCount), 4);
    EXPECT_EQ (settings.getIntValue (SettingsKeys::defaultInputPatchCh, SettingsKeys::Defaults::defaultInputPatchCh), -1);
    EXPECT_EQ (settings.getValue (SettingsKeys::defaultGsFilterState, SettingsKeys::Defaults::defaultGsFilterState), "UnFiltered");
    EXPECT_TRUE (settings.getBoolValue (SettingsKeys::RestAudioOnProjectLoad, SettingsKeys::Defaults::RestAudioOnProjectLoad));
    EXPECT_FALSE (settings.getBoolValue (SettingsKeys::UseMoreThreads, SettingsKeys::Defaults::UseMoreThreads));
    EXPECT_GE (SettingsKeys::Defaults::numberOfThreads(), 1);
}

TEST (ProgramSettings, ValuesSurviveCloseAndReopen)
{
    TemporaryAppDataFolder temp;
    ProgramSettings::get().setValue (SettingsKeys::MaxTapCount, 7);
    ProgramSettings::get().setValue (SettingsKeys::UseMoreThreads, true);
    EXPECT_TRUE (ProgramSettings::close());
    EXPECT_TRUE (ProgramSettings::getFile().existsAsFile());

    ProgramSettings::open();
    EXPECT_EQ (ProgramSettings::get().getIntValue (SettingsKeys::MaxTapCount, 4), 7);
    EXPECT_TRUE (ProgramSettings::get().getBoolValue (SettingsKeys::UseMoreThreads, false));
}

// A corrupt or empty settings file: start from defaults and keep the broken
// file aside, untouched.
TEST (ProgramSettings, UnreadableFileIsKeptAsideAndDefaultsUsed)
{
    for (auto content : { juce::String(), juce::String ("<PROPERTIES><VALUE name=\"MaxTapCount\" val="),
                          juce::String ("\x01\x02 garbage"), juce::String ("<other/>") })
    {
        TemporaryAppDataFolder temp;
        auto file = getAppDataFile ("settings.xml");
        ASSERT_TRUE (file.replaceWithText (content));

        ProgramSettings::open();
        EXPECT_EQ (ProgramSettings::get().getIntValue (SettingsKeys::MaxTapCount, 4), 4);
        auto aside = file.getSiblingFile ("settings.xml.bad");
        ASSERT_TRUE (aside.existsAsFile()) << content;
        EXPECT_EQ (aside.loadFileAsString(), content);

        ProgramSettings::get().setValue (SettingsKeys::MaxTapCount, 5);
        EXPECT_TRUE (ProgramSettings::close());
        EXPECT_EQ (aside.loadFileAsString(), content);
        ProgramSettings::open();
        EXPECT_EQ (ProgramSettings::get().getIntValue (SettingsKeys::MaxTapCount, 4), 5);
    }
}

TEST (ProgramSettings, ReadableFileIsTaken)
{
    TemporaryAppDataFolder temp;
    auto file = getAppDataFile ("settings.xml");
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<PROPERTIES><VALUE name=\"MaxTapCount\" val=\"9\"/></PROPERTIES>\n"));
    ProgramSettings::open();
    EXPECT_EQ (ProgramSettings::get().getIntValue (SettingsKeys::MaxTapCount, 4), 9);
    EXPECT_FALSE (file.getSiblingFile ("settings.xml.bad").exists());
}

TEST (SafeFileWriter, ReplacesTheFileAndLeavesNoTemporaryBehind)
{
    TemporaryAppDataFolder temp;
    auto file = temp.getHome().getChildFile ("out/data.txt");
    ASSERT_TRUE (SafeFileWriter::writeText (file, "first").wasOk());
    ASSERT_TRUE (SafeFileWriter::writeText (file, "second\nline").wasOk());
    EXPECT_EQ (file.loadFileAsString(), "second\nline");
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories
                                                                | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST (SafeFileWriter, FailureIsReportedAndTheOldFileKept)
{
    TemporaryAppDataFolder temp;

    // A folder in the way of the target.
    auto blocked = temp.getHome().getChildFile ("dir");
    blocked.createDirectory();
    EXPECT_TRUE (SafeFileWriter::writeText (blocked, "x").failed());
    EXPECT_TRUE (blocked.isDirectory());

    // A file in the way of the target's folder.
    auto plain = temp.getHome().getChildFile ("plain");
    ASSERT_TRUE (SafeFileWriter::writeText (plain, "keep").wasOk());
    EXPECT_TRUE (SafeFileWriter::writeText (plain.getChildFile ("inner.txt"), "x").failed());
    EXPECT_EQ (plain.loadFileAsString(), "keep");

    // A folder we may not write to (skipped where permissions are ignored).
    auto folder = temp.getHome().getChildFile ("locked");
    auto file = folder.getChildFile ("keep.txt");
    ASSERT_TRUE (SafeFileWriter::writeText (file, "old").wasOk());
    folder.setReadOnly (true);
    const bool canStillWrite = juce::FileOutputStream (folder.getChildFile ("probe")).openedOk();
    folder.getChildFile ("probe").deleteFile();
    if (! canStillWrite)
    {
        auto result = SafeFileWriter::writeText (file, "new");
        EXPECT_TRUE (result.failed());
        EXPECT_FALSE (result.getErrorMessage().isEmpty());
        EXPECT_EQ (file.loadFileAsString(), "old");
    }
    folder.setReadOnly (false);
}
