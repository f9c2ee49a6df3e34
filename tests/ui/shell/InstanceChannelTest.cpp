/*
 * Checks the channel through which a later start of the program hands its command line to the one
 * already running, with a folder as the meeting point. A test claims a fresh temporary folder with
 * one InstanceChannel, sends to that folder through the static sendToRunningInstance, and runs the
 * message loop until the callback has collected the lines. The claim has to come before the send,
 * since a send to a folder nobody holds fails.
 */
#include "support/TestHelpers.h"
#include "ui/shell/InstanceChannel.h"
#include <gtest/gtest.h>

namespace
{
// Declared first in each test, so it is destroyed last and the directory goes only after the
// channels that use it.
struct Folder
{
    Folder() { folder.createDirectory(); }
    ~Folder() { folder.deleteRecursively(); }
    juce::File folder = juce::File::createTempFile ("instance");
};
} // namespace

TEST (InstanceChannel, OneHolderPerFolderTakesTheCommandLinesOfLaterStarts)
{
    Folder f;
    juce::StringArray received;
    InstanceChannel running (f.folder, [&] (const juce::String& line) { received.add (line); });
    ASSERT_TRUE (running.claim());

    InstanceChannel second (f.folder, nullptr);
    EXPECT_FALSE (second.claim());

    const juce::String project = "/shows/Opening Night \xc3\xa9.rack2";
    ASSERT_TRUE (InstanceChannel::sendToRunningInstance (f.folder, project, 5000).wasOk());
    ASSERT_TRUE (InstanceChannel::sendToRunningInstance (f.folder, "", 5000).wasOk());
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return received.size() == 2; }));
    EXPECT_EQ (received[0], juce::String::fromUTF8 (project.toRawUTF8()));
    EXPECT_EQ (received[1], "");

    // Over-long input is refused, and the sender is told.
    const auto tooLong = juce::String::repeatedString ("a", InstanceChannel::maxCommandLineBytes + 1);
    EXPECT_TRUE (InstanceChannel::sendToRunningInstance (f.folder, tooLong, 5000).failed());
    // Gives a line delivered in spite of the refusal time to show up in the count.
    TestHelpers::runMessageLoopFor (100);
    EXPECT_EQ (received.size(), 2);
}

TEST (InstanceChannel, NoneRunningIsAFailureAndALeftSocketIsReplaced)
{
    Folder f;
    EXPECT_TRUE (InstanceChannel::sendToRunningInstance (f.folder, "x", 300).failed());

    {
        // The inner scope ends this claim before the stale file is written and the next claim is
        // made.
        InstanceChannel first (f.folder, nullptr);
        ASSERT_TRUE (first.claim());
    }
    // As a killed instance leaves it.
    f.folder.getChildFile ("instance.sock").replaceWithText ("stale");

    juce::StringArray received;
    InstanceChannel next (f.folder, [&] (const juce::String& line) { received.add (line); });
    ASSERT_TRUE (next.claim());
    ASSERT_TRUE (InstanceChannel::sendToRunningInstance (f.folder, "again", 5000).wasOk());
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return received.size() == 1; }));
}

TEST (InstanceChannel, AFolderPathTooLongForASocketAddressStillWorks)
{
    Folder f;
    auto deep = f.folder;
    // A Unix socket address holds about a hundred bytes of path (108 on Linux), so 150 characters
    // of folder cannot fit even before a file name is added.
    while (deep.getFullPathName().length() < 150)
        deep = deep.getChildFile ("a-rather-long-folder-name");
    deep.createDirectory();

    juce::StringArray received;
    InstanceChannel running (deep, [&] (const juce::String& line) { received.add (line); });
    ASSERT_TRUE (running.claim());
    ASSERT_TRUE (InstanceChannel::sendToRunningInstance (deep, "deep", 5000).wasOk());
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return received.size() == 1; }));
}
