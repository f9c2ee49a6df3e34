#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** One open system MIDI output port.  sendMessageNow is not safe to call
    from two threads at once: the device that owns the port serialises every
    send on it. */
class MidiOutputPort
{
public:
    virtual ~MidiOutputPort() = default;

    /** The system's name of the port. */
    virtual juce::String getName() const = 0;

    /** Sends the message at once; false when the system refused it. */
    virtual bool sendMessageNow (const juce::MidiMessage& message) = 0;
};
