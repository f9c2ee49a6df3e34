/*
 * Builds gdb command lines for a live process, a process under valgrind and a core file, and sends
 * them all through one helper that returns gdb's output or a line in parentheses.
 */
#include "support/GdbStacks.h"
#include "support/TimedProcess.h"

namespace
{
constexpr const char* gdb = "/usr/bin/gdb";

/** Runs gdb in batch mode with the commands, after which it detaches from
    a process it attached to and ends. */
juce::String runGdb (const juce::StringArray& commands, const juce::StringArray& target, int timeoutMs)
{
    juce::StringArray arguments { gdb, "-batch", "-nx", "-ex", "set pagination off" };
    for (const auto& command : commands)
        arguments.addArray ({ "-ex", command });
    arguments.addArray (target);

    TimedProcess process;
    if (! process.start (arguments))
        return "(gdb did not start: " + juce::String (gdb) + ")\n";
    if (! process.waitForExit (timeoutMs))
        return "(gdb did not finish: " + process.describe() + ")\n";
    // Standard error goes after the stacks, so gdb's own complaints are kept, but not in the order
    // they were printed.
    return process.getStdOut() + process.getStdErr();
}
} // namespace

juce::String GdbStacks::ofProcess (pid_t pid, int timeoutMs)
{
    return runGdb ({ "thread apply all bt 40" }, { "-p", juce::String ((int) pid) }, timeoutMs);
}

juce::String GdbStacks::ofProcessUnderValgrind (pid_t pid, const juce::File& program, int timeoutMs)
{
    const auto server = "target remote | /usr/bin/vgdb --pid=" + juce::String ((int) pid);
    // The order matters: connect through vgdb, print the stacks, then detach so that the program
    // can go on.
    return runGdb ({ server, "thread apply all bt 40", "detach" }, { program.getFullPathName() }, timeoutMs);
}

juce::String GdbStacks::ofCore (const juce::File& program, const juce::File& core, int timeoutMs, int frames)
{
    return runGdb ({ "thread apply all bt " + juce::String (frames) },
                   { program.getFullPathName(), core.getFullPathName() }, timeoutMs);
}
