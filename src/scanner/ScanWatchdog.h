#pragma once

#include <juce_core/juce_core.h>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

/** Watches, from a thread of its own, how long the examination of one
    plug-in file takes.  A plug-in that never returns holds the message
    thread for good, and nothing can take it back from there; when an
    examination runs past the time-out the watchdog writes its message to
    standard error and calls the action it was given, on its own thread,
    while the message thread is still held.  Tamblin's action ends the held
    program the way a crash does (see NewScannerApplication).

    The time-out is long enough for slow, honest plug-ins on a loaded
    machine (a plug-in that starts a bridge or a Windows emulation first may
    take tens of seconds), and short enough that one bad file cannot stall a
    scan for long.  The environment variable named by timeoutVariable sets
    another time-out in milliseconds (tests).

    begin and end are called on the message thread, around each
    examination. */
class ScanWatchdog
{
public:
    static constexpr int defaultTimeoutMs = 90 * 1000;
    static constexpr const char* timeoutVariable = "TAMBLIN_EXAMINATION_TIMEOUT_MS";

    /** The time-out in use: the variable's value when it is a positive
        number, else the default. */
    static int getTimeoutMs();

    ScanWatchdog (int timeoutMs, std::function<void()> onTimeOut);
    /** Stops the thread (an examination still watched is forgotten). */
    ~ScanWatchdog();

    /** An examination of the named file starts now. */
    void begin (const juce::String& fileOrIdentifier);
    /** The examination has ended. */
    void end();

    int getTimeout() const noexcept { return timeoutMs; }

private:
    void run();

    const int timeoutMs;
    const std::function<void()> onTimeOut;

    std::mutex lock;
    std::condition_variable changed;
    bool stopping = false, examining = false;
    unsigned long examination = 0;
    std::chrono::steady_clock::time_point startedAt;
    std::string message; // prepared on the message thread

    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (ScanWatchdog)
};
