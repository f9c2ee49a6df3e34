/*
 * Runs a child program through posix_spawn() and collects it with waitpid(), its output going to
 * two temporary files that live as long as the object. start() sets pid; reap() stores how the
 * child ended and clears pid again, and isRunning(), waitForExit() and kill() all go through it.
 * The results are therefore valid once one of these has seen the end. After that the object can
 * start another program, which overwrites both files.
 */
#include "support/TimedProcess.h"
#include "support/TestHelpers.h"
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

TimedProcess::TimedProcess()
{
    // Creating the files at once keeps two runners of one program apart.
    outFile = TestHelpers::unusedTemporaryFile ("velarion-test-stdout", ".txt");
    outFile.create();
    errFile = TestHelpers::unusedTemporaryFile ("velarion-test-stderr", ".txt");
    errFile.create();
}

TimedProcess::~TimedProcess()
{
    kill();
    outFile.deleteFile();
    errFile.deleteFile();
}

bool TimedProcess::start (const juce::StringArray& arguments, const juce::StringPairArray& extraEnvironment)
{
    jassert (pid < 0 && ! arguments.isEmpty());

    std::vector<std::string> argStrings, envStrings;
    for (auto& a : arguments)
        argStrings.push_back (a.toStdString());

    // Inherited variables that the caller overrides are left out, so the child does not get two
    // entries of one name: with HOME given, the old HOME entry is skipped and the new one added
    // below.
    for (char** e = environ; *e != nullptr; ++e)
    {
        const juce::String entry (*e);
        if (! extraEnvironment.containsKey (entry.upToFirstOccurrenceOf ("=", false, false)))
            envStrings.push_back (*e);
    }
    for (auto& key : extraEnvironment.getAllKeys())
        envStrings.push_back ((key + "=" + extraEnvironment[key]).toStdString());

    // The pointers are taken once both string vectors are complete, since a push_back() that
    // reallocates would leave earlier ones dangling.
    std::vector<char*> argv, envp;
    for (auto& s : argStrings)
        argv.push_back (s.data());
    argv.push_back (nullptr);
    for (auto& s : envStrings)
        envp.push_back (s.data());
    envp.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, outFile.getFullPathName().toRawUTF8(),
                                      O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen (&actions, 2, errFile.getFullPathName().toRawUTF8(),
                                      O_WRONLY | O_CREAT | O_TRUNC, 0644);

    const int result = posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy (&actions);
    // posix_spawn() reports failure by its return value and may leave pid undefined, so pid is
    // reset for the next start().
    if (result != 0)
    {
        pid = -1;
        return false;
    }
    exitCode = -1;
    terminatingSignal = 0;
    timedOut = false;
    return true;
}

bool TimedProcess::reap (bool block)
{
    if (pid < 0)
        return true;
    int status = 0;
    const auto r = waitpid (pid, &status, block ? 0 : WNOHANG);
    if (r == 0 || (r < 0 && errno == EINTR))
        return false;
    if (r == pid)
    {
        if (WIFEXITED (status))
            exitCode = WEXITSTATUS (status);
        else if (WIFSIGNALED (status))
            terminatingSignal = WTERMSIG (status);
    }
    // Once collected, the id may be reused by the system, so it is forgotten here and kill()
    // cannot hit a stranger.
    pid = -1;
    return true;
}

bool TimedProcess::isRunning() { return ! reap (false); }

bool TimedProcess::waitForExit (int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! reap (false))
    {
        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
        {
            // Kept apart from the signal, since kill() leaves SIGKILL in terminatingSignal as an
            // outside kill would; describe() tests this flag first.
            timedOut = true;
            kill();
            return false;
        }
        juce::Thread::sleep (5);
    }
    return true;
}

void TimedProcess::kill()
{
    if (pid > 0)
    {
        ::kill (pid, SIGKILL);
        reap (true);
    }
}

juce::String TimedProcess::getStdOut() const { return outFile.loadFileAsString(); }
juce::String TimedProcess::getStdErr() const { return errFile.loadFileAsString(); }

juce::String TimedProcess::describe() const
{
    juce::String text;
    if (timedOut)
        text << "timed out and was killed\n";
    else if (terminatingSignal != 0)
        text << "ended by signal " << terminatingSignal << "\n";
    else
        text << "exit status " << exitCode << "\n";
    return text << "--- stdout:\n" << getStdOut() << "--- stderr:\n" << getStdErr();
}

// True means that the program ended in time, even by a crash or with a failing status;
// exitedWith() tells those apart.
bool TimedProcess::run (TimedProcess& process, const juce::StringArray& arguments, int timeoutMs,
                        const juce::StringPairArray& extraEnvironment)
{
    return process.start (arguments, extraEnvironment) && process.waitForExit (timeoutMs);
}
