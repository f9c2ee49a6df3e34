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
#include "support/TestDisplayPool.h"
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <X11/Xlib.h>
#include <atomic>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <string>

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

    TestDisplayPool::takeOne();
    XInitThreads();
    XSetErrorHandler (ignoreXErrors);
    XSetIOErrorHandler (ignoreXIOErrors);

    juce::ScopedJuceInitialiser_GUI juce;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    return RUN_ALL_TESTS();
}
