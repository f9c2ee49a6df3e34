#pragma once

#include <juce_core/juce_core.h>
#include <sys/types.h>

/** Runs a program for a test, with a time limit: its standard output and
    error go to files of their own (so a chatty child never blocks), it can
    be given extra environment variables, and it is killed when it runs too
    long.  Unlike juce::ChildProcess it tells a crash (death by a signal)
    from an exit status. */
class TimedProcess
{
public:
    TimedProcess();
    ~TimedProcess();

    /** Starts the program (arguments[0], an absolute path) with the
        current environment plus the given variables.  Open descriptors
        without close-on-exec are inherited, as with any fork and exec. */
    bool start (const juce::StringArray& arguments, const juce::StringPairArray& extraEnvironment = {});

    /** Waits until the program ends; false when it is still running after
        the time given, in which case it is killed. */
    bool waitForExit (int timeoutMs);

    bool isRunning();
    void kill();
    pid_t getProcessId() const { return pid; }

    /** After the program ended: its exit status, or the signal that ended
        it (0 when it exited). */
    int getExitCode() const { return exitCode; }
    int getTerminatingSignal() const { return terminatingSignal; }
    bool exitedWith (int status) const { return terminatingSignal == 0 && exitCode == status; }

    juce::String getStdOut() const;
    juce::String getStdErr() const;
    /** Both outputs and how the program ended, for failure messages. */
    juce::String describe() const;

    /** Runs a program to its end, or kills it after the time given. */
    static bool run (TimedProcess& process, const juce::StringArray& arguments, int timeoutMs,
                     const juce::StringPairArray& extraEnvironment = {});

private:
    bool reap (bool block);

    pid_t pid = -1;
    int exitCode = -1, terminatingSignal = 0;
    bool timedOut = false;
    juce::File outFile, errFile;

    JUCE_DECLARE_NON_COPYABLE (TimedProcess)
};
