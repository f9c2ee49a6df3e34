// The crash report's rules in the program's own process: the run markers
// of "settings.xml", what the dialog's answers allow later, what goes into
// the archive and how it is written, and the sending.
#include "base/AppData.h"
#include "base/ProgramSettings.h"
#include "support/LocalHttpServer.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryAppDataFolder.h"
#include "ui/shell/AppRunState.h"
#include "ui/shell/crash/CrashReportArchive.h"
#include "ui/shell/crash/CrashReportDialog.h"
#include "ui/shell/crash/CrashReportUploader.h"
#include <gtest/gtest.h>

namespace
{
// A file that is absent or no zip gives an empty list here too, so a count of 0 alone does not
// prove that an archive was written.
juce::StringArray entryNames (const juce::File& archive)
{
    juce::ZipFile zip (archive);
    juce::StringArray names;
    for (int i = 0; i < zip.getNumEntries(); ++i)
        names.add (zip.getEntry (i)->filename);
    return names;
}

/** The settings as the next start reads them from disk. */
juce::String onDisk (const juce::String& key)
{
    // A second PropertiesFile is parsed from the file itself, so a value that is only held in
    // memory and not saved yet does not show. The default "<absent>" tells a key that was not
    // stored from one stored empty.
    juce::PropertiesFile file (getAppDataFile ("settings.xml"), appDataPropertiesOptions());
    return file.getValue (key, "<absent>");
}
} // namespace

TEST (AppRunState, MigrationAndCrashCountFollowTheStoredValues)
{
    struct Case
    {
        const char* label;
        const char* version;  // null: absent
        const char* counter;
        const char* running;
        // What AppRunState::begin must return: whether the run before this one ended without
        // clearing its marker.
        bool crashed;
        const char* versionAfter, * counterAfter;
    };
    // The crash count belongs to a version. Killed under 34 with a count of 7, the program starts
    // again from 0 and adds this crash, which gives 1; killed under 35 the same 7 becomes 8. A
    // newer version, 36, is neither lowered nor reset, so its 2 becomes 3.
    const Case cases[] = {
        { "first start", nullptr, nullptr, nullptr, false, "35", "0" },
        { "version 34 killed", "34", "7", "1", true, "35", "1" },
        { "version 35 killed", "35", "7", "1", true, "35", "8" },
        { "version 35 clean", "35", "7", "0", false, "35", "7" },
        { "newer version kept", "36", "2", "1", true, "36", "3" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Made inside the loop, so that a row starts in its own folder and a field left null
        // really is absent from the settings.
        TemporaryAppDataFolder folder;
        auto& settings = ProgramSettings::get();
        if (c.version != nullptr)
            settings.setValue ("AppVerionNumber", c.version);
        if (c.counter != nullptr)
            settings.setValue ("CrashCounter", c.counter);
        if (c.running != nullptr)
            settings.setValue ("APPRUNNING", c.running);

        // The return value reports the old marker, while the same call already writes the new one.
        EXPECT_EQ (AppRunState::begin (settings), c.crashed);
        // Saved at once, not after the properties file's delay.
        EXPECT_EQ (onDisk ("AppVerionNumber"), c.versionAfter);
        EXPECT_EQ (onDisk ("CrashCounter"), c.counterAfter);
        // Expected for the clean row as well: its stored "0" makes begin return false, but this
        // run must be marked as running from here on.
        EXPECT_EQ (onDisk ("APPRUNNING"), "1");
    }
}

TEST (AppRunState, ACancelledQuitStillLeavesTheCrashFlagSetOnDisk)
{
    TemporaryAppDataFolder folder;
    auto& settings = ProgramSettings::get();
    // Sets the marker to "1" first, so that the "0" read below can only come from markStopped.
    AppRunState::begin (settings);

    AppRunState::markStopped (settings);
    EXPECT_EQ (onDisk ("APPRUNNING"), "0");

    // The save question was cancelled: the program runs on, and a crash
    // from now on is seen at the next start.
    AppRunState::markRunningAgain (settings);
    EXPECT_EQ (onDisk ("APPRUNNING"), "1");
}

//==============================================================================
class CrashReportOffer : public ::testing::Test
{
protected:
    // Declared first, so it exists before the prompts and the uploader are made and is destroyed
    // after them.
    TemporaryAppDataFolder folder;
    ScriptedPrompts prompts;
    CrashReportUploader uploader;

    juce::File archive() const { return getAppDataFile ("CrashLogs/CrashLogs.zip"); }

    /** Answers the dialog: ticks "Don't ask again" or not, ends with result. */
    void answer (bool tick, int result, const juce::String& description = {})
    {
        // The reply runs only when offerCrashReport opens the dialog, after this method has
        // returned, so the values are captured by copy. The returned number is the dialog's
        // result: 1 sends, 0 declines. The cast to a reference throws if some other component is
        // shown.
        prompts.replyDialog ([=] (juce::Component& content) {
            auto& dialog = dynamic_cast<CrashReportDialog&> (content);
            // The synchronous notification lets the dialog handle the tick before the reply
            // returns its result.
            if (tick)
                dialog.getAskAgainToggle().setToggleState (true, juce::sendNotificationSync);
            dialog.getDescriptionEditor().setText (description);
            return result;
        });
        // Sent with no address to send to: the user is told where the
        // report was saved.
        if (result == 1 && ProgramSettings::get().getValue ("CrashReportUrl").isEmpty())
            prompts.replyAlert (1);
    }

    // Alerts are recorded in the same list, so only entries of kind "dialog" count. The list keeps
    // growing during a test; callers compare the counts before and after a step.
    size_t dialogsAsked() const
    {
        size_t n = 0;
        for (const auto& question : prompts.getAsked())
            n += question.kind == "dialog" ? 1 : 0;
        return n;
    }
};

TEST_F (CrashReportOffer, TheAnswerGivenWithTheTickDecidesEveryLaterReport)
{
    struct Case
    {
        const char* label;
        bool tick;
        int result;
        // The first value is about the offer answered with this row's tick and result, the other
        // two about a second offer. If that one asks, it is answered with a plain "send", which is
        // why a "no" without the tick still ends with a packed report.
        bool packedNow, askedLater, packedLater;
    };
    const Case cases[] = {
        { "send, not ticked", false, 1, true, true, true },
        { "no, not ticked", false, 0, false, true, true },
        { "send, ticked", true, 1, true, false, true },
        { "no (or Escape), ticked", true, 0, false, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The rows share one fixture, so the archive and both stored answers of the row before
        // have to go. Otherwise the ticked third row would keep the fourth from being asked at
        // all.
        archive().deleteFile();
        ProgramSettings::get().removeValue ("AskForCrashInfo");
        ProgramSettings::get().removeValue ("SendCrashReportsWithoutAsking");

        answer (c.tick, c.result);
        EXPECT_EQ (offerCrashReport (uploader), c.packedNow);
        EXPECT_EQ (archive().existsAsFile(), c.packedNow);

        // Removed again, so that a file found after the second offer was written by that offer.
        archive().deleteFile();
        const auto askedBefore = dialogsAsked();
        // A reply is queued only where a question is expected. One queued without need would stay
        // pending and fail the check below.
        if (c.askedLater)
            answer (false, 1);
        EXPECT_EQ (offerCrashReport (uploader), c.packedLater);
        EXPECT_EQ (dialogsAsked() - askedBefore, c.askedLater ? 1u : 0u);
        // Nothing left over means that the alert queued for an unsent report was shown too, not
        // just the dialog.
        EXPECT_EQ (prompts.getNumPending(), 0);
        EXPECT_EQ (archive().existsAsFile(), c.packedLater);
    }
}

TEST_F (CrashReportOffer, TickingAndUntickingLeavesTheQuestionOn)
{
    // Both changes are notified at once, so the dialog sees the tick set and then taken back
    // before it is closed with "no".
    prompts.replyDialog ([] (juce::Component& content) {
        auto& toggle = dynamic_cast<CrashReportDialog&> (content).getAskAgainToggle();
        toggle.setToggleState (true, juce::sendNotificationSync);
        toggle.setToggleState (false, juce::sendNotificationSync);
        return 0;
    });
    offerCrashReport (uploader);
    // The default is false, so this passes only if true has really been stored; an absent key
    // would fail it.
    EXPECT_TRUE (ProgramSettings::get().getBoolValue ("AskForCrashInfo", false));
}

TEST_F (CrashReportOffer, AnArchiveThatCannotBeWrittenStartsNothing)
{
    LocalHttpServer server;
    // With an address stored, an upload would reach this server, and answer() queues no alert
    // about a saved report.
    ProgramSettings::get().setValue ("CrashReportUrl", server.getAddress());

    // The archive's place is taken by a folder: the write fails.
    archive().createDirectory();
    answer (false, 1);
    EXPECT_FALSE (offerCrashReport (uploader));
    EXPECT_TRUE (archive().isDirectory());
    // Waits briefly for a request that must not come; an immediate look could miss one still on
    // its way.
    EXPECT_FALSE (server.waitForRequests (1, 300));
}

TEST_F (CrashReportOffer, NoNotNowLeavesAnEarlierArchiveAsItWas)
{
    // Plain text is enough, since the file only has to come through unchanged and is not opened as
    // a zip.
    archive().replaceWithText ("earlier report");
    answer (false, 0);
    EXPECT_FALSE (offerCrashReport (uploader));
    EXPECT_EQ (archive().loadFileAsString(), "earlier report");
}

TEST_F (CrashReportOffer, TheDescriptionAndTheArchiveGoToTheNamedAddressOnly)
{
    // The server listens from the start, but its address is stored only further down, so the first
    // half shows that it is not contacted by itself.
    LocalHttpServer server;

    // No address: packed, nothing sent, and the user is told so and where
    // the report is.
    answer (false, 1, "first");
    EXPECT_TRUE (offerCrashReport (uploader));
    EXPECT_FALSE (server.waitForRequests (1, 300));
    // The dialog and then the alert. This has to stop the test on failure, because index 1 is read
    // next.
    ASSERT_EQ (prompts.getAsked().size(), 2u);
    EXPECT_EQ (prompts.getAsked()[1].title, "Crash report saved");
    EXPECT_TRUE (prompts.getAsked()[1].message.contains (archive().getFullPathName())) << prompts.getAsked()[1].message;
    EXPECT_TRUE (prompts.getAsked()[1].message.contains ("not sent")) << prompts.getAsked()[1].message;

    // Only http(s) addresses are used.
    for (const auto* address : { "ftp://127.0.0.1/x", "file:///tmp/x", "http://" })
    {
        SCOPED_TRACE (address);
        EXPECT_FALSE (CrashReportUploader::isAddressToSendTo (address));
    }
    EXPECT_TRUE (CrashReportUploader::isAddressToSendTo ("https://reports.example.com/crash"));

    // Stored before answer() is called: with an empty address it would queue an alert that this
    // offer does not show.
    ProgramSettings::get().setValue ("CrashReportUrl", server.getAddress() + "/report");
    ProgramSettings::get().setValue ("CrashCounter", 4);
    answer (false, 1, "clicked Save, then it froze");
    ASSERT_TRUE (offerCrashReport (uploader));
    // The request may arrive after offerCrashReport has returned, hence the wait. It must stop the
    // test on failure, as front() needs at least one request.
    ASSERT_TRUE (server.waitForRequests (1, 10000));

    const auto request = server.getRequests().front();
    EXPECT_EQ (request.path, "/report");
    EXPECT_EQ (request.field ("description"), "clicked Save, then it froze");
    EXPECT_EQ (request.field ("crashCount"), "4");
    const auto* file = request.findField ("crashLogs");
    ASSERT_NE (file, nullptr);
    EXPECT_EQ (file->fileName, "CrashLogs.zip");
    EXPECT_EQ (file->contentType, "application/zip");
    // Compares the uploaded bytes with the file on disk, so the report sent is exactly the one the
    // user can find.
    juce::MemoryBlock onDiskArchive;
    archive().loadFileAsData (onDiskArchive);
    EXPECT_EQ (file->data, onDiskArchive);
}

//==============================================================================
TEST (CrashReportArchive, EntriesInOrderUnderBareNamesFromRegularFilesOnly)
{
    TemporaryAppDataFolder folder;
    const auto data = getAppDataFolder();
    // Creates the parent folder first, so a path may name subfolders that do not exist yet.
    auto write = [&] (const juce::String& path, const juce::String& text) {
        auto file = data.getChildFile (path);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
        return file;
    };

    write ("Logs/a/Velarion_2024.crash", "first");
    write ("Logs/b/Velarion_2024.crash", "second"); // the same name twice
    write ("Logs/other.crash", "not ours");
    write ("Logs/velarion-lower.crash", "the wildcard is case-sensitive");
    const auto outside = folder.getHome().getChildFile ("secret-Velarion.txt");
    outside.replaceWithText ("outside");
    // The name looks like that of a crash log, but the link leads out of the data folder. Neither
    // it nor the text "outside" may be collected.
    data.getChildFile ("Logs/link-Velarion.crash").createSymbolicLink (outside, true) ;
    outside.getParentDirectory().getChildFile ("elsewhere").createDirectory();
    outside.getParentDirectory().getChildFile ("elsewhere/Velarion-far.crash").replaceWithText ("far");
    // The same with a whole folder: the search must not follow the link and find
    // "Velarion-far.crash" behind it.
    data.getChildFile ("Logs/dirlink").createSymbolicLink (outside.getParentDirectory().getChildFile ("elsewhere"), true);
    // 2048 bytes, twice the limit per file set below, so this one is left out while the small logs
    // stay.
    write ("Logs/big-Velarion.crash", juce::String::repeatedString ("x", 2048));
    write ("CrashLogs/debuglog.txt", "log");
    ProgramSettings::get().setValue ("x", 1);
    // Writes "settings.xml" now. Without this the file might not be on disk yet when collect looks
    // for it.
    ProgramSettings::get().saveIfNeeded();

    CrashReportArchive::Limits limits;
    limits.maxFileBytes = 1024;
    const auto entries = CrashReportArchive::collect (data, limits);

    // Despite its name, "sources" takes the contents of the entries; the file names go into
    // "names".
    juce::StringArray names, sources;
    for (auto& e : entries)
    {
        names.add (e.source.getFileName());
        sources.add (e.data.toString());
    }
    // Crash logs come first, then the debug log, then the settings. Equal names are kept as two
    // entries and not merged.
    EXPECT_EQ (names.joinIntoString (","), "Velarion_2024.crash,Velarion_2024.crash,debuglog.txt,settings.xml");
    EXPECT_EQ (sources[0], "first");
    EXPECT_EQ (sources[1], "second");

    const auto archive = data.getChildFile ("CrashLogs/CrashLogs.zip");
    ASSERT_TRUE (CrashReportArchive::write (archive, entries).wasOk());
    EXPECT_EQ (entryNames (archive).joinIntoString (","), names.joinIntoString (","));

    juce::ZipFile zip (archive);
    // Fetched by index, because a search by name could not tell the two equal entries apart. The
    // stream is declared after the zip file it reads from and so is destroyed before it.
    std::unique_ptr<juce::InputStream> second (zip.createStreamForEntry (1));
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second->readEntireStreamAsString(), "second");
}

TEST (CrashReportArchive, ASizeLimitStopsTheSearchAndAnEmptyArchiveIsStillWritten)
{
    TemporaryAppDataFolder folder;
    const auto data = getAppDataFolder();
    for (int i = 0; i < 5; ++i)
    {
        auto file = data.getChildFile ("Logs/Velarion-" + juce::String (i) + ".crash");
        file.getParentDirectory().createDirectory();
        file.replaceWithText (juce::String::repeatedString ("y", 400));
    }

    CrashReportArchive::Limits limits;
    limits.maxTotalBytes = 1000;
    // Two files make 800 bytes; a third would make 1200 and pass the limit of 1000.
    EXPECT_EQ (CrashReportArchive::collect (data, limits).size(), 2u);

    data.getChildFile ("Logs").deleteRecursively();
    // The settings are closed before their file is deleted, so that a later save does not bring it
    // back. With the logs gone too, collect has nothing to find.
    ProgramSettings::close();
    data.getChildFile ("settings.xml").deleteFile();
    const auto entries = CrashReportArchive::collect (data);
    EXPECT_TRUE (entries.empty());
    const auto archive = data.getChildFile ("CrashLogs/CrashLogs.zip");
    ASSERT_TRUE (CrashReportArchive::write (archive, entries).wasOk());
    // Checked apart from the entry count, which would be 0 for an absent file as well.
    EXPECT_TRUE (archive.existsAsFile());
    EXPECT_EQ (entryNames (archive).size(), 0);
}
