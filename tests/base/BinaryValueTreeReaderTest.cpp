// The bounded reader of binary value-tree streams: whatever JUCE writes
// comes back whole, and streams that crash, hang or fool JUCE's own reader,
// cut-short and mutated streams and every bound are refused with a reason.
#include "base/BinaryValueTreeReader.h"
#include "support/Deadline.h"
#include "support/HostileValueTrees.h"
#include <gtest/gtest.h>
#include <limits>

namespace
{
using HostileValueTrees::StreamWriter;

juce::MemoryBlock streamOf (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

// The byte count in the deadline's text tells which stream was being read.
juce::Result read (const juce::MemoryBlock& bytes, juce::ValueTree& tree,
                   const BinaryValueTreeReader::Limits& limits = BinaryValueTreeReader::Limits())
{
    Deadline deadline (10000, "reading a stream of " + juce::String ((juce::int64) bytes.getSize()) + " bytes");
    return BinaryValueTreeReader::readData (bytes.getData(), bytes.getSize(), tree, limits);
}

/** A tree with every kind of value the program stores. */
juce::ValueTree everyKindOfValue()
{
    juce::ValueTree root ("VelarionProjectFile");
    root.setProperty ("int", -7, nullptr);
    // The cast comes before the shift because 1 << 40 does not fit a 32-bit int.
    root.setProperty ("int64", (juce::int64) 1 << 40, nullptr);
    root.setProperty ("double", 0.125, nullptr);
    root.setProperty ("true", true, nullptr);
    root.setProperty ("false", false, nullptr);
    // The literal is split before the "e", which would otherwise be taken as another digit of the
    // hex escape \x9f.
    root.setProperty ("text", juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f" "e")), nullptr);
    root.setProperty ("emptyText", juce::String(), nullptr);
    // The length is given explicitly because the data starts with a zero byte, which would end it
    // as a C string.
    root.setProperty ("binary", juce::MemoryBlock ("\x00\x01\x02\xff", 4), nullptr);
    root.setProperty ("emptyBinary", juce::MemoryBlock(), nullptr);
    root.setProperty ("array", juce::Array<juce::var> { 1, "two", juce::Array<juce::var> { 3.0, false } }, nullptr);
    root.setProperty ("none", juce::var(), nullptr);

    juce::ValueTree child ("Plugin");
    child.setProperty ("pluginUid", (juce::int64) 42, nullptr);
    juce::ValueTree grandChild ("PluginSnapshot");
    // The second argument clears the block, so the contents are the same on every run.
    grandChild.setProperty ("chunkData", juce::MemoryBlock (1000, true), nullptr);
    child.appendChild (grandChild, nullptr);
    root.appendChild (child, nullptr);
    root.appendChild (juce::ValueTree ("Empty"), nullptr);
    return root;
}
} // namespace

TEST (BinaryValueTreeReader, WhatJuceWritesComesBackWholeWithItsTypes)
{
    const auto original = everyKindOfValue();
    juce::ValueTree tree;
    ASSERT_TRUE (read (streamOf (original), tree).wasOk());

    // Equal to what JUCE's own reader makes of a sound stream.
    const auto bytes = streamOf (original);
    EXPECT_TRUE (tree.isEquivalentTo (juce::ValueTree::readFromData (bytes.getData(), bytes.getSize())));
    EXPECT_TRUE (tree.isEquivalentTo (original));

    // juce::var treats an int and an int64 of the same number as equal, so the equivalence checks
    // above would miss a changed type. These checks pin the types themselves.
    EXPECT_TRUE (tree["int"].isInt());
    EXPECT_TRUE (tree["int64"].isInt64());
    EXPECT_TRUE (tree["double"].isDouble());
    EXPECT_TRUE (tree["true"].isBool());
    EXPECT_TRUE (tree["binary"].isBinaryData());
    EXPECT_TRUE (tree["emptyBinary"].isBinaryData());
    EXPECT_TRUE (tree["array"].isArray());
    EXPECT_EQ (tree.getChild (0).getChild (0)["chunkData"].getBinaryData()->getSize(), 1000u);
}

TEST (BinaryValueTreeReader, RefusesWhatCrashedHungOrFooledJuceWithAReason)
{
    for (const auto& [label, bytes] : HostileValueTrees::all ("VelarionProjectFile"))
    {
        SCOPED_TRACE (label);
        // The tree starts out valid, so finding it invalid afterwards shows that a refused read
        // clears what the caller passed in, not merely that nothing was stored.
        juce::ValueTree tree ("Before");
        const auto result = read (bytes, tree);
        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().startsWith ("At byte ")) << result.getErrorMessage();
        EXPECT_FALSE (tree.isValid());
    }
}

TEST (BinaryValueTreeReader, EveryCutShortStreamIsRefused)
{
    const auto whole = streamOf (everyKindOfValue());
    // The loop runs from the empty stream to one byte short of the whole. Even that last cut must
    // fail: the final byte is the child count of the "Empty" tree, and a missing count may not be
    // taken for zero.
    for (size_t length = 0; length < whole.getSize(); ++length)
    {
        juce::ValueTree tree;
        const auto result = BinaryValueTreeReader::readData (whole.getData(), length, tree);
        EXPECT_TRUE (result.failed()) << "cut at " << length;
        EXPECT_FALSE (tree.isValid()) << "cut at " << length;
    }
}

TEST (BinaryValueTreeReader, MalformedStreamsAreRefusedWithTheirReason)
{
    // Leaves the stream just after the name of the single property, so a case goes on with the
    // value: its length, its type byte and its payload. A closing count (0) is then the root's
    // number of children.
    auto root = [] { return StreamWriter().name ("Root").count (1).name ("p"); };
    const auto intBytes = "\x01\x00\x00\x00";

    struct Case
    {
        const char* label;
        juce::MemoryBlock bytes;
        const char* reason;
    };
    // A value's length counts its type byte too. The int of three bytes therefore gives 4, one for
    // the type and three for the payload, where an int needs four. The short array gives 2, which
    // covers its type byte and item count but none of the item that follows. In the null child
    // case a sound sibling comes after the nameless tree, so the counts and lengths all add up and
    // the empty name alone is at fault.
    const Case cases[] {
        { "empty", {}, "empty" },
        { "count of five bytes", StreamWriter().name ("Root").byte (5).bytes ("\1\0\0\0\0", 5).block(), "malformed" },
        { "negative property count", StreamWriter().name ("Root").count (-1).block(), "negative" },
        { "negative child count", StreamWriter().name ("Root").count (0).count (-2).block(), "negative" },
        { "negative value length", root().count (-5).byte (1).block(), "claims" },
        { "no type name", StreamWriter().name ("").count (0).count (0).block(), "empty" },
        { "child without type name (a null child)",
          StreamWriter().name ("Root").count (0).count (2).name ("").count (0).count (0).emptyTree ("Bbbbb").block(),
          "empty" },
        { "property without name", StreamWriter().name ("Root").count (1).name ("").count (0).count (0).block(),
          "empty" },
        { "property given twice",
          StreamWriter().name ("Root").count (2).name ("p").count (0).name ("p").count (0).count (0).block(),
          "twice" },
        { "unknown value type", root().count (1).byte (42).count (0).block(), "unknown type 42" },
        { "int of three bytes", root().count (4).byte (1).bytes (intBytes, 3).count (0).block(), "does not match" },
        { "true with a payload", root().count (2).byte (2).byte (0).count (0).block(), "does not match" },
        { "text without its zero byte", root().count (3).byte (5).bytes ("ab", 2).count (0).block(), "does not end" },
        { "text that is not UTF-8", root().count (3).byte (5).bytes ("\xff\0", 2).count (0).block(), "UTF-8" },
        { "name that is not UTF-8", StreamWriter().name ("Root").count (1).bytes ("\xc3\0", 2).count (0).count (0).block(),
          "UTF-8" },
        { "array shorter than its items",
          root().count (2).byte (7).count (1).count (5).byte (1).bytes (intBytes, 4).count (0).block(),
          "does not match its items" },
        { "bytes after the tree", StreamWriter().emptyTree ("Root").byte (0).block(), "1 bytes after" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        juce::ValueTree tree;
        const auto result = read (c.bytes, tree);
        EXPECT_TRUE (result.failed());
        // Matching a fragment leaves the rest of the message, such as the byte position, free to
        // vary.
        EXPECT_TRUE (result.getErrorMessage().contains (c.reason)) << result.getErrorMessage();
        EXPECT_FALSE (tree.isValid());
    }
}

TEST (BinaryValueTreeReader, BoundsAreKept)
{
    BinaryValueTreeReader::Limits limits;
    limits.maxDepth = 8;
    // Property values count as well as trees. The largest of the other cases, three trees of ten
    // properties, comes to 33, so it meets its own bound before this one.
    limits.maxNodes = 50;
    limits.maxProperties = 10;
    // The bound is on the content, not on the bytes in the stream: a text of 100 characters takes
    // 102 there, with its type byte and closing zero, and must still pass.
    limits.maxValueBytes = 100;
    // 55 is the sum 1 + 2 + ... + 10, so two full trees use up the 110 and a third goes over. A
    // single tree of eleven properties would come to 66, which leaves that case to maxProperties.
    limits.maxPropertySteps = 2 * 55; // two trees of ten properties

    auto nested = [] (int levels) // trees, the root counted
    {
        // A ValueTree is a handle to shared data, so inner starts as the root itself and each
        // append through it makes the root's tree deeper.
        juce::ValueTree root ("a"), inner = root;
        for (int i = 1; i < levels; ++i)
        {
            juce::ValueTree child ("a");
            inner.appendChild (child, nullptr);
            inner = child;
        }
        return streamOf (root);
    };
    auto withProperties = [] (int trees, int properties)
    {
        juce::ValueTree root ("Root");
        for (int t = 0; t < trees; ++t)
        {
            // The first round fills the root through a second handle to it; later rounds fill new
            // children, which are then appended. With 3 trees the root therefore has two children.
            auto tree = t == 0 ? root : juce::ValueTree ("Child");
            for (int i = 0; i < properties; ++i)
                tree.setProperty ("p" + juce::String (i), i, nullptr);
            if (t > 0)
                root.appendChild (tree, nullptr);
        }
        return streamOf (root);
    };
    auto nodes = [] (int children) // the root and its children
    {
        // The root counts too: nodes (49) makes exactly the 50 allowed and nodes (50) makes 51.
        juce::ValueTree root ("Root");
        for (int i = 0; i < children; ++i)
            root.appendChild (juce::ValueTree ("c"), nullptr);
        return streamOf (root);
    };
    auto text = [] (int length)
    {
        juce::ValueTree root ("Root");
        root.setProperty ("t", juce::String::repeatedString ("x", length), nullptr);
        return streamOf (root);
    };
    auto binary = [] (int length)
    {
        juce::ValueTree root ("Root");
        root.setProperty ("b", juce::MemoryBlock ((size_t) length, true), nullptr);
        return streamOf (root);
    };
    auto typeName = [] (int length) { return streamOf (juce::ValueTree (juce::String::repeatedString ("T", length))); };
    auto arrayDepth = [] (int levels) // arrays inside arrays, the root tree counted
    {
        // The innermost value is a plain int and each round wraps it in one more array. For 8
        // levels that is seven arrays plus the root tree.
        juce::var value = 1;
        for (int i = 1; i < levels; ++i)
            value = juce::Array<juce::var> { value };
        juce::ValueTree root ("Root");
        root.setProperty ("a", value, nullptr);
        return streamOf (root);
    };
    struct Case
    {
        const char* label;
        // The first stream sits exactly on the bound and the second is one step past it, so a
        // comparison that is off by one fails on one side or the other. For the properties of all
        // trees the step is a whole tree.
        juce::MemoryBlock within, beyond;
        const char* reason;
    };
    const Case cases[] {
        { "depth", nested (8), nested (9), "nested deeper" },
        { "array depth", arrayDepth (8), arrayDepth (9), "nested deeper" },
        { "properties of one tree", withProperties (1, 10), withProperties (1, 11), "more than 10 properties" },
        { "properties of all trees", withProperties (2, 10), withProperties (3, 10), "reasonable time" },
        { "trees and values", nodes (49), nodes (50), "more than 50" },
        { "text length", text (100), text (101), "longer than 100" },
        { "binary length", binary (100), binary (101), "longer than 100" },
        { "type name length", typeName (100), typeName (101), "longer than 100" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        juce::ValueTree tree;
        // Reading this one first shows that the limits accept the shape as such, so the refusal
        // below comes from the extra step.
        const auto within = read (c.within, tree, limits);
        EXPECT_TRUE (within.wasOk()) << within.getErrorMessage();
        const auto beyond = read (c.beyond, tree, limits);
        EXPECT_TRUE (beyond.failed());
        EXPECT_TRUE (beyond.getErrorMessage().contains (c.reason)) << beyond.getErrorMessage();
    }
}

TEST (BinaryValueTreeReader, MutatedStreamsNeverCrashOrReadInPart)
{
    const auto whole = streamOf (everyKindOfValue());
    // The fixed seed gives the same mutations on every run, so the number in a failure message can
    // be reproduced.
    juce::Random random (19);
    // One deadline spans all 3000 reads, which call the reader directly and not through the helper
    // with its own deadline.
    Deadline deadline (60000, "reading mutated streams");

    for (int i = 0; i < 3000; ++i)
    {
        // Each round changes a fresh copy, so damage does not build up from one mutation to the
        // next.
        auto bytes = whole;
        auto* data = static_cast<juce::uint8*> (bytes.getData());
        // Gives 1 to 4 changes; two of them may hit the same byte.
        const int changes = 1 + random.nextInt (4);
        for (int c = 0; c < changes; ++c)
        {
            const auto at = (size_t) random.nextInt ((int) bytes.getSize());
            switch (random.nextInt (3))
            {
                case 0: data[at] = (juce::uint8) random.nextInt (256); break;
                case 1: data[at] ^= (juce::uint8) (1 << random.nextInt (8)); break;
                // As the first byte of a compressed int, 0x84 announces a negative number of four
                // bytes, and 0x7f claims 127 bytes, far more than an int can have.
                default: data[at] = random.nextBool() ? 0x7f : 0x84; break; // large or negative lengths
            }
        }

        juce::ValueTree tree;
        const auto result = BinaryValueTreeReader::readData (bytes.getData(), bytes.getSize(), tree);
        // A change inside a value's own bytes can leave a sound stream; a
        // refused one leaves no tree behind.
        EXPECT_EQ (result.wasOk(), tree.isValid()) << "mutation " << i << ": " << result.getErrorMessage();
    }
}

TEST (BinaryValueTreeReader, FilesAreReadWholeAndMissingOnesRefused)
{
    // TemporaryFile picks a name without creating the file, so the first read below meets a
    // missing one. Its destructor deletes whatever was written there.
    juce::TemporaryFile temp (".rack2");
    const auto& file = temp.getFile();

    juce::ValueTree tree;
    EXPECT_TRUE (BinaryValueTreeReader::readFile (file, tree).failed());

    const auto original = everyKindOfValue();
    ASSERT_TRUE (file.replaceWithData (streamOf (original).getData(), streamOf (original).getSize()));
    ASSERT_TRUE (BinaryValueTreeReader::readFile (file, tree).wasOk());
    EXPECT_TRUE (tree.isEquivalentTo (original));

    // The size bound, on the file and on data in memory.
    BinaryValueTreeReader::Limits small;
    // A file of exactly maxBytes is accepted; lowering the bound by one byte refuses the same
    // file.
    small.maxBytes = (juce::int64) file.getSize();
    EXPECT_TRUE (BinaryValueTreeReader::readFile (file, tree, small).wasOk());
    small.maxBytes -= 1;
    const auto tooLarge = BinaryValueTreeReader::readFile (file, tree, small);
    EXPECT_TRUE (tooLarge.failed());
    EXPECT_TRUE (tooLarge.getErrorMessage().contains ("larger than"));
    // The read before this one left a valid tree here, so the refusal must have cleared it.
    EXPECT_FALSE (tree.isValid());
    // The stream in memory has the same bytes as the file, so it too is one byte over the bound.
    EXPECT_TRUE (read (streamOf (original), tree, small).failed());
}

