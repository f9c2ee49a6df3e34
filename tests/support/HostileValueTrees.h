#pragma once

#include <juce_core/juce_core.h>
#include <vector>

/** Binary value-tree streams that crash, hang or fool JUCE's own
    juce::ValueTree::readFromStream, for every binary reader's tests.  Each
    starts with a root of the type the reader looks for, so that it reaches
    past a reader's first check. */
namespace HostileValueTrees
{
/** Writes streams the way JUCE's writer lays them out, with any count or
    length the test wants. */
struct StreamWriter
{
    juce::MemoryBlock data;

    StreamWriter& name (const juce::String& text)
    {
        juce::MemoryOutputStream (data, true).writeString (text);
        return *this;
    }
    StreamWriter& count (int value)
    {
        juce::MemoryOutputStream (data, true).writeCompressedInt (value);
        return *this;
    }
    StreamWriter& byte (int value)
    {
        juce::MemoryOutputStream (data, true).writeByte ((char) value);
        return *this;
    }
    StreamWriter& bytes (const void* source, size_t size)
    {
        data.append (source, size);
        return *this;
    }
    /** A whole tree with no properties and no children. */
    StreamWriter& emptyTree (const juce::String& type) { return name (type).count (0).count (0); }

    juce::MemoryBlock block() const { return data; }
};

/** JUCE reserves storage for the claimed child count first: 2^31 - 1
    children made it allocate 16 GB. */
inline juce::MemoryBlock hugeChildCount (const juce::String& root)
{
    return StreamWriter().name (root).count (0).count (0x7fffffff).block();
}

/** JUCE allocates a binary value's claimed length before reading it. */
inline juce::MemoryBlock hugeBinaryValue (const juce::String& root)
{
    return StreamWriter().name (root).count (1).name ("chunkData").count (0x7fffffff).byte (8).count (0).block();
}

/** JUCE adds one value per claimed array item, past the end of the stream:
    two thousand million empty values. */
inline juce::MemoryBlock hugeArray (const juce::String& root)
{
    return StreamWriter().name (root).count (1).name ("list").count (6).byte (7).count (0x7fffffff).block();
}

/** JUCE reads children recursively: 100,000 levels overflow its stack. */
inline juce::MemoryBlock deep (const juce::String& root, int levels = 100000)
{
    juce::MemoryOutputStream out;
    out.writeString (root);
    out.writeCompressedInt (0);
    out.writeCompressedInt (1);
    for (int i = 0; i < levels; ++i)
    {
        out.writeString ("a");
        out.writeCompressedInt (0);
        out.writeCompressedInt (1);
    }
    out.writeString ("a");
    out.writeCompressedInt (0);
    out.writeCompressedInt (0);
    return out.getMemoryBlock();
}

/** JUCE returns what it read of a cut-short stream as if it were whole:
    here the root with two of its three children. */
inline juce::MemoryBlock cutShort (const juce::String& root)
{
    return StreamWriter().name (root).count (0).count (3).emptyTree ("Child").name ("Child").block();
}

struct Case
{
    const char* label;
    juce::MemoryBlock bytes;
};

inline std::vector<Case> all (const juce::String& root)
{
    return {
        { "child count of 2^31 - 1", hugeChildCount (root) },
        { "binary value of 2 GB", hugeBinaryValue (root) },
        { "array of 2^31 - 1 items", hugeArray (root) },
        { "100,000 levels deep", deep (root) },
        { "cut short after a child", cutShort (root) },
    };
}
} // namespace HostileValueTrees
