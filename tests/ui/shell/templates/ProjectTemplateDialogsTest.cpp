// The template dialogs through the project: "New Template" saves the rig
// with a description, "New Project" lists the templates folder (scanned on
// its own thread) with the descriptions and starts a project from the
// chosen entry.
#include "ui/shell/templates/ProjectTemplateDialogs.h"
#include "engine/AudioCore.h"
#include "engine/ids/ProjectIds.h"
#include "engine/player/GraphProcessor.h"
#include "library/project/VrProject.h"
#include "support/TestHelpers.h"
#include "ui/shell/templates/NewTemplateComponent.h"
#include "ui/shell/ShellModelRig.h"
#include "ui/shell/templates/TemplateBrowser.h"
#include <gtest/gtest.h>

namespace
{
class ProjectTemplateDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override { project.setTemplateDialogs (&dialogs); }
    void TearDown() override { project.setTemplateDialogs (nullptr); }

    /** Scripts "New Template": the name and description typed, then the button. */
    void replyNewTemplate (const juce::String& name, const juce::String& description, int result)
    {
        rig.prompts.replyDialog ([=] (juce::Component& content) {
            auto* dialog = dynamic_cast<NewTemplateComponent*> (&content);
            if (dialog == nullptr)
                return ADD_FAILURE() << "not the template name dialog", 0;
            dialog->getNameEditor().setText (name);
            dialog->getDescriptionEditor().setText (description);
            return result;
        });
    }

    /** Scripts "New Project": waits for the scan, records the rows (name and
        description), selects the row of that name (none: no selection). */
    void replyBrowser (const juce::String& rowToChoose, int result)
    {
        rig.prompts.replyDialog ([=] (juce::Component& content) {
            auto* browser = dynamic_cast<TemplateBrowser*> (&content);
            if (browser == nullptr)
                return ADD_FAILURE() << "not the template browser", 0;
            EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return browser->getTemplates().isValid(); }));
            rows.clear();
            for (int i = 0; i < browser->getNumRows(); ++i)
            {
                const auto row = browser->getTemplates().getChild (i);
                rows.add (row["Name"].toString() + "|" + row[ProjectIds::description].toString());
                if (row["Name"].toString() == rowToChoose)
                    browser->getListBox().selectRow (i);
            }
            return result;
        });
    }

    GraphProcessor& player() { return rig.dataModule->getAudioCore()->getGraphProcessor(); }

    ShellModelRig rig;
    VrProject& project = rig.dataModule->getProject();
    ProjectTemplateDialogs dialogs;
    juce::StringArray rows;
};

TEST_F (ProjectTemplateDialogsTest, ATemplateSavedWithADescriptionIsListedWithItAndStartsANewProject)
{
    player().setTempo (133.0);
    project.setDescription ("The open project's own words");

    replyNewTemplate ("Live Rig", "Two keyboards\nand a click", 1);
    project.saveAsTemplate();
    const auto file = VrProject::getTemplatesFolder().getChildFile ("Live Rig.RACK2");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (project.getDescription(), "The open project's own words") << "the project keeps its description";

    // Another rig, then "New Project" from the template.
    player().setTempo (90.0);
    project.setChanged (false);
    replyBrowser ("Live Rig", 1);
    project.showNewProjectDialog();

    EXPECT_EQ (rows.joinIntoString (";").toStdString(), "Empty Project|;Live Rig|Two keyboards\nand a click");
    EXPECT_DOUBLE_EQ (player().getTempo(), 133.0) << "the template's rig was loaded";
    EXPECT_EQ (project.getDescription(), "Two keyboards\nand a click");
    EXPECT_EQ (rig.prompts.getNumPending(), 0);
}

TEST_F (ProjectTemplateDialogsTest, CancelSavesNothingAndAnEmptyNameSavesNewTemplate)
{
    replyNewTemplate ("Unwanted", "", 0);
    project.saveAsTemplate();
    EXPECT_FALSE (VrProject::getTemplatesFolder().getChildFile ("Unwanted.RACK2").exists());

    replyNewTemplate ("", "No name given", 1);
    project.saveAsTemplate();
    EXPECT_TRUE (VrProject::getTemplatesFolder().getChildFile ("New Template.RACK2").existsAsFile());
}

TEST_F (ProjectTemplateDialogsTest, TheBrowserListsOtherFilesByNameSkipsHiddenOnesAndEmptyProjectStartsEmpty)
{
    const auto folder = VrProject::getTemplatesFolder();
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("Notes.RACK2").replaceWithText ("not a project"));
    ASSERT_TRUE (folder.getChildFile (".Hidden.RACK2").replaceWithText ("hidden"));

    // Cancel leaves the open project as it is.
    player().setTempo (101.0);
    project.setChanged (false);
    replyBrowser ({}, 0);
    project.showNewProjectDialog();
    EXPECT_EQ (rows.joinIntoString (";").toStdString(), "Empty Project|;Notes|");
    EXPECT_DOUBLE_EQ (player().getTempo(), 101.0);

    // "Empty Project", and confirming with no row selected: an empty project.
    for (const juce::String choice : { "Empty Project", "" })
    {
        SCOPED_TRACE (choice);
        player().setTempo (101.0);
        project.setChanged (false);
        replyBrowser (choice, 1);
        project.showNewProjectDialog();
        EXPECT_DOUBLE_EQ (player().getTempo(), 120.0) << "the transport was reset";
        EXPECT_EQ (project.getCurrentFile(), juce::File());
    }
}
} // namespace
