/*
 * Times one examination at a time on a second thread. begin and end change the shared state under
 * lock and notify changed; run sleeps until an examination starts, then waits for its deadline or
 * a change. After the first time-out it writes the message, calls the action and leaves its loop,
 * so nothing is watched from then on.
 */
#include "scanner/ScanWatchdog.h"
#include <limits>
#include <unistd.h>

int ScanWatchdog::getTimeoutMs()
{
    const auto text = juce::SystemStats::getEnvironmentVariable (timeoutVariable, {}).trim();
    // Digits only, so "-5" and "5s" give the default; "3000000000" passes this test but exceeds
    // int and gives it too.
    if (text.isNotEmpty() && text.containsOnly ("0123456789"))
    {
        const auto value = text.getLargeIntValue();
        if (value > 0 && value <= std::numeric_limits<int>::max())
            return (int) value;
    }
    return defaultTimeoutMs;
}

ScanWatchdog::ScanWatchdog (int timeout, std::function<void()> action)
    : timeoutMs (timeout), onTimeOut (std::move (action))
{
    thread = std::thread ([this] { run(); });
}

ScanWatchdog::~ScanWatchdog()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        stopping = true;
    }
    changed.notify_all();
    thread.join();
}

void ScanWatchdog::begin (const juce::String& fileOrIdentifier)
{
    // Everything the thread writes is made here: at a time-out the held
    // thread may hold any lock, the allocator's among them.
    const auto text = "Tamblin: the examination of " + fileOrIdentifier + " ran past its time-out of "
                      + juce::String (timeoutMs / 1000.0, 1) + " s\n";
    {
        const std::lock_guard<std::mutex> guard (lock);
        message = text.toStdString();
        examining = true;
        ++examination;
        startedAt = std::chrono::steady_clock::now();
    }
    changed.notify_all();
}

void ScanWatchdog::end()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        examining = false;
    }
    changed.notify_all();
}

void ScanWatchdog::run()
{
    std::unique_lock<std::mutex> guard (lock);
    while (! stopping)
    {
        if (! examining)
        {
            changed.wait (guard);
            continue;
        }

        // An end and a new begin can both happen before this thread gets the lock back; examining
        // then looks unchanged, and only the count shows that the deadline is an old one.
        const auto watched = examination;
        const auto deadline = startedAt + std::chrono::milliseconds (timeoutMs);
        const bool over = changed.wait_until (guard, deadline, [&]
        {
            return stopping || ! examining || examination != watched;
        });
        if (over)
            continue;

        [[maybe_unused]] const auto written = ::write (STDERR_FILENO, message.data(), message.size());
        // Released first, so the action runs without the lock.
        guard.unlock();
        if (onTimeOut)
            onTimeOut();
        return;
    }
}
