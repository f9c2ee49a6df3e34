/*
 * Forks a jackd with the dummy driver, waits for it with jack_wait and only then points
 * JACK_DEFAULT_SERVER at it. The destructor restores the variable first and then ends the child.
 */
#include "support/JackDummyServer.h"
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
bool waitForExit (pid_t pid, int timeoutMs)
{
    for (int waited = 0; waited <= timeoutMs; waited += 10)
    {
        int status = 0;
        // WNOHANG makes this a poll, and a match also reaps the child. A timeout of 0 still polls
        // once.
        if (waitpid (pid, &status, WNOHANG) == pid)
            return true;
        juce::Thread::sleep (10);
    }
    return false;
}
} // namespace

JackDummyServer::JackDummyServer (int sampleRate, int blockSize)
{
    name = "velarion-test-" + juce::String (getpid()) + "-" + juce::String (juce::Random::getSystemRandom().nextInt (1000000));

    if (auto* previous = std::getenv ("JACK_DEFAULT_SERVER"))
    {
        previousServer = previous;
        hadPreviousServer = true;
    }

    const juce::StringArray arguments { "jackd", "-n", name, "-d", "dummy",
                                        "-r", juce::String (sampleRate), "-p", juce::String (blockSize) };
    // Built before the fork, so that the child has no strings to make; the pointers stay valid
    // while arguments lives.
    std::vector<char*> argv;
    for (auto& a : arguments)
        argv.push_back (const_cast<char*> (a.toRawUTF8()));
    argv.push_back (nullptr);

    // The server ends with this process, even when a test crashes.
    pid = fork();
    if (pid == 0)
    {
        prctl (PR_SET_PDEATHSIG, SIGTERM);
        const int devNull = open ("/dev/null", O_WRONLY);
        dup2 (devNull, STDOUT_FILENO);
        dup2 (devNull, STDERR_FILENO);
        execvp ("jackd", argv.data());
        // _exit keeps the child from running the parent's atexit handlers or flushing its copied
        // stdio buffers.
        _exit (127);
    }

    if (pid < 0)
        return;

    juce::ChildProcess wait;
    // On failure running stays false and the environment untouched, but the destructor still ends
    // the child.
    if (wait.start (juce::StringArray { "jack_wait", "-s", name, "-w", "-t", "10" }, 0)
        && wait.waitForProcessToFinish (15000) && wait.getExitCode() == 0)
    {
        running = true;
        setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);
    }
}

JackDummyServer::~JackDummyServer()
{
    if (hadPreviousServer)
        setenv ("JACK_DEFAULT_SERVER", previousServer.toRawUTF8(), 1);
    else
        unsetenv ("JACK_DEFAULT_SERVER");

    if (pid > 0)
    {
        kill (pid, SIGTERM);
        if (! waitForExit (pid, 5000))
        {
            kill (pid, SIGKILL);
            waitForExit (pid, 5000);
        }
    }
}
