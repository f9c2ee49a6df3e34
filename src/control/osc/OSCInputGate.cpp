#include "control/osc/OSCInputGate.h"
#include "control/osc/OSCPacketReader.h"
#include <set>
#include <sys/socket.h>

namespace
{
constexpr const char* loopback = "127.0.0.1";
constexpr int maxDatagramSize = 65536;

std::mutex& registryLock()
{
    static std::mutex lock;
    return lock;
}

std::set<int>& openPorts()
{
    static std::set<int> ports;
    return ports;
}

/** JUCE makes every datagram socket reusable, so that a second socket on a
    port binds too and only one of them receives.  Without reuse a port that
    is taken is refused. */
void disallowReuse (juce::DatagramSocket& socket)
{
    const int off = 0;
    ::setsockopt (socket.getRawSocketHandle(), SOL_SOCKET, SO_REUSEADDR, &off, sizeof (off));
}

/** A fresh socket without address reuse, bound to the address and port (0:
    a free one); null when it cannot be bound. */
std::unique_ptr<juce::DatagramSocket> bindSocket (int port, const juce::String& address)
{
    auto socket = std::make_unique<juce::DatagramSocket> (false);
    if (socket->getRawSocketHandle() < 0)
        return nullptr;

    disallowReuse (*socket);
    if (! socket->bindToPort (port, address))
        return nullptr;

    return socket;
}

/** A larger receive buffer than the system's default, as far as the system
    allows: a burst waits there while the gate's thread is not running. */
void enlargeReceiveBuffer (juce::DatagramSocket& socket, int bytes)
{
    ::setsockopt (socket.getRawSocketHandle(), SOL_SOCKET, SO_RCVBUF, &bytes, sizeof (bytes));
}
} // namespace

OSCInputGate::OSCInputGate (Target& targetToUse)
    : juce::Thread ("OSC input gate"), target (targetToUse)
{
}

OSCInputGate::~OSCInputGate()
{
    masterReference.clear();
    close();
}

bool OSCInputGate::isPortOpenInThisProgram (int portNumber)
{
    const std::lock_guard<std::mutex> lock (registryLock());
    return openPorts().count (portNumber) > 0;
}

juce::String OSCInputGate::parsePeerAddress (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.equalsIgnoreCase ("localhost"))
        return loopback;

    juce::StringArray parts;
    parts.addTokens (trimmed, ".", {});
    if (parts.size() != 4)
        return {};

    for (const auto& part : parts)
        if (part.isEmpty() || part.length() > 3 || ! part.containsOnly ("0123456789") || part.getIntValue() > 255)
            return {};

    return juce::String (parts[0].getIntValue()) + "." + juce::String (parts[1].getIntValue()) + "."
           + juce::String (parts[2].getIntValue()) + "." + juce::String (parts[3].getIntValue());
}

//==============================================================================
juce::Result OSCInputGate::open (int portNumber, const juce::String& peerAddress)
{
    close();

    if (portNumber < 1 || portNumber > 65535)
        return juce::Result::fail (TRANS ("The input port must be between 1 and 65535."));

    if (isPortOpenInThisProgram (portNumber))
        return juce::Result::fail (TRANS ("Port") + " " + juce::String (portNumber) + " "
                                   + TRANS ("is already used by another OSC controller."));

    const bool loopbackOnly = peerAddress.isEmpty() || peerAddress.startsWith ("127.");
    auto socket = bindSocket (portNumber, loopbackOnly ? juce::String (loopback) : juce::String());
    if (socket == nullptr)
        return juce::Result::fail (TRANS ("Port") + " " + juce::String (portNumber) + " "
                                   + TRANS ("cannot be opened: another program may be using it."));

    enlargeReceiveBuffer (*socket, receiveBufferBytes);

    {
        const std::lock_guard<std::mutex> lock (registryLock());
        openPorts().insert (portNumber);
    }

    port = portNumber;
    peer = peerAddress;
    publicSocket = std::move (socket);
    startThread();
    return juce::Result::ok();
}

void OSCInputGate::close()
{
    if (publicSocket == nullptr)
        return;

    // The thread looks at its exit flag at least every 100 ms.
    stopThread (5000);

    {
        const std::lock_guard<std::mutex> lock (registryLock());
        openPorts().erase (port);
    }

    publicSocket.reset();

    cancelPendingUpdate();
    const std::lock_guard<std::mutex> lock (pendingLock);
    pending.clear();
    pendingBytes = 0;
}

bool OSCInputGate::isAcceptedSender (const juce::String& senderAddress) const
{
    if (peer.isEmpty())
        return senderAddress.startsWith ("127.");

    return senderAddress == peer;
}

//==============================================================================
void OSCInputGate::run()
{
    juce::HeapBlock<char> buffer (maxDatagramSize);

    while (! threadShouldExit())
    {
        const int ready = publicSocket->waitUntilReady (true, 100);
        if (ready < 0)
            return;
        if (ready == 0)
            continue;

        juce::String sender;
        int senderPort = 0;
        const int size = publicSocket->read (buffer.getData(), maxDatagramSize, false, sender, senderPort);
        if (size <= 0)
            continue;

        if (! isAcceptedSender (sender))
        {
            ++refused;
            continue;
        }

        // Shorter than any OSC packet.
        if (size < 4)
        {
            ++malformed;
            continue;
        }

        enqueue (juce::MemoryBlock (buffer.getData(), (size_t) size));
    }
}

void OSCInputGate::enqueue (juce::MemoryBlock&& packet)
{
    {
        // A full queue lets go of its oldest packet: after a flood the last
        // values sent are the ones that arrive, and hold.
        const std::lock_guard<std::mutex> lock (pendingLock);
        while (! pending.empty()
               && ((int) pending.size() >= maxPendingPackets
                   || pendingBytes + packet.getSize() > (size_t) maxPendingBytes))
        {
            pendingBytes -= pending.front().getSize();
            pending.pop_front();
            ++dropped;
        }
        pendingBytes += packet.getSize();
        pending.push_back (std::move (packet));
    }

    triggerAsyncUpdate();
}

void OSCInputGate::handleAsyncUpdate()
{
    if (const int droppedNow = dropped.load(); droppedNow != droppedLogged)
    {
        juce::Logger::writeToLog ("OSC input on port " + juce::String (port) + ": "
                                  + juce::String (droppedNow - droppedLogged)
                                  + " packets dropped (older ones, the queue was full)");
        droppedLogged = droppedNow;
    }

    // The target may close or even delete this gate while it handles a
    // packet.
    const juce::WeakReference<OSCInputGate> self (this);

    size_t bytesDelivered = 0;
    for (int i = 0; i < maxPacketsPerDelivery && bytesDelivered < (size_t) maxBytesPerDelivery; ++i)
    {
        juce::MemoryBlock packet;
        {
            const std::lock_guard<std::mutex> lock (pendingLock);
            if (pending.empty())
                return;
            packet = std::move (pending.front());
            pending.pop_front();
            pendingBytes -= packet.getSize();
        }
        bytesDelivered += packet.getSize();

        const auto content = OSCPacketReader::read (packet.getData(), packet.getSize());
        if (! content.has_value())
        {
            ++malformed;
            continue;
        }

        if (content->isMessage())
            target.oscMessageReceived (content->getMessage());
        else if (content->isBundle())
            target.oscBundleReceived (content->getBundle());

        if (self == nullptr)
            return;
    }

    // More are waiting: the rest of the message loop gets its turn first.
    triggerAsyncUpdate();
}
