// The recent projects ("RecentProjects.xml": order, the limit of ten,
// pruning, "Project not found") and templates ("Save As Template" into
// "Templates" under a legal name, "New Project" from a template).
#include "base/AppData.h"
#include "library/project/ProjectTestRig.h"
#include "library/project/TemplateDialogs.h"
#include "support/ScriptedPrompts.h"
#include <gtest/gtest.h>

namespace
{
class RecentProjectsAndTemplatesTest : public ProjectRigTest
{
protected:
    juce::File fileNumber (int n)
    {
        auto file = folder.getChildFile ("P" + juce::String (n) + ".rack2");
        EXPECT_TRUE (file.replaceWithText ("x"));
        return file;
    }

    /** The names as stored in "RecentProjects.xml". */
    juce::StringArray storedNames()
    {
        juce::StringArray names;
        if (auto xml = juce::parseXML (getAppDataFolder().getChildFile ("RecentProjects.xml")))
            for (auto* entry : xml->getChildIterator())
                names.add (juce::File (entry->getStringAttribute ("file")).getFileNameWithoutExtension());
        return names;
    }

};

struct FakeTemplateDialogs : TemplateDialogs
{
    std::optional<NewTemplate> newTemplate;
    std::optional<juce::File> chosen;
    juce::File browsedFolder;

    std::optional<NewTemplate> askForNewTemplate() override { return newTemplate; }
    std::optional<juce::File> chooseTemplate (const juce::File& folder) override
    {
        browsedFolder = folder;
        return chosen;
    }
};

TEST_F (RecentProjectsAndTemplatesTest, TheNewestTenComeFirstAndMissingOnesArePrunedAndReported)
{
    for (int n = 1; n <= 11; ++n)
        project->addToRecentProjects (fileNumber (n));

    const juce::StringArray newestTen { "P11", "P10", "P9", "P8", "P7", "P6", "P5", "P4", "P3", "P2" };
    EXPECT_EQ (project->getRecentProjectNames(), newestTen);
    EXPECT_EQ (storedNames(), newestTen);

    // The first again: no change; the third moves to the top, once.
    project->addToRecentProjects (folder.getChildFile ("P11.rack2"));
    EXPECT_EQ (storedNames(), newestTen);
    project->addToRecentProjects (folder.getChildFile ("P9.rack2"));
    EXPECT_EQ (storedNames(), juce::StringArray ({ "P9", "P11", "P10", "P8", "P7", "P6", "P5", "P4", "P3", "P2" }));
    EXPECT_EQ (project->getRecentProjectFile (10), juce::File());

    // A project that is gone: told (once the message loop runs), kept until
    // the names are asked for, then pruned in memory only.
    ASSERT_TRUE (folder.getChildFile ("P10.rack2").deleteFile());
    prompts.replyAlert (1);
    project->openRecentProject (2);
    TestHelpers::runMessageLoopFor (20);
    ASSERT_EQ (prompts.getAsked().size(), 1u);
    EXPECT_EQ (prompts.getAsked()[0].title, "Project not found");
    EXPECT_TRUE (prompts.getAsked()[0].message.contains ("P10 could not be located"));
    EXPECT_EQ (project->getNumRecentProjects(), 10);

    const juce::StringArray pruned { "P9", "P11", "P8", "P7", "P6", "P5", "P4", "P3", "P2" };
    EXPECT_EQ (project->getRecentProjectNames(), pruned);
    EXPECT_EQ (storedNames().size(), 10);

}

TEST_F (RecentProjectsAndTemplatesTest, ARecentProjectOpensThroughTheClose)
{
    ASSERT_NE (rig->addGain(), nullptr);
    const auto show = folder.getChildFile ("Show.rack2");
    prompts.replyFile (show);
    ASSERT_TRUE (project->saveProject());
    project->addToRecentProjects (fileNumber (1));

    ASSERT_NE (rig->addGain(), nullptr);
    prompts.replyAlert (0); // "Save Project?": Cancel keeps the rig
    project->openRecentProject (1);
    EXPECT_EQ (rig->numLoadedPlugins(), 2);

    prompts.replyAlert (2); // No
    project->openRecentProject (1);
    EXPECT_EQ (prompts.getNumPending(), 0);
    EXPECT_EQ (rig->numLoadedPlugins(), 1);
    EXPECT_EQ (project->getCurrentFile(), show);
    EXPECT_EQ (project->getRecentProjectNames(), juce::StringArray ({ "Show", "P1" }));
}

TEST_F (RecentProjectsAndTemplatesTest, ATemplateIsSavedUnderALegalNameAndANewProjectStartsFromIt)
{
    ASSERT_NE (rig->addGain(), nullptr);
    project->setDescription ("The show");
    const auto templates = VrProject::getTemplatesFolder();
    EXPECT_EQ (templates, getAppDataFolder().getChildFile ("Templates"));

    // Without the interface's dialogs the name is asked for; empty gives
    // "New Template".
    prompts.replyName ("");
    project->saveAsTemplate();
    EXPECT_TRUE (templates.getChildFile ("New Template.RACK2").existsAsFile());

    FakeTemplateDialogs dialogs;
    project->setTemplateDialogs (&dialogs);

    struct Case
    {
        const char* typed;
        const char* expected;
    };
    const Case cases[] = { { "../../Escaped", "....Escaped.RACK2" }, { "a/b:c", "abc.RACK2" }, { "  ", "New Template.RACK2" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        dialogs.newTemplate = TemplateDialogs::NewTemplate { c.typed, "For the tour" };
        project->saveAsTemplate();

        juce::ValueTree tree;
        ASSERT_TRUE (VrProject::readProjectFile (templates.getChildFile (c.expected), tree).wasOk());
        EXPECT_TRUE ((bool) tree[ProjectIds::isTemplate]);
        EXPECT_EQ (tree[ProjectIds::description].toString(), "For the tour");
    }
    EXPECT_EQ (templates.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 3);
    EXPECT_EQ (templates.getParentDirectory().getChildFile ("Escaped.RACK2").exists(), false);

    // The project itself is untouched.
    EXPECT_EQ (project->getDescription(), "The show");
    EXPECT_TRUE (project->hasChanged());
    EXPECT_EQ (project->getCurrentFile(), juce::File());
    EXPECT_EQ (project->getNumRecentProjects(), 0);

    // Cancelled: nothing written.  A failed write is told.
    dialogs.newTemplate.reset();
    project->saveAsTemplate();
    ASSERT_TRUE (templates.getChildFile ("Blocked.RACK2").createDirectory());
    dialogs.newTemplate = TemplateDialogs::NewTemplate { "Blocked", {} };
    prompts.replyAlert (0);
    project->saveAsTemplate();
    ASSERT_EQ (prompts.getAsked().size(), 2u);
    EXPECT_EQ (prompts.getAsked().back().title, "Template not saved");

    // "New Project" from a template: its content in a new, untitled project
    // that stays out of the recent list.
    ASSERT_NE (rig->addGain(), nullptr);
    const auto chosen = templates.getChildFile ("abc.RACK2");
    juce::MemoryBlock templateBytes;
    ASSERT_TRUE (chosen.loadFileAsData (templateBytes));
    dialogs.chosen = chosen;
    prompts.replyAlert (2); // "Save Project?": No
    project->showNewProjectDialog();
    EXPECT_EQ (dialogs.browsedFolder, templates);
    EXPECT_EQ (rig->numLoadedPlugins(), 1);
    EXPECT_EQ (project->getCurrentFile(), juce::File());
    EXPECT_EQ (project->getProjectName(), "No Project");
    EXPECT_EQ (project->getDescription(), "For the tour");
    EXPECT_EQ (project->getNumRecentProjects(), 0);

    // Changed and saved: "Save" asks for a file; the template stays as it was.
    ASSERT_NE (rig->addGain(), nullptr);
    const auto saved = folder.getChildFile ("From Template.rack2");
    prompts.replyFile (saved);
    ASSERT_TRUE (project->saveProject());
    EXPECT_EQ (prompts.getAsked().back().kind, "save");
    EXPECT_EQ (project->getCurrentFile(), saved);
    juce::MemoryBlock after;
    ASSERT_TRUE (chosen.loadFileAsData (after));
    EXPECT_TRUE (after == templateBytes) << "the template file is never written by Save";
    juce::ValueTree savedTree;
    ASSERT_TRUE (VrProject::readProjectFile (saved, savedTree).wasOk());
    EXPECT_FALSE ((bool) savedTree[ProjectIds::isTemplate]);
    EXPECT_EQ (project->getRecentProjectNames(), juce::StringArray ({ "From Template" }));

    // Cancelled: nothing; "Empty Project" or a template gone meanwhile: a
    // new empty project.
    dialogs.chosen.reset();
    project->showNewProjectDialog();
    EXPECT_EQ (rig->numLoadedPlugins(), 2);
    for (const auto& empty : { juce::File(), templates.getChildFile ("Gone.RACK2") })
    {
        ASSERT_NE (rig->addGain(), nullptr);
        dialogs.chosen = empty;
        prompts.replyAlert (2);
        project->showNewProjectDialog();
        EXPECT_EQ (rig->numLoadedPlugins(), 0);
        EXPECT_EQ (project->getCurrentFile(), juce::File());
    }
    EXPECT_EQ (prompts.getNumPending(), 0);

    // Without templates (an empty or hidden-only folder, or none) there is
    // no browser at all: the save question, then a new empty project.
    ASSERT_TRUE (templates.deleteRecursively());
    ASSERT_TRUE (templates.createDirectory());
    ASSERT_TRUE (templates.getChildFile (".hidden").replaceWithText ("x"));
    for (const bool folderThere : { true, false })
    {
        SCOPED_TRACE (folderThere ? "empty folder" : "no folder");
        if (! folderThere)
            ASSERT_TRUE (templates.deleteRecursively());
        dialogs.chosen = chosen;
        dialogs.browsedFolder = juce::File();
        ASSERT_NE (rig->addGain(), nullptr);
        const auto asked = prompts.getAsked().size();
        prompts.replyAlert (2);
        project->showNewProjectDialog();
        EXPECT_EQ (rig->numLoadedPlugins(), 0);
        EXPECT_EQ (dialogs.browsedFolder, juce::File());
        ASSERT_EQ (prompts.getAsked().size(), asked + 1);
        EXPECT_EQ (prompts.getAsked().back().title, "Save Project?");
    }
    project->setTemplateDialogs (nullptr);
}
} // namespace
