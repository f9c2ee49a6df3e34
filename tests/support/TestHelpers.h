#pragma once

#include <juce_events/juce_events.h>
#include <functional>

/** Small helpers shared by the tests. */
namespace TestHelpers
{
/** Runs the message loop until the condition holds or the time is up;
    returns whether the condition held. */
bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs = 5000);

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
} // namespace TestHelpers
