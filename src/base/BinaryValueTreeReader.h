#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The one way the program reads a value tree stored in JUCE's binary
    value-tree stream (juce::ValueTree::writeToStream): project files,
    templates, backups, plug-in snapshot files, controller files and any
    other binary tree that comes from disk.

    JUCE's own juce::ValueTree::readFromStream trusts its input: at the end
    of a cut-short stream it returns what it read so far as if that were
    all, and it allocates whatever a corrupt count or length asks for (a
    child count reserves storage, a binary value allocates its claimed
    size), which can throw std::bad_alloc or exhaust memory.

    This reader takes the whole stream into memory (bounded by maxBytes)
    and checks every count and length against the bytes that are really
    left before it builds anything, so nothing is allocated beyond what the
    stream's real size allows.  A stream is accepted only when it is one
    complete tree and nothing else: cut short, a length that does not match
    its value, an unknown value type, a tree or property without a name, a
    property given twice, text that is not UTF-8 or bytes after the tree
    are all refused.  It never throws (running out of memory is reported as
    a failure).

    The stream format, as JUCE writes it:
        tree      = type name, property count, properties, child count, trees
        property  = name, value
        name      = UTF-8 bytes ending in a zero byte
        count     = one byte n (bit 7: negative) and n little-endian bytes
        value     = count of the bytes that follow (0: no value), then one
                    type byte: 1 int (4 bytes), 2 true, 3 false, 4 double
                    (8), 5 text (UTF-8 ending in a zero byte), 6 int64 (8),
                    7 array (item count, values), 8 binary (the bytes),
                    9 undefined

    Every failure comes back as a juce::Result whose message says what was
    wrong and where (the byte offset), ready to be shown to the user.
    Thread-safe: nothing is shared between calls. */
class BinaryValueTreeReader
{
public:
    struct Limits
    {
        juce::int64 maxBytes = 512 * 1024 * 1024;     // the whole stream
        int maxDepth = 256;                           // trees inside trees, arrays inside arrays
        int maxNodes = 4'000'000;                     // trees and array items in all
        int maxProperties = 20'000;                   // of one tree
        juce::int64 maxValueBytes = 256 * 1024 * 1024; // one name, text or binary value

        /** A tree finds a property by walking the ones before it, so adding
            n properties to one tree takes n * n / 2 steps (in JUCE's own
            reader too): this bounds the steps of all trees together, and
            with them the reading time.  Ten trees of 20,000 properties
            (2 * 10^9 steps) took 13 s in a debug build, as long as JUCE's
            reader; a project of 500 plug-in states with 1,000 parameters
            each takes 2.5 * 10^8. */
        juce::int64 maxPropertySteps = 1'000'000'000;
    };

    /** Reads the file's tree into tree (invalid on failure).  Only a
        regular file is read (RegularFileReader): a FIFO, socket or device
        is refused without waiting for it. */
    static juce::Result readFile (const juce::File& file, juce::ValueTree& tree, const Limits& limits);

    /** The same for a stream held in memory. */
    static juce::Result readData (const void* data, size_t numBytes, juce::ValueTree& tree, const Limits& limits);

    /** The same with the default limits. */
    static juce::Result readFile (const juce::File& file, juce::ValueTree& tree)
    {
        return readFile (file, tree, Limits());
    }
    static juce::Result readData (const void* data, size_t numBytes, juce::ValueTree& tree)
    {
        return readData (data, numBytes, tree, Limits());
    }

    BinaryValueTreeReader() = delete;
};
