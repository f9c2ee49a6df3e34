#pragma once

#include <juce_core/juce_core.h>
#include <condition_variable>
#include <mutex>
#include <thread>

/** A time limit for one step of a test that might never return (a parser
    caught in an endless loop cannot be stopped from outside).  A watching
    thread waits for the Deadline to be destroyed; when the time is up
    first, it prints what hung and ends the test program with exit status
    124, so the test fails at once instead of at CTest's timeout. */
class Deadline
{
public:
    Deadline (int milliseconds, juce::String whatRuns);
    ~Deadline();

private:
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread watcher;

    JUCE_DECLARE_NON_COPYABLE (Deadline)
};
