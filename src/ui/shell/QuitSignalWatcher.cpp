#include "ui/shell/QuitSignalWatcher.h"
#include <atomic>
#include <csignal>

namespace
{
std::atomic<int> pendingQuitSignals { 0 };

extern "C" void noteQuitSignal (int) { pendingQuitSignals.fetch_add (1); }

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
    pendingQuitSignals = 0;
    installHandlers();
    startTimer (50);
}

void QuitSignalWatcher::installHandlers()
{
    setHandler (SIGTERM, noteQuitSignal);
    setHandler (SIGINT, noteQuitSignal);
}

QuitSignalWatcher::~QuitSignalWatcher()
{
    stopTimer();
    setHandler (SIGTERM, SIG_DFL);
    setHandler (SIGINT, SIG_DFL);
}

void QuitSignalWatcher::timerCallback()
{
    if (pendingQuitSignals.exchange (0) > 0 && onQuitRequested != nullptr)
        onQuitRequested();
}
