/*
 * Registers a pipe's read end with JUCE's Linux event loop; one byte from wake() keeps it ready
 * until the destructor.
 */
#include "base/MessageLoopWaker.h"
#include <juce_events/juce_events.h>
#include <fcntl.h>
#include <unistd.h>

MessageLoopWaker::MessageLoopWaker()
{
    if (::pipe2 (ends, O_CLOEXEC | O_NONBLOCK) != 0)
    {
        // With both ends at -1, wake() and the destructor do nothing.
        ends[0] = ends[1] = -1;
        return;
    }
    // Nothing is read: once written, the pipe stays ready.
    juce::LinuxEventLoop::registerFdCallback (ends[0], [] (int) {});
}

MessageLoopWaker::~MessageLoopWaker()
{
    if (ends[0] < 0)
        return;
    juce::LinuxEventLoop::unregisterFdCallback (ends[0]);
    ::close (ends[0]);
    ::close (ends[1]);
}

void MessageLoopWaker::wake()
{
    if (ends[1] < 0)
        return;
    const char byte = 1;
    // The pipe does not block, and a full one is readable already, so the result does not matter.
    [[maybe_unused]] const auto written = ::write (ends[1], &byte, 1);
}
