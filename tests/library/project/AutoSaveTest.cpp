// Auto-save backups on a whole rig: a changed rig is backed up at the tick
// (run by hand; the interval is whole minutes), an unchanged one is not,
// the numbering runs on past the backup count with only the newest kept,
// the load offers the newest backup newer than the project file and loads
// it, and discarding changes at the close deletes the backups.
#include "library/project/AutoSave.h"
#include "library/project/ProjectTestRig.h"
#include "support/ScriptedPrompts.h"
#include <gtest/gtest.h>
#include <thread>

namespace
{
class AutoSaveTest : public ProjectRigTest
{
protected:
    void SetUp() override
    {
        ProjectRigTest::SetUp();
        backups = folder.getChildFile ("AutoBackup");
    }

    /** Saves the rig as folder/Show.rack2, dated a minute back so that every
        backup written afterwards is newer. */
    juce::File saveShow()
    {
        const auto file = folder.getChildFile ("Show.rack2");
        if (! project->getCurrentFile().existsAsFile())
            prompts.replyFile (file);
        EXPECT_TRUE (project->saveProject());
        file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (1));
        return file;
    }

    juce::StringArray backupNames()
    {
        juce::StringArray names;
        for (const auto& [number, file] : AutoSave::findBackups (folder.getChildFile ("Show.rack2")))
            names.add (file.getFileName());
        return names;
    }

    void tick() { project->getAutoSave().timerCallback(); }

    juce::File backups;
};

TEST_F (AutoSaveTest, OnlyAChangedTitledProjectIsBackedUpAndTheNewestCountRemain)
{
    auto& autoSave = project->getAutoSave();

    // Untitled: never backed up, however changed.
    ASSERT_NE (rig->addGain(), nullptr);
    tick();
    EXPECT_FALSE (backups.exists());

    const auto show = saveShow();
    tick();
    EXPECT_FALSE (backups.exists()) << "nothing changed since the save";

    ASSERT_NE (rig->addGain(), nullptr);
    autoSave.pause();
    tick();
    EXPECT_FALSE (backups.exists()) << "paused";
    autoSave.resume();

    tick();
    EXPECT_EQ (backupNames(), juce::StringArray ({ "Show_Backup_1.rack2" }));
    EXPECT_EQ (autoSave.getNextNumber(), 2);
    tick();
    EXPECT_EQ (backupNames().size(), 1) << "nothing changed since the backup";

    // A backup is a whole project that leaves the project's own state alone.
    juce::ValueTree backup;
    ASSERT_TRUE (VrProject::readProjectFile (backups.getChildFile ("Show_Backup_1.rack2"), backup).wasOk());
    EXPECT_FALSE ((bool) backup[ProjectIds::isTemplate]);
    EXPECT_TRUE (project->hasChanged());
    EXPECT_EQ (project->getCurrentFile(), show);
    EXPECT_EQ (project->getRecentProjectNames(), juce::StringArray ({ "Show" }));

    // Past the backup count (3) the numbers run on and the oldest go; the
    // newest is still the one found, which a search over the numbers below
    // the count would miss.
    for (int i = 0; i < 5; ++i)
    {
        ASSERT_NE (rig->addGain(), nullptr);
        tick();
    }
    EXPECT_EQ (backupNames(), juce::StringArray ({ "Show_Backup_4.rack2", "Show_Backup_5.rack2", "Show_Backup_6.rack2" }));
    EXPECT_EQ (AutoSave::findNewestBackup (show), backups.getChildFile ("Show_Backup_6.rack2"));
    EXPECT_TRUE (AutoSave::hasNewerBackup (show));

    // Other projects' backups and stray names are not this project's.
    for (const auto* stray : { "Show_Backup_3_Backup_9.rack2", "Show_Backup_x.rack2", "Show_Backup_99.txt",
                               "Showy_Backup_50.rack2" })
        ASSERT_TRUE (backups.getChildFile (stray).replaceWithText ("stray"));
    EXPECT_EQ (backupNames().size(), 3);

    // A backup older than the project file is not offered.
    for (const auto& [number, file] : AutoSave::findBackups (show))
        file.setLastModificationTime (show.getLastModificationTime() - juce::RelativeTime::minutes (1));
    EXPECT_FALSE (AutoSave::hasNewerBackup (show));
    EXPECT_EQ (AutoSave::findNewestBackup (show), show);

    // The counter is stored with the project and comes back with it.
    ASSERT_TRUE (project->saveProject());
    autoSave.setNextNumber (1);
    ASSERT_TRUE (project->closeProject (false, show, false));
    EXPECT_EQ (autoSave.getNextNumber(), 7);
    EXPECT_FALSE (autoSave.isPaused());
}

// A processor setter only leaves a mark (from any thread) and nothing polls
// for it: the tick itself collects it, and a mark left after a backup gets
// a backup of its own, with no message handled in between.
TEST_F (AutoSaveTest, ASettersMarkAfterABackupIsBackedUpAtTheNextTick)
{
    auto* gain = rig->addGain();
    ASSERT_NE (gain, nullptr);
    saveShow();
    gain->setOutputGain (0.5f, false);
    tick();
    ASSERT_EQ (backupNames(), juce::StringArray ({ "Show_Backup_1.rack2" }));
    tick();
    ASSERT_EQ (backupNames().size(), 1) << "nothing changed since the backup";

    std::thread ([gain] { gain->setOutputGain (0.25f, false); }).join();
    tick();
    EXPECT_EQ (backupNames(), juce::StringArray ({ "Show_Backup_1.rack2", "Show_Backup_2.rack2" }));
}

TEST_F (AutoSaveTest, ANewerBackupIsOfferedAtLoadAndDiscardedChangesLoseTheirBackups)
{
    ASSERT_NE (rig->addGain(), nullptr);
    const auto show = saveShow();
    const auto saved = rig->rigTree();

    auto* second = rig->addGain();
    ASSERT_NE (second, nullptr);
    ProjectTestRig::setGain (second, 0.3f);
    rig->connect (Router::hardwareInputNodeId, 0, ProjectTestRig::idOf (second), 0);
    rig->connect (ProjectTestRig::idOf (second), 0, Router::hardwareOutputNodeId, 1);
    const auto changedRig = rig->rigTree();
    tick();
    ASSERT_TRUE (AutoSave::hasNewerBackup (show));

    // "Yes": the backup, copied beside the project, is loaded and becomes
    // the project's file.
    prompts.replyAlert (1);
    ASSERT_TRUE (project->closeProject (false, show, false));
    EXPECT_EQ (prompts.getAsked().back().title, "Load From Backup?");
    const auto copy = folder.getChildFile ("Show_Backup_1.rack2");
    EXPECT_EQ (project->getCurrentFile(), copy);
    EXPECT_EQ (ProjectTestRig::firstDifference (changedRig, rig->rigTree()), "");
    EXPECT_EQ (rig->numLoadedPlugins(), 2);

    // "No": the project file as it was saved.
    prompts.replyAlert (0);
    ASSERT_TRUE (project->closeProject (false, show, false));
    EXPECT_EQ (prompts.getAsked().back().title, "Load From Backup?");
    EXPECT_EQ (project->getCurrentFile(), show);
    EXPECT_EQ (ProjectTestRig::firstDifference (saved, rig->rigTree()), "");

    // Changes discarded at the close take their backups with them.
    // The loaded file's counter (1) numbers the next backup, replacing the
    // older one of that number.
    ASSERT_NE (rig->addGain(), nullptr);
    tick();
    EXPECT_EQ (backupNames(), juce::StringArray ({ "Show_Backup_1.rack2" }));
    prompts.replyAlert (2); // "Save Project?": No
    ASSERT_TRUE (project->closeProject (true, {}, false));
    rig->router->resumeAndStartWorkers();
    EXPECT_EQ (prompts.getNumPending(), 0);
    EXPECT_TRUE (backupNames().isEmpty());
    EXPECT_FALSE (AutoSave::hasNewerBackup (show));
    EXPECT_TRUE (copy.existsAsFile());
}
} // namespace
