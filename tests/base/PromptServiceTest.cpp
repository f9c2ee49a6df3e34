/*
 * Checks that questions put to PromptService are answered from a script while a ScriptedPrompts
 * exists, and as cancelled once it is gone. Its lifetime is the switch: building it installs the
 * service, destroying it removes it. Replies have to be queued before the question, since the
 * calls return their answer directly.
 */
#include "support/ScriptedPrompts.h"
#include <gtest/gtest.h>

TEST (PromptService, ScriptedRepliesAnswerInOrderAndAreRecorded)
{
    ScriptedPrompts prompts;
    prompts.replyAlert (2);
    prompts.replyName ("Verse");
    prompts.replyCancel();

    auto& service = PromptService::get();
    EXPECT_EQ (service.askYesNoCancel (juce::MessageBoxIconType::QuestionIcon, "Save?", "Save the project?"), 2);

    juce::String name ("old");
    EXPECT_TRUE (service.askForName ("New Snapshot", "Name", name));
    EXPECT_EQ (name, "Verse");
    // Takes the queued cancel. The name passed by reference must keep its "Verse", so a caller may
    // go on using it after a cancelled question.
    EXPECT_FALSE (service.askForName ("Rename Snapshot", "Name", name));
    EXPECT_EQ (name, "Verse");

    // The cancelled question is recorded like the answered ones, hence three entries.
    ASSERT_EQ (prompts.getAsked().size(), 3u);
    EXPECT_EQ (prompts.getAsked()[0].title, "Save?");
    EXPECT_EQ (prompts.getAsked()[0].buttons, juce::StringArray ({ "Yes", "No", "Cancel" }));
    EXPECT_EQ (prompts.getAsked()[2].title, "Rename Snapshot");
    EXPECT_EQ (prompts.getNumPending(), 0);
}

// Without an installed service nothing is shown and nothing waits: every
// question is answered as cancelled, and a removed service leaves the same.
TEST (PromptService, WithoutAnInstalledServiceEveryQuestionIsCancelledWithoutAWindow)
{
    {
        ScriptedPrompts prompts; // installed, then removed again
    }
    // Fetched after the scope has ended, so this is what callers get once a service was removed.
    auto& service = PromptService::get();

    EXPECT_EQ (service.askYesNoCancel (juce::MessageBoxIconType::QuestionIcon, "Save?", "Save the project?"), 0);
    EXPECT_FALSE (service.askOkCancel (juce::MessageBoxIconType::WarningIcon, "Delete?", "Delete the chain?"));
    juce::String name ("Verse");
    EXPECT_FALSE (service.askForName ("Rename Snapshot", "Name", name));
    EXPECT_EQ (name, "Verse");
    EXPECT_FALSE (service.chooseFileToOpen ("Open", {}, "*.xml").has_value());
    EXPECT_FALSE (service.chooseFileToSave ("Save", {}, "*.xml").has_value());
    EXPECT_FALSE (service.chooseFolders ("Folders", {}).has_value());

    juce::PopupMenu menu;
    menu.addItem (1, "Only item");
    EXPECT_EQ (service.showMenu (menu), 0);
    juce::Component content;
    EXPECT_EQ (service.showDialog ("Chain Settings", content), 0);
    EXPECT_EQ (service.showCallOut ("Plug-in Chooser", content, {}), 0);
    // The dialog and call-out above must not leave a modal window behind.
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}
