#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class MidiInputDevice;

/** Receives every message that arrives at a MIDI input device it is
    registered with (MidiInputDevice::addMidiListener).

    handleMidiMessage is called on the MIDI system's thread, at once, while
    the input holds the lock of its listener list: hand the work elsewhere
    (a MidiMessageFifo, an atomic flag) and return quickly.  Never wait for
    the message thread in here: the message thread may be waiting for that
    lock to register or remove a listener.  A listener may remove itself (or
    others) from the input during the call.  Once removeMidiListener has
    returned, the listener is not called again and may be deleted. */
class MidiListener
{
public:
    virtual ~MidiListener() = default;

    virtual void handleMidiMessage (MidiInputDevice* source, const juce::MidiMessage& message) = 0;
};
