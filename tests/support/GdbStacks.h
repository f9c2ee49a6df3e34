#pragma once

#include <juce_core/juce_core.h>
#include <sys/types.h>

/** Every thread's stack of a program as gdb prints them (innermost frame
    first), for failure messages and hang reports.  gdb (/usr/bin/gdb, run
    without init files through TimedProcess, so from any thread and without
    the message loop) is killed when it runs longer than the time given.
    When it cannot be started or does not finish, a line in parentheses
    saying so (with what it wrote until then) takes the stacks' place: the
    text always goes into a message as it is. */
struct GdbStacks
{
    /** Of a running process, with gdb attached for the moment: the process
        stands still while gdb reads them and goes on once gdb detached.
        At most 40 frames a thread. */
    static juce::String ofProcess (pid_t pid, int timeoutMs);

    /** Of a process running under valgrind (the program given), through
        valgrind's own debugger server: attached directly, gdb would see
        valgrind's threads.  At most 40 frames a thread. */
    static juce::String ofProcessUnderValgrind (pid_t pid, const juce::File& program, int timeoutMs);

    /** Of the program that left the core file when it crashed. */
    static juce::String ofCore (const juce::File& program, const juce::File& core, int timeoutMs, int frames = 40);
};
