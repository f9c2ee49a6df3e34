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
    EXPECT_FALSE (service.askForName ("Rename Snapshot", "Name", name));
    EXPECT_EQ (name, "Verse");

    ASSERT_EQ (prompts.getAsked().size(), 3u);
    EXPECT_EQ (prompts.getAsked()[0].title, "Save?");
    EXPECT_EQ (prompts.getAsked()[0].buttons, juce::StringArray ({ "Yes", "No", "Cancel" }));
    EXPECT_EQ (prompts.getAsked()[2].title, "Rename Snapshot");
    EXPECT_EQ (prompts.getNumPending(), 0);
}
