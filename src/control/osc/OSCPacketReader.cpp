#include "control/osc/OSCPacketReader.h"
#include <vector>

namespace
{
/** Big-endian reads within one element; every failure throws
    juce::OSCFormatError, as JUCE's own address classes do. */
class Reader
{
public:
    Reader (const char* start, size_t length) : data (start), size (length) {}

    bool isExhausted() const noexcept { return position >= size; }
    size_t getPosition() const noexcept { return position; }

    void need (size_t bytes, const char* what) const
    {
        if (size - position < bytes)
            throw juce::OSCFormatError (what);
    }

    juce::uint32 readUint32()
    {
        need (4, "OSC packet ends inside a 32-bit value");
        const auto value = juce::ByteOrder::bigEndianInt (data + position);
        position += 4;
        return value;
    }

    juce::uint64 readUint64()
    {
        need (8, "OSC packet ends inside a time tag");
        const auto value = juce::ByteOrder::bigEndianInt64 (data + position);
        position += 8;
        return value;
    }

    float readFloat32()
    {
        const auto bits = readUint32();
        float value;
        std::memcpy (&value, &bits, sizeof (value));
        return value;
    }

    juce::String readString()
    {
        need (4, "OSC packet ends before a string");
        const auto* begin = data + position;
        const auto* end = static_cast<const char*> (std::memchr (begin, 0, size - position));
        if (end == nullptr)
            throw juce::OSCFormatError ("OSC string without its terminating zero");

        const auto length = (size_t) (end - begin);
        position += length + 1;
        skipPadding (length + 1);
        return juce::String::fromUTF8 (begin, (int) length);
    }

    juce::MemoryBlock readBlob()
    {
        const auto length = (size_t) readUint32();
        need (length, "OSC blob longer than the packet");
        juce::MemoryBlock blob (data + position, length);
        position += length;
        skipPadding (length);
        return blob;
    }

    /** The type tags after the ',' up to the zero; unknown tags refuse the
        packet. */
    juce::Array<juce::OSCType> readTypeTags()
    {
        need (4, "OSC message without a type tag string");
        if (data[position] != ',')
            throw juce::OSCFormatError ("OSC message without a type tag string");
        ++position;

        juce::Array<juce::OSCType> types;
        for (;;)
        {
            if (isExhausted())
                throw juce::OSCFormatError ("OSC type tag string without its terminating zero");

            const auto type = (juce::OSCType) data[position++];
            if (type == 0)
                break;
            if (! juce::OSCTypes::isSupportedType (type))
                throw juce::OSCFormatError ("OSC argument of an unsupported type");
            types.add (type);
        }

        skipPadding ((size_t) types.size() + 2);
        return types;
    }

    juce::OSCArgument readArgument (juce::OSCType type)
    {
        if (type == juce::OSCTypes::int32)
            return juce::OSCArgument ((juce::int32) readUint32());
        if (type == juce::OSCTypes::float32)
            return juce::OSCArgument (readFloat32());
        if (type == juce::OSCTypes::string)
            return juce::OSCArgument (readString());
        if (type == juce::OSCTypes::blob)
            return juce::OSCArgument (readBlob());
        if (type == juce::OSCTypes::colour)
            return juce::OSCArgument (juce::OSCColour::fromInt32 (readUint32()));

        throw juce::OSCFormatError ("OSC argument of an unsupported type");
    }

    /** The next length bytes as a reader of their own. */
    Reader take (size_t length, const char* what)
    {
        need (length, what);
        Reader inner (data + position, length);
        position += length;
        return inner;
    }

    char peek() const { return data[position]; }

private:
    void skipPadding (size_t bytesRead)
    {
        for (auto zeros = (4 - bytesRead % 4) % 4; zeros > 0; --zeros)
        {
            if (isExhausted() || data[position] != 0)
                throw juce::OSCFormatError ("OSC value without its padding zeros");
            ++position;
        }
    }

    const char* data;
    size_t size;
    size_t position = 0;
};

juce::OSCMessage readMessage (Reader& element)
{
    juce::OSCMessage message { juce::OSCAddressPattern (element.readString()) };
    for (auto type : element.readTypeTags())
        message.addArgument (element.readArgument (type));

    if (! element.isExhausted())
        throw juce::OSCFormatError ("OSC message shorter than its element");
    return message;
}

/** Reads a bundle at the given depth (1: the packet itself) into an empty
    one, in place: juce::OSCBundle copies what it is given, nested bundles
    whole, so each element is added empty and filled where it stands.
    Bundles nested deeper than the limit are left out unread. */
void readBundle (Reader& element, juce::OSCBundle& bundle, int depth)
{
    element.need (16, "OSC bundle shorter than its header");
    if (element.readString() != "#bundle")
        throw juce::OSCFormatError ("OSC bundle without \"#bundle\"");
    bundle.setTimeTag (juce::OSCTimeTag (element.readUint64()));

    // First the elements' bounds and kinds, so that the elements added
    // empty are all there before any is filled: the bundle's storage grows
    // (copying what it holds) only while they are empty.
    std::vector<Reader> elements;
    while (! element.isExhausted())
    {
        const auto length = element.readUint32();
        if (length < 4)
            throw juce::OSCFormatError ("OSC bundle element of an invalid size");

        auto inner = element.take (length, "OSC bundle element longer than its bundle");
        if (inner.peek() == '/')
            bundle.addElement (juce::OSCMessage (juce::OSCAddressPattern ("/")));
        else if (inner.peek() != '#')
            throw juce::OSCFormatError ("OSC element that is neither a message nor a bundle");
        else if (depth < OSCPacketReader::maxBundleDepth)
            bundle.addElement (juce::OSCBundle());
        else
            continue;

        elements.push_back (inner);
    }

    // The elements were made here, not const: filling them in place is
    // sound.
    for (size_t i = 0; i < elements.size(); ++i)
    {
        auto& slot = bundle[(int) i];
        if (slot.isMessage())
            const_cast<juce::OSCMessage&> (slot.getMessage()) = readMessage (elements[i]);
        else
            readBundle (elements[i], const_cast<juce::OSCBundle&> (slot.getBundle()), depth + 1);
    }
}
} // namespace

std::optional<juce::OSCBundle::Element> OSCPacketReader::read (const void* data, size_t size)
{
    // One object returned on every path, so that it is not copied on the
    // way out (an element has no move: its copy is deep).
    std::optional<juce::OSCBundle::Element> content;
    if (data == nullptr || size == 0)
        return content;

    try
    {
        Reader packet (static_cast<const char*> (data), size);
        if (packet.peek() == '/')
        {
            content.emplace (readMessage (packet));
        }
        else if (packet.peek() == '#')
        {
            content.emplace (juce::OSCBundle());
            readBundle (packet, const_cast<juce::OSCBundle&> (content->getBundle()), 1);
        }
    }
    catch (const juce::OSCFormatError&)
    {
        content.reset();
    }

    return content;
}
