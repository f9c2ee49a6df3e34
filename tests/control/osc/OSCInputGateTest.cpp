// The OSC input gate under a flood: while the message thread is busy more
// packets arrive than its queue holds; what is dropped is the oldest, so
// the last value sent is the one that holds once the message thread
// delivers again.
#include "control/OscTestPeer.h"
#include "control/osc/OSCInputGate.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace
{
/** Keeps the float argument of every message to "/fader", in order. */
struct FaderTarget : OSCInputGate::Target
{
    void oscMessageReceived (const juce::OSCMessage& message) override
    {
        if (message.getAddressPattern().toString() == "/fader" && message.size() == 1 && message[0].isFloat32())
            values.push_back (message[0].getFloat32());
    }

    std::vector<float> values;
};

/** The bytes that wait in the system's receive queues of the UDP sockets
    bound to the port (Linux's /proc/net/udp and udp6); -1 when no such
    socket is listed. */
int bytesWaitingAt (int port)
{
    int total = -1;
    for (const auto* table : { "/proc/net/udp", "/proc/net/udp6" })
    {
        std::ifstream in (table);
        std::string line;
        std::getline (in, line); // the column names
        while (std::getline (in, line))
        {
            // "sl local_address rem_address st tx_queue:rx_queue ...", in hex
            std::istringstream fields (line);
            std::string slot, local, remote, state, queues;
            if (! (fields >> slot >> local >> remote >> state >> queues))
                continue;
            const auto portAt = local.rfind (':'), rxAt = queues.find (':');
            if (portAt == std::string::npos || rxAt == std::string::npos
                || std::stoi (local.substr (portAt + 1), nullptr, 16) != port)
                continue;
            total = std::max (total, 0) + std::stoi (queues.substr (rxAt + 1), nullptr, 16);
        }
    }
    return total;
}
} // namespace

TEST (OSCInputGate, AFloodDropsTheOldestPacketsSoTheLastValueHolds)
{
    FaderTarget target;
    OSCInputGate gate (target);
    const int port = OscTestPeer::freePort();
    ASSERT_GT (port, 0);
    ASSERT_TRUE (gate.open (port, {}).wasOk());

    juce::OSCSender sender;
    ASSERT_TRUE (sender.connect ("127.0.0.1", port));

    // Three times the queue, sent while this (the message) thread delivers
    // nothing; a pause now and then lets the gate's threads keep up with
    // the sender.
    constexpr int count = 3 * OSCInputGate::maxPendingPackets;
    const float last = 1.0f; // above every value before it
    for (int i = 0; i < count; ++i)
    {
        ASSERT_TRUE (sender.send ("/fader", i == count - 1 ? last : (float) i / (float) count));
        if (i % 64 == 63)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    // Everything has reached the queue once the gate's thread has read the
    // port empty (waited for: a loaded machine can keep that thread from
    // running for a while) and the count of drops stands still.
    const int drainLimitMs = TestHelpers::generousMs (1000);
    for (int waited = 0; waited < drainLimitMs && bytesWaitingAt (port) > 0; waited += 10)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    ASSERT_LE (bytesWaitingAt (port), 0) << "waited " << drainLimitMs << " ms for the gate's thread to read the flood";
    int dropped = -1;
    for (int waited = 0; waited < 10000 && gate.getNumDropped() != dropped; waited += 300)
    {
        dropped = gate.getNumDropped();
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
    }
    ASSERT_GT (dropped, 0);

    // On a busy machine the kernel may have lost datagrams of the flood,
    // the last among them: the last value is sent once more and waited for
    // in the queue (a full queue counts one more drop for it).  A gate that
    // dropped the newest packets would still lose it.
    ASSERT_TRUE (sender.send ("/fader", last));
    for (int waited = 0; waited < 10000 && gate.getNumDropped() == dropped; waited += 10)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    ASSERT_EQ (gate.getNumDropped(), dropped + 1);

    // The message thread delivers the newest packets, in order, the last
    // value sent last.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! target.values.empty() && target.values.back() == last; },
                                                   10000));
    EXPECT_EQ ((int) target.values.size(), OSCInputGate::maxPendingPackets);
    EXPECT_TRUE (std::is_sorted (target.values.begin(), target.values.end()));

    // And the first message after the flood comes through too.
    ASSERT_TRUE (sender.send ("/fader", 0.125f));
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return target.values.back() == 0.125f; }, 10000));
    gate.close();
}

// A flood sent as fast as the sender can, while the message thread delivers
// nothing, ends with a value that must arrive: the gate's own queue is the
// only place where packets may go, and it lets go of the oldest.  Twenty
// floods in a row, each ending on a value of its own.
TEST (OSCInputGate, TheLastMessageOfEveryFloodArrives)
{
    FaderTarget target;
    OSCInputGate gate (target);
    const int port = OscTestPeer::freePort();
    ASSERT_GT (port, 0);
    ASSERT_TRUE (gate.open (port, {}).wasOk());

    juce::OSCSender sender;
    ASSERT_TRUE (sender.connect ("127.0.0.1", port));

    constexpr int floods = 20;
    constexpr int perFlood = 2 * OSCInputGate::maxPendingPackets;
    for (int flood = 1; flood <= floods; ++flood)
    {
        const auto last = (float) flood; // each flood's values lie below it
        for (int i = 1; i < perFlood; ++i)
            ASSERT_TRUE (sender.send ("/fader", last - 1.0f + (float) i / (float) perFlood));
        ASSERT_TRUE (sender.send ("/fader", last));

        EXPECT_TRUE (TestHelpers::runMessageLoopUntil (
            [&] { return ! target.values.empty() && target.values.back() == last; }, 10000))
            << "the last value of flood " << flood << " never arrived (" << gate.getNumDropped()
            << " packets dropped by the queue so far)";
        if (target.values.empty() || target.values.back() != last)
            break;
    }

    // The floods overran the queue: it dropped, and only what was older.
    EXPECT_GT (gate.getNumDropped(), 0);
    EXPECT_TRUE (std::is_sorted (target.values.begin(), target.values.end()));
    EXPECT_EQ (gate.getNumMalformed(), 0);
    gate.close();
}

namespace
{
/** "#bundle" nested the given number of times, the innermost one empty:
    20 bytes a level. */
juce::MemoryBlock nestedBundles (int depth)
{
    juce::MemoryOutputStream packet;
    const auto header = [&] {
        packet.write ("#bundle\0", 8);
        packet.writeInt64BigEndian (1); // "immediately"
    };

    for (int level = depth - 1; level > 0; --level)
    {
        header();
        packet.writeIntBigEndian (16 + 20 * (level - 1));
    }
    header();
    return packet.getMemoryBlock();
}

/** Keeps the fader's values and counts the bundles. */
struct FaderAndBundleTarget : FaderTarget
{
    void oscBundleReceived (const juce::OSCBundle&) override { ++bundles; }
    int bundles = 0;
};
} // namespace

// A packet of bundles nested thousands of times is read only to the depth
// the program handles: neither it nor a burst of them holds up the
// messages that follow, and the last value sent after them holds.
TEST (OSCInputGate, DeeplyNestedBundlesDoNotHoldUpTheNextMessage)
{
    FaderAndBundleTarget target;
    OSCInputGate gate (target);
    const int port = OscTestPeer::freePort();
    ASSERT_GT (port, 0);
    ASSERT_TRUE (gate.open (port, {}).wasOk());

    const auto hostile = nestedBundles (3000);
    ASSERT_LT (hostile.getSize(), (size_t) 65507);
    juce::DatagramSocket raw (false);
    juce::OSCSender sender;
    ASSERT_TRUE (sender.connect ("127.0.0.1", port));

    // What a quiet machine needs is a few milliseconds; reading each of
    // these packets whole takes seconds.
    const int boundMs = TestHelpers::generousMs (100);

    for (const int burst : { 1, 20 })
    {
        const int bundlesBefore = target.bundles, droppedBefore = gate.getNumDropped();
        const auto last = (float) burst;
        for (int i = 0; i < burst; ++i)
        {
            ASSERT_EQ (raw.write ("127.0.0.1", port, hostile.getData(), (int) hostile.getSize()), (int) hostile.getSize());
            ASSERT_TRUE (sender.send ("/fader", last - 1.0f + (float) i / (float) burst));
        }
        ASSERT_TRUE (sender.send ("/fader", last));
        const auto sent = juce::Time::getMillisecondCounterHiRes();

        ASSERT_TRUE (TestHelpers::runMessageLoopUntil (
            [&] { return ! target.values.empty() && target.values.back() == last; }, 60000))
            << "burst of " << burst;
        const auto tookMs = juce::Time::getMillisecondCounterHiRes() - sent;
        EXPECT_LT (tookMs, boundMs) << "burst of " << burst;

        // The bundles came through as bundles, to the depth that is read,
        // but for the oldest packets dropped when a slow message thread let
        // the queue fill up (twenty of them are more than its bytes).
        const int dropped = gate.getNumDropped() - droppedBefore;
        EXPECT_LE (target.bundles - bundlesBefore, burst);
        EXPECT_GE (target.bundles - bundlesBefore, burst - dropped) << dropped << " dropped";
    }

    EXPECT_TRUE (std::is_sorted (target.values.begin(), target.values.end()));
    EXPECT_EQ (gate.getNumMalformed(), 0);
    gate.close();
}

// Large packets fill the gate's queue by their bytes before their count:
// a burst of them, sent while the message thread delivers nothing, leaves
// at most the queue's bytes of work for it, and the value sent last holds.
TEST (OSCInputGate, ABurstOfLargePacketsLeavesBoundedWork)
{
    FaderAndBundleTarget target;
    OSCInputGate gate (target);
    const int port = OscTestPeer::freePort();
    ASSERT_GT (port, 0);
    ASSERT_TRUE (gate.open (port, {}).wasOk());

    // A bundle of 5,000 messages without arguments: 60 KB.
    juce::MemoryOutputStream large;
    large.write ("#bundle\0", 8);
    large.writeInt64BigEndian (1);
    for (int i = 0; i < 5000; ++i)
    {
        large.writeIntBigEndian (8);
        large.write ("/x\0\0,\0\0\0", 8);
    }

    juce::DatagramSocket raw (false);
    juce::OSCSender sender;
    ASSERT_TRUE (sender.connect ("127.0.0.1", port));
    constexpr int burst = 60;
    for (int i = 0; i < burst; ++i)
    {
        ASSERT_EQ (raw.write ("127.0.0.1", port, large.getData(), (int) large.getDataSize()), (int) large.getDataSize());
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    ASSERT_TRUE (sender.send ("/fader", 1.0f));

    // The receiving thread has taken the whole burst (on a busy machine it
    // can still be reading while the message thread would start to deliver,
    // and the packets it reads then would add to those delivered).
    const int mostQueued = OSCInputGate::maxPendingBytes / (int) large.getDataSize();
    // (Or has read all it will: the system may drop datagrams of a burst its
    // buffer cannot hold, which leaves the count still for good.)
    const auto now = [] { return juce::Time::getMillisecondCounterHiRes(); };
    const auto deadline = now() + 10000.0;
    auto lastChange = now();
    for (int seen = gate.getNumDropped(); seen < burst - mostQueued && now() < deadline && now() - lastChange < 500.0;)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
        if (gate.getNumDropped() != seen)
        {
            seen = gate.getNumDropped();
            lastChange = now();
        }
    }

    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! target.values.empty() && target.values.back() == 1.0f; },
                                                   10000));
    EXPECT_LE (target.bundles, mostQueued) << "of " << burst << " packets of " << large.getDataSize() << " bytes";
    EXPECT_EQ (gate.getNumMalformed(), 0);
    gate.close();
}
