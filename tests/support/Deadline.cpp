/*
 * Starts a thread that waits on a condition variable until the destructor sets done or the time
 * runs out, whichever comes first.
 */
#include "support/Deadline.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>

Deadline::Deadline (int milliseconds, juce::String whatRuns)
{
    watcher = std::thread ([this, milliseconds, whatRuns]
    {
        std::unique_lock<std::mutex> lock (mutex);
        if (! finished.wait_for (lock, std::chrono::milliseconds (milliseconds), [this] { return done; }))
        {
            std::fprintf (stderr, "\nDeadline: %s did not finish within %d ms\n", whatRuns.toRawUTF8(), milliseconds);
            std::fflush (stderr);
            // _Exit runs no destructors or atexit handlers, which could themselves wait for the
            // stuck step.
            std::_Exit (124);
        }
    });
}

Deadline::~Deadline()
{
    {
        std::lock_guard<std::mutex> lock (mutex);
        done = true;
    }
    finished.notify_all();
    watcher.join();
}
