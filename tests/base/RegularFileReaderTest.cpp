// Readers of files that a user or a stored path names: a FIFO, a device or
// a folder is refused with a message, without waiting for another program
// (opening a FIFO the usual way waits for a writer); a regular file is read
// whole or as a stream from the descriptor that was checked.
#include "base/BinaryValueTreeReader.h"
#include "base/RegularFileReader.h"
#include "base/XmlFileReader.h"
#include "support/FifoTrap.h"
#include "support/TemporaryAppDataFolder.h"
#include <gtest/gtest.h>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// One FIFO is given to the different readers, wrapped as functions that return a juce::Result so
// that a single loop can judge them all. Their output objects stay local to the lambdas, as only
// the result matters here.
TEST (RegularFileReader, EveryReaderRefusesAFifoWithoutWaiting)
{
    TemporaryAppDataFolder folder;
    const FifoTrap fifo (folder.getHome().getChildFile ("Chain.xml"));
    ASSERT_TRUE (fifo.isMade());
    const auto& file = fifo.getFile();

    const std::vector<std::pair<const char*, std::function<juce::Result()>>> readers {
        { "RegularFileReader::readAll", [&] {
             juce::MemoryBlock data;
             return RegularFileReader::readAll (file, 1024, data);
         } },
        { "RegularFileReader::openStream", [&] {
             // The reason arrives through the reference while the stream is the return value.
             // Starting from ok() means that a null stream without a reason fails the test, and an
             // opened stream is turned into a failure with its own text, which the message check
             // below catches.
             auto result = juce::Result::ok();
             auto stream = RegularFileReader::openStream (file, result);
             return stream == nullptr ? result : juce::Result::fail ("a stream was opened");
         } },
        { "XmlFileReader::readFile", [&] {
             std::unique_ptr<juce::XmlElement> xml;
             return XmlFileReader::readFile (file, xml);
         } },
        { "XmlFileReader::readValueTree", [&] {
             juce::ValueTree tree;
             return XmlFileReader::readValueTree (file, tree);
         } },
        { "XmlFileReader::checkPropertiesFile", [&] { return XmlFileReader::checkPropertiesFile (file); } },
        { "BinaryValueTreeReader::readFile", [&] {
             juce::ValueTree tree;
             return BinaryValueTreeReader::readFile (file, tree);
         } },
    };

    for (const auto& [name, reader] : readers)
    {
        SCOPED_TRACE (name);
        const auto read = fifo.read (reader);
        // An empty optional means that the reader did not come back. It has to be ruled out before
        // read is dereferenced.
        ASSERT_TRUE (read.has_value()) << "the reader waited on the FIFO";
        EXPECT_TRUE (read->failed());
        // The exact text is compared, so the XML and binary readers have to pass on the reason
        // unchanged.
        EXPECT_EQ (read->getErrorMessage(), "It is not a regular file.");
    }
}

TEST (RegularFileReader, ReadsARegularFileAndSaysWhyItRefusesAnythingElse)
{
    TemporaryAppDataFolder home;
    const auto folder = home.getHome();
    const auto text = folder.getChildFile ("notes.txt");
    ASSERT_TRUE (text.replaceWithText ("0123456789"));
    const auto link = folder.getChildFile ("link.txt");
    // The call goes on the target and takes the place of the link: link.txt points to notes.txt.
    // The true allows an existing link to be replaced.
    ASSERT_TRUE (text.createSymbolicLink (link, true));

    // A socket bound to a path: opening it fails rather than opening
    // something that is not a file.
    const auto socketFile = folder.getChildFile ("control.sock");
    // The destructor closes the descriptor even when an ASSERT leaves the test early. The path
    // made by bind stays until the folder is removed.
    struct UnixSocket
    {
        int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ~UnixSocket() { ::close (fd); }
    } unixSocket;
    // Zeroed first and filled with at most one byte less than sun_path holds, so the path stays
    // terminated. It has to fit in that space, or the socket would be bound to a shortened name.
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy (address.sun_path, socketFile.getFullPathName().toRawUTF8(), sizeof (address.sun_path) - 1);
    ASSERT_EQ (::bind (unixSocket.fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)), 0);

    using Problem = RegularFileReader::Problem;
    using Links = RegularFileReader::Links;
    struct Case
    {
        const char* what;
        juce::File file;
        juce::int64 maxBytes;
        Links links;
        Problem problem;
        juce::String message; // its start
    };
    // The text has 10 bytes, so a limit of 10 accepts it and 9 refuses it: the bound is inclusive.
    // The same link is read or refused depending on the Links value alone. The socket cannot be
    // opened at all, yet has to be reported as not regular and not as missing.
    const Case cases[] = {
        { "regular file", text, 10, Links::follow, Problem::none, {} },
        { "link followed", link, 10, Links::follow, Problem::none, {} },
        { "link refused", link, 10, Links::refuse, Problem::notRegular, "It is not a regular file." },
        { "too large", text, 9, Links::follow, Problem::tooLarge, "It is larger than 9 bytes." },
        { "missing", folder.getChildFile ("gone.txt"), 10, Links::follow, Problem::missing, "The file does not exist." },
        { "folder", folder, 10, Links::follow, Problem::notRegular, "It is not a regular file." },
        { "device", juce::File ("/dev/null"), 10, Links::follow, Problem::notRegular, "It is not a regular file." },
        { "socket", socketFile, 10, Links::follow, Problem::notRegular, "It is not a regular file." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::MemoryBlock data;
        // Starts with a value that no case expects, so a reader that left it unset would be
        // noticed, on success too.
        auto problem = Problem::outOfMemory;
        const auto read = RegularFileReader::readAll (c.file, c.maxBytes, data, &problem, c.links);
        EXPECT_EQ (problem, c.problem);
        if (c.problem == Problem::none)
        {
            EXPECT_TRUE (read.wasOk()) << read.getErrorMessage();
            EXPECT_EQ (data.toString(), "0123456789");
        }
        else
        {
            EXPECT_TRUE (read.getErrorMessage().startsWith (c.message)) << read.getErrorMessage();
            // A refusal must not hand over part of the content, not even when the file was merely
            // too large.
            EXPECT_EQ (data.getSize(), 0u);
        }
    }

    // A stream reads from where it is set, to the end.
    auto opened = juce::Result::ok();
    auto stream = RegularFileReader::openStream (text, opened);
    ASSERT_NE (stream, nullptr) << opened.getErrorMessage();
    EXPECT_EQ (stream->getTotalLength(), 10);
    // From position 4 the remaining six of the ten bytes are read, and only then is the stream
    // exhausted.
    ASSERT_TRUE (stream->setPosition (4));
    EXPECT_EQ (stream->readEntireStreamAsString(), "456789");
    EXPECT_TRUE (stream->isExhausted());

    // The link counts as regular because the file it leads to is; the folder does not.
    EXPECT_TRUE (RegularFileReader::isRegularFile (link));
    EXPECT_FALSE (RegularFileReader::isRegularFile (folder));
}
