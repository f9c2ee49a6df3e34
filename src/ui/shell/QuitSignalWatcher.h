#pragma once

#include <juce_events/juce_events.h>
#include <functional>

/** Turns SIGTERM and SIGINT into a normal quit: the handlers (installed by
    the constructor, in place of JUCE's, which stops the message loop without
    the quit sequence) only set a flag, and a timer on the message thread
    calls onQuitRequested once per signal received.  The destructor puts the
    default handlers back. */
class QuitSignalWatcher : private juce::Timer
{
public:
    explicit QuitSignalWatcher (std::function<void()> onQuitRequested);
    ~QuitSignalWatcher() override;

    /** Installs the handlers again, over any that a library installed
        meanwhile (the JACK client library sets its own). */
    void installHandlers();

private:
    void timerCallback() override;

    std::function<void()> onQuitRequested;

    JUCE_DECLARE_NON_COPYABLE (QuitSignalWatcher)
};
