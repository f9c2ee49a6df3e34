// A save killed at a random moment: a child process saves a large project
// over and over and is killed (SIGKILL) at random times, many times; the
// file on disk is always a whole project, the one before or one the child
// finished, never a broken one.
#include "base/SafeFileWriter.h"
#include "engine/ids/ProjectIds.h"
#include "library/project/VrProject.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include "support/TimedProcess.h"
#include <gtest/gtest.h>
#include <csignal>
#include <random>
#include <thread>

namespace
{
/** The marker that starts the file's description, after checking that the
    file is a whole project: read by the program's own reader, every child
    there, the description as long as the child writes it. */
juce::String markerOfWholeProject (const juce::File& file)
{
    juce::ValueTree tree;
    const auto read = VrProject::readProjectFile (file, tree);
    EXPECT_TRUE (read.wasOk()) << read.getErrorMessage();
    if (read.failed())
        return {};

    EXPECT_EQ (tree.getNumChildren(), 13);
    EXPECT_EQ (tree.getChild (12).getType(), ProjectIds::uiComp);
    EXPECT_EQ (tree.getChildWithName (ProjectIds::CueLists).getNumChildren(), 200);
    const auto description = tree[ProjectIds::description].toString();
    EXPECT_TRUE (description.endsWith ("0123456789"));
    EXPECT_GT (description.length(), 4000000);
    return description.upToLastOccurrenceOf (" ", false, false).upToLastOccurrenceOf (" ", false, false);
}
} // namespace

TEST (ProjectSaveKill, AKilledSaveLeavesTheOldOrTheNewProjectNeverABrokenOne)
{
    TemporaryAppDataFolder home;
    const auto child = TestHelpers::buildFolder().getChildFile ("tests/library/ProjectSaveChild");
    ASSERT_TRUE (child.existsAsFile()) << child.getFullPathName();

    const auto target = home.getHome().getChildFile ("Large.rack2");
    const auto ready = home.getHome().getChildFile ("ready");
    juce::StringPairArray environment;
    environment.set ("HOME", home.getHome().getFullPathName());

    // The first run is left to finish one save: the project that is there.
    {
        TimedProcess first;
        ASSERT_TRUE (first.start ({ child.getFullPathName(), target.getFullPathName(), "first", ready.getFullPathName() }, environment));
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return target.existsAsFile(); }, 60000)) << first.describe();
        first.kill();
    }
    juce::String previous = markerOfWholeProject (target);
    ASSERT_EQ (previous, "first");

    std::mt19937 random (42);
    int replaced = 0, kept = 0;
    for (int run = 0; run < 40; ++run)
    {
        SCOPED_TRACE ("run " + juce::String (run));
        ready.deleteFile();
        const auto marker = "run" + juce::String (run);

        TimedProcess saver;
        ASSERT_TRUE (saver.start ({ child.getFullPathName(), target.getFullPathName(), marker, ready.getFullPathName() }, environment));
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ready.existsAsFile(); }, 60000)) << saver.describe();

        // A save of this project takes a tenth of a second or more: kills land
        // before, inside and between saves.
        std::this_thread::sleep_for (std::chrono::microseconds (std::uniform_int_distribution<int> (0, 800000) (random)));
        saver.kill();
        ASSERT_EQ (saver.getTerminatingSignal(), SIGKILL) << "it stopped by itself: " << saver.describe();

        const auto now = markerOfWholeProject (target);
        ASSERT_TRUE (now == previous || now == marker) << now << " after " << previous;
        (now == previous ? kept : replaced)++;
        previous = now;
    }

    std::cout << "[          ] " << replaced << " runs saved, " << kept << " killed before their first save ended\n";
    EXPECT_GT (replaced, 0);

    // The next save clears what the killed ones left beside the file.
    ASSERT_TRUE (SafeFileWriter::writeText (target, "x").wasOk());
    EXPECT_EQ (home.getHome().getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*"), 2);
    EXPECT_EQ (home.getHome().getNumberOfChildFiles (juce::File::findFiles, ".Large.rack2.*"), 0);
}
