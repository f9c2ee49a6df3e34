/*
 * Decides by a file lock which process is the running instance and carries later command lines to
 * it over a local stream socket. claim() takes the lock, binds the socket and starts the thread;
 * run() accepts one connection at a time, and serve() reads it to its end, confirms with one byte
 * and posts the text to the message thread. sendToRunningInstance() is the other end of that
 * exchange. The descriptors are set before the thread starts and closed only after it has stopped,
 * so they need no locking.
 */
#include "ui/shell/InstanceChannel.h"
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace
{
constexpr const char* lockName = "instance.lock";
constexpr const char* socketName = "instance.sock";
constexpr char acknowledgement = '1';
constexpr int readTimeoutMs = 2000;

/** The socket's address.  A path too long for a socket address is reached
    through the folder's descriptor (/proc/self/fd/N/instance.sock). */
bool makeAddress (const juce::File& folder, int folderFd, sockaddr_un& address)
{
    std::memset (&address, 0, sizeof (address));
    address.sun_family = AF_UNIX;

    auto path = folder.getChildFile (socketName).getFullPathName().toStdString();
    // The path needs room for its terminating zero: with the 108 bytes Linux has here, 107
    // characters fit and 108 take the detour.
    if (path.size() >= sizeof (address.sun_path))
    {
        if (folderFd < 0)
            return false;
        // Names a descriptor of this process, so the address works only while folderFd stays open.
        path = "/proc/self/fd/" + std::to_string (folderFd) + "/" + socketName;
        if (path.size() >= sizeof (address.sun_path))
            return false;
    }

    std::memcpy (address.sun_path, path.c_str(), path.size());
    return true;
}

// Waits in slices of at most 100 ms, so 250 ms left means 100, 100 and 50. An interrupted poll is
// tried again. True can also mean an error or hang-up on the descriptor, which the caller's next
// read or write then reports.
bool waitFor (int fd, short events, juce::uint32 deadline)
{
    for (;;)
    {
        const auto now = juce::Time::getMillisecondCounter();
        if (now >= deadline)
            return false;
        pollfd p { fd, events, 0 };
        const int r = ::poll (&p, 1, (int) juce::jmin<juce::uint32> (deadline - now, 100));
        if (r > 0)
            return true;
        if (r < 0 && errno != EINTR)
            return false;
    }
}
} // namespace

InstanceChannel::InstanceChannel (const juce::File& f, std::function<void (const juce::String&)> callback)
    : juce::Thread ("InstanceChannel"), folder (f), onCommandLine (std::move (callback))
{
}

InstanceChannel::~InstanceChannel()
{
    // The thread waits for a connection or the wake-up, and ends once told to.
    signalThreadShouldExit();
    // The exit flag is set before this byte, so the woken thread finds it; nobody reads the byte,
    // so the pipe stays readable and a wake-up cannot be missed.
    if (wakeFds[1] >= 0)
    {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write (wakeFds[1], &byte, 1);
    }
    // Waits without a limit; a connection being served can hold it up until its two-second
    // deadline.
    stopThread (-1);
    for (int& fd : wakeFds)
        if (fd >= 0)
            ::close (fd);

    if (listenFd >= 0)
    {
        ::close (listenFd);
        // (juce::File sees no socket as existing, so it would not delete it.)
        ::unlink (folder.getChildFile (socketName).getFullPathName().toRawUTF8());
    }
    if (folderFd >= 0)
        ::close (folderFd);
    // Comes last: if the lock were free before the socket is unlinked, the next instance could
    // bind its own socket and lose it to the unlink above.
    if (lockFd >= 0)
        ::close (lockFd); // releases the lock
}

bool InstanceChannel::claim()
{
    folder.createDirectory();
    const auto lockPath = folder.getChildFile (lockName).getFullPathName();
    // O_CLOEXEC keeps the lock from passing to child programs, which could hold it after this
    // process ends.
    lockFd = ::open (lockPath.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0)
    {
        juce::Logger::writeToLog ("Instance lock " + lockPath + " cannot be opened: " + juce::String (std::strerror (errno)));
        return true;
    }

    if (::flock (lockFd, LOCK_EX | LOCK_NB) != 0)
    {
        ::close (lockFd);
        lockFd = -1;
        return false;
    }

    folderFd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    sockaddr_un address;
    if (! makeAddress (folder, folderFd, address))
        return true;

    // Holding the lock, any socket file left here belongs to a dead instance.
    ::unlink (address.sun_path);

    listenFd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd < 0 || ::bind (listenFd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
        || ::listen (listenFd, 4) != 0)
    {
        juce::Logger::writeToLog ("Instance socket cannot be opened: " + juce::String (std::strerror (errno)));
        if (listenFd >= 0)
            ::close (listenFd);
        listenFd = -1;
        return true;
    }

    ::chmod (folder.getChildFile (socketName).getFullPathName().toRawUTF8(), 0600);
    if (::pipe2 (wakeFds, O_CLOEXEC) != 0)
        wakeFds[0] = wakeFds[1] = -1;
    // Started last, as the thread reads listenFd and wakeFds.
    startThread();
    return true;
}

void InstanceChannel::run()
{
    while (! threadShouldExit())
    {
        // Without a wake-up pipe, a short timeout lets the thread see that
        // it is to end.
        pollfd p[2] { { listenFd, POLLIN, 0 }, { wakeFds[0], POLLIN, 0 } };
        const bool canWake = wakeFds[0] >= 0;
        if (::poll (p, canWake ? 2 : 1, canWake ? -1 : 100) <= 0 || (p[0].revents & POLLIN) == 0)
            continue;

        const int connection = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0)
        {
            serve (connection);
            ::close (connection);
        }
    }
}

void InstanceChannel::serve (int connection)
{
    juce::MemoryBlock received;
    // One deadline covers the whole read, so a sender that trickles bytes cannot keep the thread
    // longer.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) readTimeoutMs;
    char buffer[4096];

    for (;;)
    {
        if (threadShouldExit() || ! waitFor (connection, POLLIN, deadline))
            return;
        const auto got = ::recv (connection, buffer, sizeof (buffer), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return;
        // The sender's shutdown of its writing side marks the end; there is no length field.
        if (got == 0)
            break;
        // Checked before appending: with 65000 bytes held, 4096 more would make 69096, above the
        // limit of 65536.
        if (received.getSize() + (size_t) got > (size_t) maxCommandLineBytes)
            return; // refused: the sender gets no confirmation
        received.append (buffer, (size_t) got);
    }

    ::send (connection, &acknowledgement, 1, MSG_NOSIGNAL);

    const auto commandLine = juce::String::fromUTF8 (static_cast<const char*> (received.getData()),
                                                     (int) received.getSize());
    // Captures copies and not this, so the message may run after the channel is gone.
    juce::MessageManager::callAsync ([callback = onCommandLine, commandLine] {
        if (callback != nullptr)
            callback (commandLine);
    });
}

juce::Result InstanceChannel::sendToRunningInstance (const juce::File& folder, const juce::String& commandLine,
                                                     int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    const int folderFd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    sockaddr_un address;
    if (! makeAddress (folder, folderFd, address))
    {
        if (folderFd >= 0)
            ::close (folderFd);
        return juce::Result::fail ("the settings folder's path is too long for a local socket");
    }

    juce::String error = "no running instance answered";

    // The running instance may still be starting: try until the deadline.
    while (juce::Time::getMillisecondCounter() < deadline)
    {
        const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            break;

        // Only a failed connect is retried; once connected, the outcome is final, so a command
        // line is not sent twice.
        if (::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0)
        {
            error = "cannot connect to the running instance: " + juce::String (std::strerror (errno));
            ::close (fd);
            juce::Thread::sleep (100);
            continue;
        }

        const auto text = commandLine.toStdString();
        size_t sent = 0;
        bool ok = true;
        while (ok && sent < text.size())
        {
            if (! waitFor (fd, POLLOUT, deadline))
                ok = false;
            else
            {
                // MSG_NOSIGNAL turns a vanished receiver into an error instead of a SIGPIPE, which
                // would end this process.
                const auto n = ::send (fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
                if (n < 0 && errno != EINTR)
                    ok = false;
                else if (n > 0)
                    sent += (size_t) n;
            }
        }
        ::shutdown (fd, SHUT_WR);

        char reply = 0;
        ok = ok && waitFor (fd, POLLIN, deadline) && ::recv (fd, &reply, 1, 0) == 1 && reply == acknowledgement;
        ::close (fd);
        if (folderFd >= 0)
            ::close (folderFd);
        return ok ? juce::Result::ok() : juce::Result::fail ("the running instance did not take the command line");
    }

    if (folderFd >= 0)
        ::close (folderFd);
    return juce::Result::fail (error);
}
