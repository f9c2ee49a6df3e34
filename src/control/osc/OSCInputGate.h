#pragma once

#include <juce_osc/juce_osc.h>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

/** The receiving side of an OSC controller: one UDP port that takes
    packets only from the controller's peer, parses them as JUCE's OSC
    receiver does and hands them to the message thread at a bounded rate.

    JUCE's receiver tells its listeners nothing about the sender, so the
    gate reads the port itself ("OSC input gate" thread), with each
    packet's sender address:
    - with a peer address set, the port is open on every interface and
      only packets from that address pass;
    - without one, the port is open on the loopback interface only and
      only loopback senders pass.
    The gate's thread does no more than that: a packet that passes goes,
    as it came, into a queue of at most maxPendingPackets packets and
    maxPendingBytes bytes, so the port is emptied as fast as packets
    arrive.  This queue is the one place where the gate lets packets go:
    when it is full the oldest packets are dropped, so that the newest
    values hold (the drops are counted in the debug log).  The message
    thread parses them (OSCPacketReader, whose time grows with a packet's
    size only; malformed packets are counted and left out) and delivers
    per turn of its loop at most maxPacketsPerDelivery of them, and no
    more once maxBytesPerDelivery bytes are delivered (one large packet is
    a turn of its own), so a flood of packets never piles up unbounded work
    and the program goes on answering.  The port asks the system for a
    receive buffer of receiveBufferBytes, so that a burst waits there while
    the thread is not running.

    The port is bound without address reuse: a port that another socket
    (of this program or another) already holds is refused, not shared.
    The ports that gates of this program hold are known to all of them.

    open and close on the message thread; the target is called there. */
class OSCInputGate : private juce::Thread,
                     private juce::AsyncUpdater
{
public:
    using Target = juce::OSCReceiver::Listener<juce::OSCReceiver::MessageLoopCallback>;

    static constexpr int maxPendingPackets = 1024;
    static constexpr int maxPendingBytes = 1024 * 1024;
    static constexpr int maxPacketsPerDelivery = 64;
    static constexpr int maxBytesPerDelivery = 8 * 1024;
    static constexpr int receiveBufferBytes = 4 * 1024 * 1024;

    explicit OSCInputGate (Target& target);

    /** Closes the port. */
    ~OSCInputGate() override;

    /** Closes what is open, then opens the port (1..65535) for the peer: a
        dotted IPv4 address (parsePeerAddress), or empty for loopback
        senders only.  The result says why a port could not be opened. */
    juce::Result open (int port, const juce::String& peerAddress);

    /** Stops the thread and closes the port; packets not yet delivered are
        dropped. */
    void close();

    bool isOpen() const noexcept { return publicSocket != nullptr; }

    /** The open port, 0 when closed. */
    int getPort() const noexcept { return isOpen() ? port : 0; }

    /** Whether a gate of this program holds the port open. */
    static bool isPortOpenInThisProgram (int port);

    /** The dotted IPv4 form of an address as a user enters it ("localhost"
        is 127.0.0.1), or empty when it is not four numbers 0..255. */
    static juce::String parsePeerAddress (const juce::String& text);

    /** Packets refused for their sender, packets that could not be parsed,
        and older packets dropped because the queue to the message thread
        was full; counted since the gate was made. */
    int getNumRefused() const noexcept { return refused.load(); }
    int getNumMalformed() const noexcept { return malformed.load(); }
    int getNumDropped() const noexcept { return dropped.load(); }

private:
    void run() override;
    void handleAsyncUpdate() override;
    void enqueue (juce::MemoryBlock&& packet);
    bool isAcceptedSender (const juce::String& senderAddress) const;

    Target& target;
    std::unique_ptr<juce::DatagramSocket> publicSocket;
    int port = 0;
    juce::String peer;

    std::mutex pendingLock;
    std::deque<juce::MemoryBlock> pending;
    size_t pendingBytes = 0;

    std::atomic<int> refused { 0 }, malformed { 0 }, dropped { 0 };
    int droppedLogged = 0; // message thread

    JUCE_DECLARE_WEAK_REFERENCEABLE (OSCInputGate)
    JUCE_DECLARE_NON_COPYABLE (OSCInputGate)
};
