#pragma once

#include "engine/midi/MidiInputPort.h"
#include "engine/midi/MidiOutputPort.h"
#include <juce_audio_devices/juce_audio_devices.h>
#include <memory>

/** The system's MIDI ports: lists their names and opens them by index in
    those lists.  The program uses the ALSA ports through JUCE; tests install
    a port system of their own that injects incoming messages and records what
    is sent.  With no ports at all (no ALSA sequencer) both lists are empty
    and nothing opens.

    All calls are made on the message thread. */
class MidiPortSystem
{
public:
    virtual ~MidiPortSystem() = default;

    /** The names of the input ports, in the system's order. */
    virtual juce::StringArray getInputNames() = 0;

    /** The names of the output ports, in the system's order. */
    virtual juce::StringArray getOutputNames() = 0;

    /** Opens the input port at that index (not started yet) with the given
        callback; null when there is no such port or it cannot be opened. */
    virtual std::unique_ptr<MidiInputPort> openInput (int index, juce::MidiInputCallback& callback) = 0;

    /** Opens the output port at that index; null when there is no such port
        or it cannot be opened. */
    virtual std::unique_ptr<MidiOutputPort> openOutput (int index) = 0;

    /** The index of the FIRST input (or output) port with exactly that name,
        -1 when no port has it.  Stored set-ups find their ports by name,
        because the system renumbers ports as they come and go. */
    int findInputIndex (const juce::String& name);
    int findOutputIndex (const juce::String& name);

    /** The port system in use.  Until one is installed, the ALSA one. */
    static MidiPortSystem& get();

    /** Installs a port system (nullptr puts the ALSA one back).  The caller
        keeps ownership and removes it before deleting it. */
    static void install (MidiPortSystem* system);
};
