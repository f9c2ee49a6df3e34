/*
 * Plays four scripted replies from a temporary XML file through five prompt calls, checking that
 * each call takes the next reply whatever its kind and that the fifth, finding none, returns 0. It
 * then reads the ".asked" file beside the replies, which gains a line per call, answered or not.
 */
#include "look/ReplyFilePrompts.h"
#include <gtest/gtest.h>

TEST (ReplyFilePrompts, AnswersInOrderFromTheFileAndLogsWhatWasAsked)
{
    juce::TemporaryFile temp (".xml");
    const auto file = temp.getFile();
    file.replaceWithText ("<PromptReplies>"
                          "<Reply result=\"1\" folders=\"/a/one;/b/two\"/>"
                          "<Reply cancel=\"1\"/>"
                          "<Reply result=\"2\"/>"
                          "<Reply text=\"Typed\"/>"
                          "</PromptReplies>");
    ReplyFilePrompts prompts (file);

    juce::Component content;
    juce::FileSearchPathListComponent list;
    // The log must show this path although the reply replaces it in the list, so what is logged is
    // the state before the answer.
    list.setPath (juce::FileSearchPath ("/shown/first"));
    content.addAndMakeVisible (list);

    EXPECT_EQ (prompts.showDialog ("Select folders to scan...", content), 1);
    EXPECT_EQ (list.getPath().toString(), "/a/one;/b/two");
    EXPECT_EQ (prompts.showAlert ({ {}, "Sure?", "Really?", {} }), 0); // cancelled
    EXPECT_EQ (prompts.showAlert ({ {}, "Which?", "", {} }), 2);
    juce::String name ("old");
    EXPECT_TRUE (prompts.askForName ("Rename", "Name:", name));
    EXPECT_EQ (name, "Typed");
    EXPECT_EQ (prompts.showMenu ({}), 0); // no reply left: cancelled, never waits

    juce::StringArray asked;
    juce::File (file.getFullPathName() + ".asked").readLines (asked);
    asked.removeEmptyStrings();
    ASSERT_EQ (asked.size(), 5);
    EXPECT_EQ (asked[0], "dialog\tSelect folders to scan...\t/shown/first");
    EXPECT_TRUE (asked[1].startsWith ("alert\tSure?"));
    EXPECT_TRUE (asked[4].startsWith ("menu"));
    // The temporary file object deletes only its own file, not this sibling.
    juce::File (file.getFullPathName() + ".asked").deleteFile();
}
