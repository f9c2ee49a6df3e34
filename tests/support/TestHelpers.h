#pragma once

#include <juce_events/juce_events.h>
#include <functional>
#include <string>
#include <vector>

/** Small helpers shared by the tests. */
namespace TestHelpers
{
/** How many times slower than a quiet machine a test's waits allow for: a
    CI machine running two test runs and a build side by side can be that
    slow, and a wait for an event ends when the event comes, so a generous
    limit costs time only when the test fails anyway. */
constexpr int slowMachineFactor = 10;

/** A wait's limit for a loaded machine: what a quiet one needs, times
    slowMachineFactor. */
constexpr int generousMs (int quietMachineMs) { return quietMachineMs * slowMachineFactor; }

/** Runs the message loop until the condition holds or the time is up;
    returns whether the condition held.  The time given is what a quiet
    machine needs: the wait allows generousMs of it. */
bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs = 5000);

/** Takes an exclusive lock on one of the files (created as needed, closed
    on exec) that no other process holds, waiting while all are held; says
    on stderr once it has waited 30 s for the named thing.  The descriptor
    holds the lock until it is closed or the process ends, and `taken`
    (when given) gets the index of its file; -1 when none of the files can
    be opened. */
int lockOneOf (const std::vector<std::string>& paths, const std::string& whatFor, size_t* taken = nullptr);

/** Runs the message loop for the given time. */
void runMessageLoopFor (int milliseconds);

/** True when an X display is available (window tests skip without one). */
bool hasDisplay();

/** A folder of the build tree (e.g. where test plug-ins are built). */
juce::File buildFolder();

/** A folder of the source tree. */
juce::File sourceFolder();

/** A folder kept for test artefacts (screenshots), inside the build tree. */
juce::File artefactFolder();

/** A name in the temporary folder that no file has, made of the stem and
    this process's id: test programs run side by side (ctest runs each case
    as a process of its own, and two runs can share a machine), and two
    taking the first free name of one stem at once would share the file. */
juce::File unusedTemporaryFile (const juce::String& stem, const juce::String& suffix = {});
} // namespace TestHelpers
