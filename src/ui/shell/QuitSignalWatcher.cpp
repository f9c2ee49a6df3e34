/*
 * Carries a signal out of the handler into the message loop through a pipe. The process-wide
 * signalPipe links the plain C handler to the watcher, so one watcher is served at a time.
 */
#include "ui/shell/QuitSignalWatcher.h"
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// The write end of the current watcher's pipe (-1: none); a signal handler
// may only do async-signal-safe things, and write is one.
std::atomic<int> signalPipe { -1 };

extern "C" void noteQuitSignal (int)
{
    const int fd = signalPipe.load();
    if (fd >= 0)
    {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write (fd, &byte, 1);
    }
}

void setHandler (int signal, void (*handler) (int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction (signal, &action, nullptr);
}
} // namespace

QuitSignalWatcher::QuitSignalWatcher (std::function<void()> callback) : onQuitRequested (std::move (callback))
{
    // Non-blocking at both ends: a full pipe cannot stall the handler, and the reading loop ends
    // once the pipe is empty.
    if (::pipe2 (pipeEnds, O_CLOEXEC | O_NONBLOCK) == 0)
    {
        signalPipe = pipeEnds[1];
        juce::LinuxEventLoop::registerFdCallback (pipeEnds[0], [this] (int fd) { readSignals (fd); });
    }
    installHandlers();
}

void QuitSignalWatcher::installHandlers()
{
    setHandler (SIGTERM, noteQuitSignal);
    setHandler (SIGINT, noteQuitSignal);
}

QuitSignalWatcher::~QuitSignalWatcher()
{
    // Undone in this order so that a later signal finds no closed descriptor to write to.
    setHandler (SIGTERM, SIG_DFL);
    setHandler (SIGINT, SIG_DFL);
    signalPipe = -1;
    if (pipeEnds[0] >= 0)
    {
        juce::LinuxEventLoop::unregisterFdCallback (pipeEnds[0]);
        ::close (pipeEnds[0]);
        ::close (pipeEnds[1]);
    }
}

void QuitSignalWatcher::readSignals (int fd)
{
    char bytes[16];
    int received = 0;
    // Empties the pipe first, so three signals waiting together give one quit request.
    for (ssize_t n; (n = ::read (fd, bytes, sizeof (bytes))) > 0;)
        received += (int) n;

    if (received > 0 && onQuitRequested != nullptr)
        onQuitRequested();
}
