#pragma once

// A real OSC peer for the controller tests: liblo's oscsend and oscdump
// (Debian's liblo-tools) on the loopback interface, free UDP ports, and a
// plain UDP socket that sends raw packets from a chosen loopback address.

#include "support/TestHelpers.h"
#include "support/TimedProcess.h"
#include <juce_core/juce_core.h>
#include <memory>
#include <sys/socket.h>

namespace OscTestPeer
{
inline juce::File tool (const juce::String& name)
{
    for (auto folder : { "/usr/bin", "/usr/local/bin" })
        if (auto file = juce::File (folder).getChildFile (name); file.existsAsFile())
            return file;
    return {};
}

/** Whether oscsend and oscdump are installed (scripts/install-packages
    installs them). */
inline bool toolsInstalled()
{
    return tool ("oscsend") != juce::File() && tool ("oscdump") != juce::File();
}

/** A socket without address reuse bound to the loopback address (port 0: a
    free one); null when the port is taken. */
inline std::unique_ptr<juce::DatagramSocket> bindExclusively (int port, const juce::String& address = "127.0.0.1")
{
    auto socket = std::make_unique<juce::DatagramSocket> (false);
    const int off = 0;
    ::setsockopt (socket->getRawSocketHandle(), SOL_SOCKET, SO_REUSEADDR, &off, sizeof (off));
    if (! socket->bindToPort (port, address))
        return nullptr;
    return socket;
}

/** A UDP port that nothing uses now, below Linux's ephemeral range
    (32768 up): a port the kernel hands out itself can be taken by any
    other process's socket as soon as a test closes and reopens it, as the
    controller does when its peer changes. */
inline int freePort()
{
    juce::Random random;
    for (int attempt = 0; attempt < 200; ++attempt)
    {
        const auto port = 20000 + random.nextInt (12000);
        const bool freeOnLoopback = bindExclusively (port) != nullptr;
        if (freeOnLoopback && bindExclusively (port, {}) != nullptr)
            return port;
    }
    return 0;
}

/** Sends one message with oscsend to 127.0.0.1: address, type tags, values. */
inline bool send (int port, const juce::StringArray& addressTypesAndValues)
{
    juce::StringArray arguments { tool ("oscsend").getFullPathName(), "127.0.0.1", juce::String (port) };
    arguments.addArray (addressTypesAndValues);
    TimedProcess process;
    return TimedProcess::run (process, arguments, 10000) && process.exitedWith (0);
}

/** oscdump listening on a port for the lifetime of the object; lines holds
    what it printed so far, one message a line. */
class Dump
{
public:
    /** On a free port: another one is tried when some other process took
        the port chosen between the look and oscdump's start. */
    Dump()
    {
        for (int attempt = 0; attempt < 5 && ! isRunning(); ++attempt)
            start (freePort());
    }

    explicit Dump (int portToUse) { start (portToUse); }

    bool isRunning() { return started && process->isRunning(); }

    juce::StringArray lines() const
    {
        juce::StringArray result;
        result.addLines (process->getStdOut());
        result.removeEmptyStrings();
        return result;
    }

    /** Waits until a printed line contains the text. */
    bool waitForLine (const juce::String& text, int timeoutMs = 5000) const
    {
        return TestHelpers::runMessageLoopUntil ([&] { return lines().joinIntoString ("\n").contains (text); },
                                                 timeoutMs);
    }

    int port = 0;

private:
    // A TimedProcess kills its program when it goes: the one of an
    // attempt that failed goes with its replacement, the last with this.
    void start (int portToUse)
    {
        port = portToUse;
        process = std::make_unique<TimedProcess>();
        started = process->start ({ tool ("oscdump").getFullPathName(), "-L", juce::String (port) });

        // Up once the port is taken: within tens of milliseconds, but a
        // machine that other tests hold up can take seconds.  oscdump ends
        // at once when another process holds the port, so it must still
        // run a moment after.
        started = started
               && TestHelpers::runMessageLoopUntil ([this] { return ! process->isRunning() || bindExclusively (port) == nullptr; },
                                                    30000)
               && ! TestHelpers::runMessageLoopUntil ([this] { return ! process->isRunning(); }, 200);
    }

    std::unique_ptr<TimedProcess> process;
    bool started = false;
};
} // namespace OscTestPeer
