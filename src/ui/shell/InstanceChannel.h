#pragma once

#include <juce_events/juce_events.h>
#include <functional>

/** Keeps one running Velarion per user and hands a later start's command
    line to it.

    The running instance holds a lock on "instance.lock" in the
    application-support folder (per user, unlike JUCE's machine-wide lock in
    /var/tmp, and released by the system when the process dies) and listens
    on the local socket "instance.sock" beside it.  A second start finds the
    lock taken, connects, sends its command line and waits for the running
    instance to confirm that it took it.  The running instance reads each
    command line on its own thread and hands it to the message thread.

    A stale socket left by a killed instance is replaced by the next one
    that takes the lock. */
class InstanceChannel : private juce::Thread
{
public:
    static constexpr int maxCommandLineBytes = 64 * 1024;

    /** On the given folder; claim() does the work. */
    InstanceChannel (const juce::File& folder, std::function<void (const juce::String&)> onCommandLine);
    /** Stops listening, removes the socket and releases the lock. */
    ~InstanceChannel() override;

    /** Takes the lock and starts listening.  False when another instance
        holds the lock; failing to listen is logged and still counts as
        claimed (this instance runs, later starts cannot reach it). */
    bool claim();

    /** Sends a command line to the instance that holds the lock of the
        folder; the result says why it could not (none runs, it did not
        answer in time). */
    static juce::Result sendToRunningInstance (const juce::File& folder, const juce::String& commandLine,
                                               int timeoutMs);

private:
    void run() override;
    void serve (int connection);

    juce::File folder;
    std::function<void (const juce::String&)> onCommandLine;
    int lockFd = -1, listenFd = -1, folderFd = -1;
    int wakeFds[2] { -1, -1 }; // written once to end the thread's wait

    JUCE_DECLARE_NON_COPYABLE (InstanceChannel)
};
