// The main of every test program: a running JUCE message manager (so tests
// can use timers and async calls, pumped with runDispatchLoopUntil) and an X
// error handler, which JUCE installs only inside an application object,
// on an X display of its own among those the test command started.
//
// The program fails when JUCE's leak detector reports an object still alive
// at exit.  Those reports are written to std::cerr while static objects are
// destroyed, after main has returned: a watcher on std::cerr notes them, and
// a handler registered with atexit before any JUCE object exists (so it runs
// after every report) ends the program with leakExitCode.
//
// A case that hangs is killed by CTest after its limit (600 s for most;
// see tests/CMakeLists.txt) with nothing to show where it stood.  A watch
// thread writes the stacks of every thread to stderr once, when one case
// has run for stacksAfterSeconds, shortly before that limit, and lets it
// go on: a case with a longer limit just shows where it was at the time.
#include "support/GdbStacks.h"
#include "support/TestDisplayPool.h"
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <X11/Xlib.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
int ignoreXErrors (Display*, XErrorEvent*) { return 0; }
int ignoreXIOErrors (Display*) { return 0; }

constexpr int leakExitCode = 86;

/** Passes everything on to the stream buffer it replaces and notes whether a
    line held JUCE's leak report. */
class LeakReportWatcher : public std::streambuf
{
public:
    explicit LeakReportWatcher (std::streambuf* original) : target (original) {}

    static inline std::atomic<bool> leakReported { false };

protected:
    int overflow (int c) override
    {
        if (c == traits_type::eof())
            return target->pubsync() == 0 ? traits_type::not_eof (c) : traits_type::eof();

        note ((char) c);
        return target->sputc ((char) c);
    }

    std::streamsize xsputn (const char* text, std::streamsize count) override
    {
        for (std::streamsize i = 0; i < count; ++i)
            note (text[i]);
        return target->sputn (text, count);
    }

    int sync() override { return target->pubsync(); }

private:
    void note (char c)
    {
        const std::lock_guard<std::mutex> lock (lineLock);
        if (c == '\n')
        {
            if (line.find ("*** Leaked objects detected") != std::string::npos)
                leakReported = true;
            line.clear();
        }
        else if (line.size() < 200)
        {
            line += c;
        }
    }

    std::streambuf* target;
    std::mutex lineLock;
    std::string line;
};

/** Seconds a case runs before the watch writes every thread's stack:
    a minute below CTest's usual limit, so that gdb is done before the kill. */
constexpr int stacksAfterSeconds = 540;

/** Notes when each case starts; a thread of its own looks once a second
    and writes the stacks of a case that has run too long (gdb, attached
    from outside for at most 50 s; the program goes on once it has
    detached). */
class HangWatch : public ::testing::EmptyTestEventListener
{
public:
    static void start()
    {
        ::testing::UnitTest::GetInstance()->listeners().Append (new HangWatch());
        std::thread (watch).detach();
    }

private:
    void OnTestStart (const ::testing::TestInfo&) override { startedAt = secondsNow(); }
    void OnTestEnd (const ::testing::TestInfo&) override { startedAt = 0; }

    static long long secondsNow()
    {
        return std::chrono::duration_cast<std::chrono::seconds> (std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    static void watch()
    {
        long long reported = 0;
        for (;;)
        {
            std::this_thread::sleep_for (std::chrono::seconds (1));
            const auto started = startedAt.load();
            if (started == 0 || started == reported || secondsNow() - started < stacksAfterSeconds)
                continue;

            reported = started;
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            std::fprintf (stderr, "\n--- %s.%s has run for %d s; the stacks of every thread:\n",
                          info != nullptr ? info->test_suite_name() : "?", info != nullptr ? info->name() : "?",
                          stacksAfterSeconds);
            std::fflush (stderr);
            std::fputs (GdbStacks::ofProcess (getpid(), 50000).toRawUTF8(), stderr);
            std::fputs ("--- end of stacks\n", stderr);
            std::fflush (stderr);
        }
    }

    static inline std::atomic<long long> startedAt { 0 };
};

void failOnLeakReports()
{
    std::cerr.flush();
    if (LeakReportWatcher::leakReported)
    {
        std::fputs ("Test program failed: JUCE reported leaked objects at exit (see above).\n", stderr);
        std::_Exit (leakExitCode);
    }
}
} // namespace

int main (int argc, char** argv)
{
    // Never deleted: the reports come after every static object that could own it.
    std::cerr.rdbuf (new LeakReportWatcher (std::cerr.rdbuf()));
    std::atexit (failOnLeakReports);

    ::testing::InitGoogleTest (&argc, argv);
    HangWatch::start();

    TestDisplayPool::takeOne();
    XInitThreads();
    XSetErrorHandler (ignoreXErrors);
    XSetIOErrorHandler (ignoreXIOErrors);

    juce::ScopedJuceInitialiser_GUI juce;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    return RUN_ALL_TESTS();
}
