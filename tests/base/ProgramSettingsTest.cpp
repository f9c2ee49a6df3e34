/*
 * Runs the program settings and the safe file writer against real files in temporary home folders.
 * Each test makes a TemporaryAppDataFolder, and the settings are reached through static calls, so
 * the state they hold passes from one step to the next. A settings test therefore has to put
 * settings.xml in place before it calls open(), and has to call close() before it looks for saved
 * values on disk. Alerts posted while opening wait for the message loop: ScriptedPrompts answers
 * them and alertsShown() collects them as text. The writer tests look at what is left in the
 * folder after a save as well as at the result the save returned.
 */
#include "base/AppData.h"
#include "base/ProgramSettings.h"
#include "base/SafeFileWriter.h"
#include "engine/ids/SettingsKeys.h"
#include "support/Deadline.h"
#include "support/FileSizeLimit.h"
#include "support/HostileXml.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
/** The alerts the settings posted, once the message loop has run. */
juce::StringArray alertsShown (ScriptedPrompts& prompts, int expected)
{
    // One reply is queued for each alert the caller expects, before the loop runs, so an alert
    // finds its answer waiting. With 0 expected nothing is pending and the wait below ends at
    // once.
    for (int i = 0; i < expected; ++i)
        prompts.replyAlert (1);
    // A missing alert is not reported here: its reply stays unused, and the caller notices from
    // the size of the list it gets back.
    TestHelpers::runMessageLoopUntil ([&] { return prompts.getNumPending() == 0; }, 2000);
    // Keeps the loop turning a little longer, so that an alert beyond the expected number is
    // recorded too. Without it a caller that expects 0 would look before a wrongly posted alert
    // could appear.
    TestHelpers::runMessageLoopFor (20);

    // Title and message are joined as "title: message", which lets callers check the title with
    // startsWith() and the details with contains().
    juce::StringArray shown;
    for (const auto& asked : prompts.getAsked())
        shown.add (asked.title + ": " + asked.message);
    return shown;
}

/** A process id that no process has any longer. */
int deadProcessId()
{
    const auto child = ::fork();
    // The child leaves through _exit, which skips the exit handlers and the flushing of the stdio
    // buffers it copied from the test program; a plain exit could print buffered test output
    // twice.
    if (child == 0)
        ::_exit (0);
    // Until its parent has waited for it, an ended child stays in the process table as a zombie
    // and its id still counts as in use. Only after waitpid does the id belong to no process.
    int status = 0;
    ::waitpid (child, &status, 0);
    return (int) child;
}
} // namespace

// Asking for a path creates the folders above the file, here Sub and Sub/Dir, but not the file
// itself, so a caller can tell from exists() whether anything was saved.
TEST (AppData, FolderLivesUnderConfigAndIsCreated)
{
    TemporaryAppDataFolder temp;
    auto file = getAppDataFile ("Sub/Dir/file.xml");
    EXPECT_EQ (file.getFullPathName(),
               temp.getHome().getFullPathName() + "/.config/halvendor/Velarion 2/Sub/Dir/file.xml");
    EXPECT_TRUE (file.getParentDirectory().isDirectory());
    EXPECT_FALSE (file.exists());
}

// No settings.xml is written here, so what comes back is the default that the reader passes in.
// The literals pin those constants: changing one, say the tap count from 4, changes what users
// without a stored value get.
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
    // Only the lower bound is fixed, as this default is the result of a call and not a constant;
    // zero threads would fail.
    EXPECT_GE (SettingsKeys::Defaults::numberOfThreads(), 1);
}

// An int, a bool and an XML element make the whole trip through the file: set, saved by close(),
// read again by open().
TEST (ProgramSettings, ValuesSurviveCloseAndReopen)
{
    TemporaryAppDataFolder temp;
    ProgramSettings::get().setValue (SettingsKeys::MaxTapCount, 7);
    ProgramSettings::get().setValue (SettingsKeys::UseMoreThreads, true);
    juce::XmlElement list ("SomeList"); // a value that is XML is kept as an element
    list.createNewChildElement ("Item")->setAttribute ("name", "a & b");
    ProgramSettings::get().setValue ("someList", &list);
    // The values are expected on disk once close() has returned, so the file is inspected only
    // after it. The juce::Result it gives converts to true on success.
    EXPECT_TRUE (ProgramSettings::close());
    EXPECT_TRUE (ProgramSettings::getFile().existsAsFile());
    // Finding the bare tag shows that the list was nested as an element; stored as an attribute
    // text it would appear escaped, as &lt;SomeList&gt;.
    EXPECT_TRUE (ProgramSettings::getFile().loadFileAsString().contains ("<SomeList>"));

    ProgramSettings::open();
    // The fallback of 4 differs from the stored 7, so a value lost on the way cannot pass for a
    // kept one.
    EXPECT_EQ (ProgramSettings::get().getIntValue (SettingsKeys::MaxTapCount, 4), 7);
    EXPECT_TRUE (ProgramSettings::get().getBoolValue (SettingsKeys::UseMoreThreads, false));
    const auto stored = ProgramSettings::get().getXmlValue ("someList");
    ASSERT_NE (stored, nullptr);
    // The false makes the order of attributes count. The ampersand in "a & b" also has to come
    // through escaping and parsing unchanged.
    EXPECT_TRUE (stored->isEquivalentTo (&list, false));
}

// A corrupt or empty settings file: start from defaults, keep the broken
// file aside, untouched, and say so.
TEST (ProgramSettings, UnreadableFileIsKeptAsideAndDefaultsUsed)
{
    // In order: an empty file, one cut off inside an attribute, control bytes, well-formed XML
    // with another root, and a complete PROPERTIES element followed by a second root. The last one
    // holds a readable 7, which must not be used either.
    juce::StringArray contents { juce::String(), juce::String ("<PROPERTIES><VALUE name=\"MaxTapCount\" val="),
                                 juce::String ("\x01\x02 garbage"), juce::String ("<other/>"),
                                 "<PROPERTIES><VALUE name=\"MaxTapCount\" val=\"7\"/></PROPERTIES><junk/>" };
    for (const auto& hostile : HostileXml::all ("PROPERTIES"))
        contents.add (hostile.text);

    for (const auto& content : contents)
    {
        SCOPED_TRACE (content.substring (0, 80));
        // A new folder for each content, so that the settings.xml.bad found below can only come
        // from this pass.
        TemporaryAppDataFolder temp;
        ScriptedPrompts prompts;
        auto file = getAppDataFile ("settings.xml");
        ASSERT_TRUE (file.replaceWithText (content));

        {
            // The deadline lives in this block alone: it covers open() and not the message loop
            // that runs afterwards.
            Deadline deadline (10000, "opening the settings file");
            ProgramSettings::open();
        }
        if (content.contains ("base64:"))
        {
            // Well formed: the settings never convert it to a value tree.
            EXPECT_EQ (alertsShown (prompts, 0).size(), 0);
            continue;
        }

        const auto shown = alertsShown (prompts, 1);
        ASSERT_EQ (shown.size(), 1);
        EXPECT_TRUE (shown[0].startsWith ("Settings not read")) << shown[0];
        EXPECT_TRUE (shown[0].contains ("settings.xml.bad")) << shown[0];
        // This is the fallback passed in. For the content with junk after the root, a 7 here would
        // mean that part of a refused file had been taken.
        EXPECT_EQ (ProgramSettings::get().getIntValue (SettingsKeys::MaxTapCount, 4), 4);
        auto aside = file.getSiblingFile ("settings.xml.bad");
        ASSERT_TRUE (aside.existsAsFile()) << content;
        EXPECT_EQ (aside.loadFileAsString(), content);

        // Saving after a refusal has to produce a usable settings.xml and leave the copy set aside
        // as it was. The 5 differs from the default 4 and from the 7 in one of the contents, so
        // the last check can only pass on the value saved here.
        ProgramSettings::get().setValue (SettingsKeys::MaxTapCount, 5);
        EXPECT_TRUE (ProgramSettings::close());
        EXPECT_EQ (aside.loadFileAsString(), content);
        ProgramSettings::open();
        EXPECT_EQ (ProgramSettings::get().getIntValue (SettingsKeys::MaxTapCount, 4), 5);
    }
}

// The counterpart to the refused files: an XML declaration and line breaks around the root are
// accepted, and no .bad copy appears.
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

// Values out of their range are limited to it, values not of their type
// dropped (the reader's default applies), and the user is told of each.
TEST (ProgramSettings, ValuesAreCheckedAgainstTheirTypeAndRange)
{
    struct Case
    {
        const char* key;
        const char* stored;
        const char* after; // empty: removed
    };
    // Each row pins one decision. An interval of 2147483647 becomes 60 and 0 becomes 1, while 3
    // stays. For the thread count "1e9" is a valid number, so it is limited to 64. The text "2.5"
    // is no whole number, so the tap count is dropped and not rounded; "inf" is dropped, not
    // limited. A key the checks do not know keeps its value.
    const Case cases[] {
        { "UiScaleFactor", "0", "0.25" },          { "UiScaleFactor", "inf", "" },
        { "UiScaleFactor", "1.5", "1.5" },         { "autoSaveInterval", "2147483647", "60" },
        { "autoSaveInterval", "0", "1" },          { "autoSaveInterval", "3", "3" },
        { "autoSaveCount", "-4", "1" },            { "MaxTapCount", "+", "" },
        { "MaxTapCount", "2.5", "" },              { "defaultInputPatchCh", "-7", "-1" },
        { "defaultGsFilterState", "Sometimes", "" }, { "defaultGsFilterState", "Chain", "Chain" },
        { "UseMoreThreads", "yes please", "" },    { "UseMoreThreads", "1", "1" },
        { "NumberOfThreads", "1e9", "64" },        { "SomeoneElsesKey", "anything", "anything" },
        // The default patch page stores any channel of the routing menu.
        { "defaultInputPatchCh", "70", "70" },     { "defaultOutputPatchCh", "65535", "65535" },
        { "defaultOutputPatchCh", "65536", "65535" },
    };

    TemporaryAppDataFolder temp;

    // One file per case: a key stands once in a file.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.key) + " = " + c.stored);
        // New for each case, so that the recorded alerts belong to this case alone.
        ScriptedPrompts prompts;
        // The settings of the previous case are still open at this point. They are closed before
        // the file is replaced, so that nothing they hold can be saved over the new content.
        ProgramSettings::close();
        ASSERT_TRUE (getAppDataFile ("settings.xml")
                         .replaceWithText (juce::String ("<PROPERTIES><VALUE name=\"") + c.key + "\" val=\"" + c.stored
                                           + "\"/></PROPERTIES>"));
        ProgramSettings::open();

        // Compares texts, not numbers. "0" against "0.25" differs, so one alert is expected; "1.5"
        // against "1.5" is equal, so none is; a dropped value differs because its expected text is
        // empty.
        const bool mended = juce::String (c.after) != c.stored;
        const auto shown = alertsShown (prompts, mended ? 1 : 0);
        auto& settings = ProgramSettings::get();
        // getValue() gives an empty text both for a missing key and for an empty value, so
        // containsKey() is needed to show that a dropped value was really removed.
        EXPECT_EQ (settings.containsKey (c.key), juce::String (c.after).isNotEmpty());
        EXPECT_EQ (settings.getValue (c.key), c.after);
        ASSERT_EQ (shown.size(), mended ? 1 : 0);
        if (mended)
        {
            EXPECT_TRUE (shown[0].startsWith ("Settings corrected")) << shown[0];
            EXPECT_TRUE (shown[0].contains (c.key)) << shown[0];
        }
    }
}

// A temporary file is named after its target, as in ".project.vrproj.<process id>-<number>.tmp".
// The process id decides whether the save that made it can still be running.
TEST (SafeFileWriter, StaleTemporaryFilesOfKilledSavesAreCleared)
{
    TemporaryAppDataFolder temp;
    const auto folder = getAppDataFolder();
    const auto target = folder.getChildFile ("project.vrproj");
    const auto dead = juce::String (deadProcessId());
    const auto alive = juce::String ((int) ::getpid());

    // The folder is created first because one of the files lies in a Templates subfolder.
    // EXPECT_TRUE is used since ASSERT_TRUE returns without a value, which a lambda that returns a
    // file does not allow.
    auto make = [] (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (file.replaceWithText ("partial"));
        return file;
    };
    // The five files differ in one respect at a time: the target itself, another target, a
    // subfolder, a process still alive (this one), and a name with "backup" where the id and
    // number belong.
    const auto staleOfTarget = make (folder.getChildFile (".project.vrproj." + dead + "-1.tmp"));
    const auto staleOfOther = make (folder.getChildFile (".other.xml." + dead + "-3.tmp"));
    const auto staleDeeper = make (folder.getChildFile ("Templates/.t.vrproj." + dead + "-2.tmp"));
    const auto inProgress = make (folder.getChildFile (".project.vrproj." + alive + "-99.tmp"));
    const auto notOurs = make (folder.getChildFile (".project.vrproj.backup.tmp"));

    // The name alone leads back to the target in the same folder. A name that does not fit the
    // pattern gives an empty File, which is how foreign .tmp files escape the clearing.
    EXPECT_EQ (SafeFileWriter::getTargetOfTemporaryFile (staleOfTarget), target);
    EXPECT_EQ (SafeFileWriter::getTargetOfTemporaryFile (notOurs), juce::File());

    // A write removes the stale files of its own target only.
    ASSERT_TRUE (SafeFileWriter::writeText (target, "whole").wasOk());
    EXPECT_FALSE (staleOfTarget.exists());
    EXPECT_TRUE (staleOfOther.exists());
    EXPECT_TRUE (inProgress.exists());

    // Opening the settings (start-up) clears the whole folder.
    ProgramSettings::close();
    ProgramSettings::open();
    EXPECT_FALSE (staleOfOther.exists());
    // This one lies in Templates, so the clearing has to go down into subfolders as well.
    EXPECT_FALSE (staleDeeper.exists());
    EXPECT_TRUE (inProgress.exists()); // a save still running is left alone
    EXPECT_TRUE (notOurs.exists());
    EXPECT_EQ (target.loadFileAsString(), "whole");
}

// The "out" folder does not exist beforehand, so the first write has to create it; the second has
// to replace an existing file.
TEST (SafeFileWriter, ReplacesTheFileAndLeavesNoTemporaryBehind)
{
    TemporaryAppDataFolder temp;
    auto file = temp.getHome().getChildFile ("out/data.txt");
    ASSERT_TRUE (SafeFileWriter::writeText (file, "first").wasOk());
    ASSERT_TRUE (SafeFileWriter::writeText (file, "second\nline").wasOk());
    EXPECT_EQ (file.loadFileAsString(), "second\nline");
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories
                                                                | juce::File::ignoreHiddenFiles, "*"), 1);
    // Counts hidden files as well. The temporary names begin with a dot, so the count above would
    // miss one left behind, while this one would give 2.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

// Three obstacles, one after the other. Each write must return a failed result, and what stood at
// the path before must still be there.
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
    // Only the folder is locked; keep.txt itself stays writable. The save fails because no
    // temporary file can be created beside the target, and the old text must survive that.
    folder.setReadOnly (true);
    // Tries a real write instead of asking for the user, since root passes over permission bits.
    // The stream is a temporary object, closed at the end of this statement and so before the
    // probe is deleted.
    const bool canStillWrite = juce::FileOutputStream (folder.getChildFile ("probe")).openedOk();
    folder.getChildFile ("probe").deleteFile();
    if (! canStillWrite)
    {
        auto result = SafeFileWriter::writeText (file, "new");
        EXPECT_TRUE (result.failed());
        EXPECT_FALSE (result.getErrorMessage().isEmpty());
        EXPECT_EQ (file.loadFileAsString(), "old");
    }
    // Has to be reached even when a check above fails, or the temporary folder could not be
    // emptied. That is why the checks made while it is locked are EXPECT and not ASSERT, which
    // would return early.
    folder.setReadOnly (false);
}

// A disk that fills up under a save: the write stops short, and the failure
// names the system's reason.  A file-size limit stands in for the full disk.
TEST (SafeFileWriter, ADiskThatFillsUpGivesTheSystemsReason)
{
    struct Case
    {
        const char* what;
        size_t limit, size;
    };
    // The text is all "x", one byte each, so sizes compare directly with limits. 300 bytes may sit
    // in a buffer until the final flush, so the error can show up only there; 200,000 bytes have
    // to hit the limit of 40,000 while writing is still going on.
    const Case cases[] {
        { "a small file, stopped short", 100, 300 },
        { "a file larger than any write buffer", 40'000, 200'000 },
        { "nothing fits", 0, 10 },
    };

    TemporaryAppDataFolder temp;
    const auto file = temp.getHome().getChildFile ("full/keep.txt");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Written before the limit is set, so that every case starts from a complete old file.
        ASSERT_TRUE (SafeFileWriter::writeText (file, "old").wasOk());
        const juce::String content (juce::String::repeatedString ("x", (int) c.size));

        // Declared outside the block so that the limit is gone before the checks run. A file-size
        // limit holds for the whole process and would also cut test output that goes to a file.
        auto result = juce::Result::ok();
        {
            FileSizeLimit limit (c.limit);
            ASSERT_TRUE (limit.isSet);
            result = SafeFileWriter::writeText (file, content);
        }

        ASSERT_TRUE (result.failed()) << "a truncated file was taken as saved";
        // EFBIG is the error for a write past a file-size limit, where a full disk would give
        // ENOSPC. The check is that the system's own text gets through, together with the path
        // below.
        EXPECT_TRUE (result.getErrorMessage().contains (std::strerror (EFBIG))) << result.getErrorMessage();
        EXPECT_TRUE (result.getErrorMessage().contains (file.getFullPathName())) << result.getErrorMessage();
        EXPECT_EQ (file.loadFileAsString(), "old");
        EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"), 1)
            << "the temporary file stayed";
    }

    // The settings say why they were not saved too.
    ProgramSettings::get().setValue (SettingsKeys::MaxTapCount, 9);
    auto closed = juce::Result::ok();
    {
        // 10 bytes cannot hold even the opening "<PROPERTIES" of a settings file, so this save is
        // bound to fail.
        FileSizeLimit limit (10);
        ASSERT_TRUE (limit.isSet);
        closed = ProgramSettings::close();
    }
    ASSERT_TRUE (closed.failed());
    EXPECT_TRUE (closed.getErrorMessage().contains (std::strerror (EFBIG))) << closed.getErrorMessage();
}
