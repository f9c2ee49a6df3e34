/*
 * Turns the bytes of a binary value tree into a juce::ValueTree, treating every count and length
 * in them as possibly wrong. A file is loaded into memory, then one parser walks the bytes once
 * from front to back, with a tree reading its type name, its properties and then its children by
 * recursion. All steps share one read position, one node counter and one problem text. The first
 * problem stops the walk, and the caller then gets an empty tree and the reason, never a partly
 * filled one.
 */
#include "base/BinaryValueTreeReader.h"
#include "base/RegularFileReader.h"
#include <cstring>
#include <unordered_set>

namespace
{
// The type bytes of the values in the stream.
enum Marker : juce::uint8
{
    intMarker = 1,
    trueMarker = 2,
    falseMarker = 3,
    doubleMarker = 4,
    textMarker = 5,
    int64Marker = 6,
    arrayMarker = 7,
    binaryMarker = 8,
    undefinedMarker = 9
};

/** Reads one stream, checking each count and length against the bytes left
    before anything is allocated for it.  A failure is kept with the offset
    where it was found; after it every read returns at once. */
class StreamParser
{
public:
    StreamParser (const juce::uint8* d, size_t n, const BinaryValueTreeReader::Limits& l)
        : data (d), size (n), limits (l)
    {
    }

    juce::Result parse (juce::ValueTree& tree)
    {
        if (size == 0)
            return juce::Result::fail ("It is empty.");

        // The returned tree alone does not tell success from failure; only the problem text does.
        // The root is at depth 1, and it must use up the bytes exactly.
        tree = readTree (1);
        if (problem.isEmpty() && position != size)
            fail ("There are " + juce::String ((juce::int64) (size - position)) + " bytes after the tree.");

        if (problem.isNotEmpty())
        {
            // Needed for bytes left over after the root: by then a complete tree has been read and
            // would otherwise reach the caller.
            tree = {};
            return juce::Result::fail (problem);
        }
        return juce::Result::ok();
    }

private:
    size_t remaining() const noexcept { return size - position; }

    void fail (const juce::String& reason)
    {
        // Keeps the first reason only. The offset is the read position at that moment, so a check
        // made before the position moves names the start of the faulty item.
        if (problem.isEmpty())
            problem = "At byte " + juce::String ((juce::int64) position) + ": " + reason;
    }

    bool failed() const noexcept { return problem.isNotEmpty(); }

    bool countNode()
    {
        // Trees and array items share this one budget for the whole stream; property values that
        // are not array items are not counted.
        if (++numNodes > limits.maxNodes)
        {
            fail ("It holds more than " + juce::String (limits.maxNodes) + " trees and values.");
            return false;
        }
        return true;
    }

    bool checkDepth (int depth)
    {
        // Trees and arrays are read by recursion, so this limit also bounds how much call stack a
        // stream can use.
        if (depth > limits.maxDepth)
        {
            fail ("Its trees are nested deeper than " + juce::String (limits.maxDepth) + " levels.");
            return false;
        }
        return true;
    }

    /** A count as OutputStream::writeCompressedInt writes it. */
    bool readCount (juce::int64& result)
    {
        if (remaining() < 1)
        {
            fail ("The stream ends where a count belongs.");
            return false;
        }

        // The low seven bits of the first byte say how many bytes follow, least significant first,
        // and the top bit is the sign. The bytes 02 2C 01 mean two bytes, 0x012C, so 300; 82 2C 01
        // gives -300. A single 00 is zero.
        const auto sizeByte = data[position];
        const int numBytes = sizeByte & 0x7f;
        if (numBytes > 4)
        {
            fail ("A count is malformed.");
            return false;
        }
        if (remaining() < (size_t) numBytes + 1)
        {
            fail ("The stream ends inside a count.");
            return false;
        }

        // Runs from the last byte down to build the value from its most significant end: for 2C 01
        // it holds 0x01, then 0x012C. Four bytes fill the 32 bits, and the sign is applied in 64
        // bits so that no value overflows.
        juce::uint32 value = 0;
        for (int i = numBytes; i > 0; --i)
            value = (value << 8) | data[position + (size_t) i];
        position += (size_t) numBytes + 1;

        result = (sizeByte & 0x80) != 0 ? -(juce::int64) value : (juce::int64) value;
        return true;
    }

    /** A count of things that follow, each taking at least minBytes. */
    bool readItemCount (juce::int64& count, const char* what, size_t minBytes, juce::int64 maximum)
    {
        if (! readCount (count))
            return false;

        if (count < 0)
        {
            fail (juce::String ("A ") + what + " count is negative.");
            return false;
        }
        if (count > maximum)
        {
            fail (juce::String ("A tree has more than ") + juce::String (maximum) + " " + what + ".");
            return false;
        }
        // Dividing the bytes left avoids a product that could overflow. With 10 bytes left and at
        // least 3 per item, 10 / 3 allows 3 items, so a count of 4 is refused before any item is
        // read. minBytes must not be zero.
        if ((juce::uint64) count > remaining() / minBytes)
        {
            fail ("A count of " + juce::String (count) + " " + what + " is more than the stream holds.");
            return false;
        }
        return true;
    }

    /** Text of length bytes at the current position, checked as UTF-8. */
    bool takeText (size_t length, juce::String& text)
    {
        // Does not move the read position: the callers do that, since they also have to pass the
        // zero byte. They have checked that length bytes are there and within maxValueBytes.
        const auto* start = reinterpret_cast<const char*> (data + position);
        if (! juce::CharPointer_UTF8::isValidString (start, (int) length))
        {
            fail ("A text is not valid UTF-8.");
            return false;
        }
        text = juce::String::fromUTF8 (start, (int) length);
        return true;
    }

    /** A name: UTF-8 bytes ending in a zero byte. */
    bool readName (juce::String& name, const char* what)
    {
        const auto* start = data + position;
        // The extra byte leaves room for the zero, so a name of exactly maxValueBytes bytes is
        // accepted. If no zero is found, a search shorter than the bytes left means the name is
        // too long; otherwise the stream ended first.
        const auto searched = (size_t) juce::jmin ((juce::int64) remaining(), limits.maxValueBytes + 1);
        const auto* end = static_cast<const juce::uint8*> (std::memchr (start, 0, searched));
        if (end == nullptr)
        {
            fail (searched < remaining() ? juce::String ("A ") + what + " is longer than "
                                               + juce::String (limits.maxValueBytes) + " bytes."
                                         : juce::String ("The stream ends inside a ") + what + ".");
            return false;
        }

        const auto length = (size_t) (end - start);
        // juce::Identifier expects a name that is not empty.
        if (length == 0)
        {
            fail (juce::String ("A ") + what + " is empty.");
            return false;
        }

        if (! takeText (length, name))
            return false;
        position += length + 1;
        return true;
    }

    juce::ValueTree readTree (int depth)
    {
        if (! checkDepth (depth) || ! countNode())
            return {};

        juce::String type;
        if (! readName (type, "tree's type name"))
            return {};

        juce::ValueTree tree { juce::Identifier (type) };

        // A property takes at least three bytes: a name of one character,
        // its zero byte and an empty value.
        juce::int64 numProperties = 0;
        if (! readItemCount (numProperties, "properties", 3, limits.maxProperties))
            return {};

        // Setting a property searches the names already in the tree, so n properties cost about n
        // * (n + 1) / 2 comparisons: 100 properties add 5050 steps. The sum runs over all trees,
        // so many fairly large trees are stopped as well as one huge one.
        propertySteps += numProperties * (numProperties + 1) / 2;
        if (propertySteps > limits.maxPropertySteps)
        {
            fail ("Its trees hold too many properties to be read in reasonable time.");
            return {};
        }

        // One set serves every tree. That works because a tree finishes its properties before its
        // first child is read and clears the set again.
        seen.clear();
        for (juce::int64 i = 0; i < numProperties; ++i)
        {
            juce::String name;
            if (! readName (name, "property name"))
                return {};

            const juce::Identifier id (name);
            // Equal identifiers share one pooled string, so comparing addresses is enough to find
            // a repeated name. Without this check the later value would silently replace the
            // earlier one.
            if (! seen.insert (id.getCharPointer().getAddress()).second)
            {
                fail ("The property \"" + name + "\" appears twice in a tree \"" + type + "\".");
                return {};
            }

            auto value = readValue (depth);
            // An empty value is a valid result, so failure has to be asked for separately.
            if (failed())
                return {};
            tree.setProperty (id, std::move (value), nullptr);
        }

        // A child takes at least four bytes: a type name of one character,
        // its zero byte and two empty counts.
        juce::int64 numChildren = 0;
        if (! readItemCount (numChildren, "children", 4, limits.maxNodes))
            return {};

        for (juce::int64 i = 0; i < numChildren; ++i)
        {
            auto child = readTree (depth + 1);
            if (failed())
                return {};
            tree.appendChild (child, nullptr);
        }

        return tree;
    }

    juce::var readValue (int depth)
    {
        // The count covers the type byte and what follows it. The integer 42 is stored as 01 05 01
        // 2A 00 00 00: a count of 5, the type byte 1 and four bytes, least significant first.
        juce::int64 numBytes = 0;
        if (! readCount (numBytes))
            return {};

        // A count of zero is an empty value without even a type byte.
        if (numBytes == 0)
            return {};

        if (numBytes < 0 || (juce::uint64) numBytes > remaining())
        {
            fail ("A value claims " + juce::String (numBytes) + " bytes, but " + juce::String ((juce::int64) remaining())
                  + " are left.");
            return {};
        }

        // At least one byte is left here, because the count is positive and no larger than the
        // bytes remaining.
        const auto marker = data[position];
        const auto length = (size_t) numBytes - 1; // after the type byte
        const auto expectLength = [this, length] (size_t expected)
        {
            if (length == expected)
                return true;
            fail ("A value's length does not match its type.");
            return false;
        };

        switch (marker)
        {
            case intMarker:
                if (! expectLength (4))
                    return {};
                ++position;
                position += 4;
                return (int) juce::ByteOrder::littleEndianInt (data + position - 4);

            case int64Marker:
            case doubleMarker:
            {
                if (! expectLength (8))
                    return {};
                ++position;
                const auto bits = juce::ByteOrder::littleEndianInt64 (data + position);
                position += 8;
                if (marker == int64Marker)
                    return (juce::int64) bits;

                // The eight bytes are the double's bit pattern, so they are copied over, not
                // converted as a number.
                double value = 0.0;
                std::memcpy (&value, &bits, sizeof (value));
                return value;
            }

            case trueMarker:
            case falseMarker:
                if (! expectLength (0))
                    return {};
                ++position;
                return marker == trueMarker;

            case undefinedMarker:
                // JUCE's own reader gives no value for it.
                if (! expectLength (0))
                    return {};
                ++position;
                return {};

            case textMarker:
            {
                // The position is still on the type byte, so the last byte of the text is at
                // position + length. "Hi" has length 3 and its zero byte at position + 3. With
                // length 0 this would test the type byte itself.
                if (length == 0 || data[position + length] != 0)
                {
                    fail ("A text value does not end where its length says.");
                    return {};
                }
                if ((juce::int64) length - 1 > limits.maxValueBytes)
                {
                    fail ("A text is longer than " + juce::String (limits.maxValueBytes) + " bytes.");
                    return {};
                }

                ++position;
                const auto* start = data + position;
                // The text stops at its first zero byte, even when that comes before the last one.
                // The search cannot fail, because the last byte was just found to be zero. The
                // position still moves by the full length, so the next item starts in the right
                // place.
                const auto textLength = (size_t) (static_cast<const juce::uint8*> (std::memchr (start, 0, length)) - start);
                juce::String text;
                if (! takeText (textLength, text))
                    return {};
                position += length;
                return text;
            }

            case binaryMarker:
            {
                if ((juce::int64) length > limits.maxValueBytes)
                {
                    fail ("A binary value is longer than " + juce::String (limits.maxValueBytes) + " bytes.");
                    return {};
                }
                ++position;
                juce::MemoryBlock block (data + position, length);
                position += length;
                return block;
            }

            case arrayMarker:
            {
                if (! checkDepth (depth + 1))
                    return {};

                // Taken while the position is on the type byte. Two true values take 2 bytes for
                // their count and 3 each, so length is 8 and the end lies 9 bytes on.
                const auto end = position + 1 + length;
                ++position;
                juce::int64 numItems = 0;
                if (! readItemCount (numItems, "array items", 1, limits.maxNodes))
                    return {};

                juce::Array<juce::var> items;
                for (juce::int64 i = 0; i < numItems; ++i)
                {
                    if (! countNode())
                        return {};
                    auto item = readValue (depth + 1);
                    if (failed())
                        return {};
                    items.add (std::move (item));
                }

                // Items are checked against the whole stream, not against this array, so one could
                // run past the array's end; the mismatch shows here.
                if (position != end)
                {
                    fail ("An array's length does not match its items.");
                    return {};
                }
                return items;
            }

            default:
                fail ("A value has the unknown type " + juce::String ((int) marker) + ".");
                return {};
        }
    }

    const juce::uint8* data;
    size_t size;
    // Held by reference, so the limits must outlive the parser.
    const BinaryValueTreeReader::Limits& limits;
    size_t position = 0;
    int numNodes = 0;
    juce::int64 propertySteps = 0;
    std::unordered_set<const void*> seen; // the property names of the tree being read
    juce::String problem;
};
} // namespace

juce::Result BinaryValueTreeReader::readData (const void* data, size_t numBytes, juce::ValueTree& tree,
                                              const Limits& limits)
{
    tree = {};
    if ((juce::int64) numBytes > limits.maxBytes)
        return juce::Result::fail ("It is larger than " + juce::String (limits.maxBytes) + " bytes.");

    // An allocation that fails while the tree is built becomes an ordinary failed result, again
    // with an empty tree.
    try
    {
        StreamParser parser (static_cast<const juce::uint8*> (data), numBytes, limits);
        return parser.parse (tree);
    }
    catch (...)
    {
        tree = {};
        return juce::Result::fail ("There is not enough memory to read it.");
    }
}

juce::Result BinaryValueTreeReader::readFile (const juce::File& file, juce::ValueTree& tree, const Limits& limits)
{
    tree = {};

    // The buffer is needed only during parsing: texts and binary values are copied into the tree.
    juce::MemoryBlock bytes;
    if (auto read = RegularFileReader::readAll (file, limits.maxBytes, bytes); read.failed())
        return read;

    return readData (bytes.getData(), bytes.getSize(), tree, limits);
}
