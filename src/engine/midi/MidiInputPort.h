#pragma once

#include <juce_core/juce_core.h>

/** One open system MIDI input port.  It is opened by a MidiPortSystem with a
    juce::MidiInputCallback and delivers incoming messages to that callback on
    the MIDI system's thread, between start() and stop().

    Deleting the port waits for a callback that is running at that moment, so
    after the destructor returns the callback is never called again.  stop()
    alone only ends delivery of later messages. */
class MidiInputPort
{
public:
    virtual ~MidiInputPort() = default;

    /** The system's name of the port. */
    virtual juce::String getName() const = 0;

    virtual void start() = 0;
    virtual void stop() = 0;
};
