#pragma once

#include <juce_core/juce_core.h>
#include <memory>

/** The one way the program opens a file that a user or a stored path names,
    so that nothing it reads can keep it waiting: a FIFO opened the usual
    way waits for a writer, and a device or a FIFO read to its end may never
    end.

    The path is opened without blocking, the opened file is looked at
    (fstat) and refused unless it is a regular file (after symbolic links),
    and everything is then read from that same descriptor: a path swapped
    for something else between a check and the open cannot slip through.

    Every failure comes back as a juce::Result whose message says why, in
    the words the program's readers use ("It is not a regular file.").
    Thread-safe: nothing is shared between calls. */
class RegularFileReader
{
public:
    /** Why a file could not be read. */
    enum class Problem
    {
        none,
        missing,    // nothing by that name
        notRegular, // a FIFO, socket, device or folder
        cannotOpen, // no permission, or another error of the system
        tooLarge,
        outOfMemory
    };

    /** Whether a symbolic link is followed to the file it names, or refused
        as not a regular file. */
    enum class Links
    {
        follow,
        refuse
    };

    /** Reads the whole file into data (empty on failure), refusing a file
        of more than maxBytes (checked again on what is read: the file may
        grow).  problem, when given, tells the kind of failure. */
    static juce::Result readAll (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& data,
                                 Problem* problem = nullptr, Links links = Links::follow);

    /** A stream over the file from its start, or null with the reason in
        result.  The stream reads from the descriptor that was checked. */
    static std::unique_ptr<juce::InputStream> openStream (const juce::File& file, juce::Result& result,
                                                          Problem* problem = nullptr);

    /** Whether the path names a regular file (after symbolic links) now:
        for choosing among the entries of a folder.  A file chosen that way
        is still read through readAll or openStream. */
    static bool isRegularFile (const juce::File& file);

    RegularFileReader() = delete;
};
