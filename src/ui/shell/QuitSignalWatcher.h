#pragma once

#include <juce_events/juce_events.h>
#include <functional>

/** Turns SIGTERM and SIGINT into a normal quit: the handlers (installed by
    the constructor, in place of JUCE's, which stops the message loop without
    the quit sequence) only write a byte into a pipe, and the message loop,
    which watches the pipe, calls onQuitRequested when signals came.
    Nothing runs while no signal comes.  The destructor puts the default
    handlers back. */
class QuitSignalWatcher
{
public:
    explicit QuitSignalWatcher (std::function<void()> onQuitRequested);
    ~QuitSignalWatcher();

    /** Installs the handlers again, over any that a library installed
        meanwhile (the JACK client library sets its own). */
    void installHandlers();

private:
    void readSignals (int fd);

    std::function<void()> onQuitRequested;
    int pipeEnds[2] { -1, -1 };

    JUCE_DECLARE_NON_COPYABLE (QuitSignalWatcher)
};
