// The OSC input gate parses packets itself: whatever JUCE's own receiver
// makes of a packet, the reader must make of it too, the packets it
// refuses included.  Each packet goes to a real JUCE receiver over the
// loopback interface and through the reader, and the two results are
// compared.
#include "control/OscTestPeer.h"
#include "control/osc/OSCPacketReader.h"
#include <gtest/gtest.h>
#include <cstring>
#include <mutex>

namespace
{
juce::String describe (const juce::OSCBundle::Element& element);

juce::String describe (const juce::OSCMessage& message)
{
    auto text = message.getAddressPattern().toString() + " ";
    for (const auto& argument : message)
    {
        text << juce::String::charToString ((juce::juce_wchar) argument.getType()) << ":";
        if (argument.isInt32())
            text << argument.getInt32();
        else if (argument.isFloat32())
        {
            const auto value = argument.getFloat32();
            juce::uint32 bits;
            std::memcpy (&bits, &value, sizeof (bits));
            text << juce::String::toHexString ((int) bits);
        }
        else if (argument.isString())
            text << "\"" << argument.getString() << "\"";
        else if (argument.isBlob())
            text << argument.getBlob().toBase64Encoding();
        else if (argument.isColour())
            text << juce::String::toHexString ((int) argument.getColour().toInt32());
        text << " ";
    }
    return text;
}

juce::String describe (const juce::OSCBundle::Element& element)
{
    if (element.isMessage())
        return describe (element.getMessage());

    const auto& bundle = element.getBundle();
    juce::String text = "#bundle " + juce::String::toHexString ((juce::int64) bundle.getTimeTag().getRawTimeTag()) + " {";
    for (const auto& inner : bundle)
        text << describe (inner) << "; ";
    return text + "}";
}

/** JUCE's receiver on a loopback socket of its own; parse sends one packet
    and waits for what the receiver made of it. */
class JuceParser : private juce::OSCReceiver::Listener<juce::OSCReceiver::RealtimeCallback>
{
public:
    JuceParser()
    {
        receiver.addListener (this);
        receiver.registerFormatErrorHandler ([this] (const char*, int) { report ("refused"); });
        connected = socket != nullptr && receiver.connectToSocket (*socket);
    }

    ~JuceParser() override
    {
        receiver.disconnect();
        receiver.removeListener (this);
    }

    bool isConnected() const { return connected; }

    juce::String parse (const juce::MemoryBlock& packet)
    {
        done.reset();
        juce::DatagramSocket out (false);
        out.write ("127.0.0.1", socket->getBoundPort(), packet.getData(), (int) packet.getSize());
        if (! done.wait (10000))
            return "no answer";
        const std::lock_guard<std::mutex> lock (resultLock);
        return result;
    }

private:
    void oscMessageReceived (const juce::OSCMessage& message) override { report (describe (message)); }
    void oscBundleReceived (const juce::OSCBundle& bundle) override { report (describe (juce::OSCBundle::Element (bundle))); }

    void report (const juce::String& text)
    {
        {
            const std::lock_guard<std::mutex> lock (resultLock);
            result = text;
        }
        done.signal();
    }

    std::unique_ptr<juce::DatagramSocket> socket = OscTestPeer::bindExclusively (0);
    juce::OSCReceiver receiver;
    bool connected = false;
    std::mutex resultLock;
    juce::String result;
    juce::WaitableEvent done;
};

/** What JUCE's sender puts on the wire for the content. */
juce::MemoryBlock wireBytes (const std::function<bool (juce::OSCSender&)>& send)
{
    auto socket = OscTestPeer::bindExclusively (0);
    juce::OSCSender sender;
    if (socket == nullptr || ! sender.connect ("127.0.0.1", socket->getBoundPort()) || ! send (sender))
        return {};

    juce::HeapBlock<char> buffer (65536);
    if (socket->waitUntilReady (true, 5000) != 1)
        return {};
    const auto size = socket->read (buffer.getData(), 65536, false);
    return size > 0 ? juce::MemoryBlock (buffer.getData(), (size_t) size) : juce::MemoryBlock();
}

juce::MemoryBlock bytes (const char* text, size_t size)
{
    return juce::MemoryBlock (text, size);
}
} // namespace

TEST (OSCPacketReader, ReadsAndRefusesWhatJucesReceiverDoes)
{
    JuceParser juce;
    ASSERT_TRUE (juce.isConnected());

    juce::OSCBundle inner (juce::OSCTimeTag (0x0102030405060708ull));
    inner.addElement (juce::OSCMessage ("/inner", 7, juce::String ("deep")));
    juce::OSCBundle outer;
    outer.addElement (juce::OSCMessage ("/a", 1.5f));
    outer.addElement (inner);
    outer.addElement (juce::OSCMessage ("/b"));

    std::vector<std::pair<juce::String, juce::MemoryBlock>> whole {
        { "no arguments", wireBytes ([] (auto& s) { return s.send (juce::OSCMessage ("/Velarion/go")); }) },
        { "int, float, strings", wireBytes ([] (auto& s) { return s.send (juce::OSCMessage ("/x/y", -42, 0.25f, juce::String ("abc"), juce::String ("abcd"), juce::String())); }) },
        { "colour", wireBytes ([] (auto& s) { return s.send (juce::OSCMessage ("/c", juce::OSCArgument (juce::OSCColour::fromInt32 (0x11223344)))); }) },
        { "blob", wireBytes ([] (auto& s) { return s.send (juce::OSCMessage ("/b", juce::OSCArgument (juce::MemoryBlock ("\x01\x02\x03\x04\x05", 5)))); }) },
        { "nested bundles", wireBytes ([&] (auto& s) { return s.send (outer); }) },
        { "empty bundle", wireBytes ([] (auto& s) { return s.send (juce::OSCBundle()); }) },
    };
    for (const auto& [name, packet] : whole)
        ASSERT_GT (packet.getSize(), 0u) << name;

    // Hand-made packets JUCE's sender would never write.
    std::vector<std::pair<juce::String, juce::MemoryBlock>> hostile {
        { "unknown type tag", bytes ("/gain\0\0\0,x\0\0\0\0\0\0", 16) },
        { "no type tag string", bytes ("/gain\0\0\0\0\0\0\0", 12) },
        { "padding not zero", bytes ("/gain\0\0x,\0\0\0", 12) },
        { "string without zero", bytes ("/gain\0\0\0,s\0\0abcd", 16) },
        { "bytes after the arguments", bytes ("/gain\0\0\0,\0\0\0\0\0\0\x01", 16) },
        { "neither message nor bundle", bytes ("gain\0\0\0\0,\0\0\0", 12) },
        { "bundle element too small", bytes ("#bundle\0\0\0\0\0\0\0\0\0\0\0\0\x02", 20) },
        { "bundle element too long", bytes ("#bundle\0\0\0\0\0\0\0\0\0\x7f\xff\xff\xff", 20) },
        { "bundle element of garbage", bytes ("#bundle\0\0\0\0\0\0\0\0\0\0\0\0\x04zzzz", 24) },
        { "bundle header cut", bytes ("#bundle\0\0\0\0\0", 12) },
        { "not #bundle", bytes ("#bundlx\0\0\0\0\0\0\0\0\0", 16) },
    };

    // Every packet, and every packet but the blob cut short at each length
    // (four bytes or more: JUCE's receiver ignores shorter ones unreported).
    std::vector<std::pair<juce::String, juce::MemoryBlock>> cases (hostile);
    for (const auto& [name, packet] : whole)
    {
        cases.emplace_back (name, packet);
        if (name != "blob") // JUCE takes a blob that claims more than the packet holds; the reader does not
            for (size_t size = 4; size < packet.getSize(); ++size)
                cases.emplace_back (name + " cut to " + juce::String ((int) size), juce::MemoryBlock (packet.getData(), size));
    }

    int refused = 0;
    for (const auto& [name, packet] : cases)
    {
        const auto fromJuce = juce.parse (packet);
        const auto read = OSCPacketReader::read (packet.getData(), packet.getSize());
        EXPECT_EQ ((read.has_value() ? describe (*read) : juce::String ("refused")), fromJuce) << name;
        refused += read.has_value() ? 0 : 1;
    }
    EXPECT_GT (refused, (int) hostile.size()); // the cut packets were tested too, not only taken
}

// Bundles nested deeper than the reader goes are left out unread, what lies
// beside them is kept: a packet of thousands of levels reads as the first
// levels only.
TEST (OSCPacketReader, LeavesOutBundlesNestedBeyondItsDepth)
{
    // Level by level from the innermost: each holds a message naming its
    // level and the level below.
    juce::MemoryBlock inner;
    for (int level = 3000; level >= 1; --level)
    {
        juce::MemoryOutputStream element;
        element.write ("#bundle\0", 8);
        element.writeInt64BigEndian (1);

        juce::MemoryOutputStream message;
        const auto address = "/level" + juce::String (level);
        message.write (address.toRawUTF8(), address.getNumBytesAsUTF8());
        message.writeRepeatedByte (0, 4 - (size_t) address.getNumBytesAsUTF8() % 4);
        message.write (",\0\0\0", 4);
        element.writeIntBigEndian ((int) message.getDataSize());
        element << message.getMemoryBlock();

        if (inner.getSize() > 0)
        {
            element.writeIntBigEndian ((int) inner.getSize());
            element << inner;
        }
        inner = element.getMemoryBlock();
    }

    const auto read = OSCPacketReader::read (inner.getData(), inner.getSize());
    ASSERT_TRUE (read.has_value());
    ASSERT_TRUE (read->isBundle());

    int depth = 0;
    for (const auto* bundle = &read->getBundle(); bundle != nullptr; ++depth)
    {
        ASSERT_GE (bundle->size(), 1);
        EXPECT_EQ ((*bundle)[0].getMessage().getAddressPattern().toString(), "/level" + juce::String (depth + 1));
        const bool last = bundle->size() == 1;
        if (! last)
            EXPECT_EQ (bundle->size(), 2);
        bundle = last ? nullptr : &(*bundle)[1].getBundle();
    }
    EXPECT_EQ (depth, OSCPacketReader::maxBundleDepth);
}
