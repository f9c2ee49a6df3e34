#pragma once

#include "engine/midi/MidiPortSystem.h"
#include <memory>
#include <mutex>

/** MIDI inputs from named pipes (FIFOs), for machines without an ALSA
    sequencer: every FIFO directly in one folder is an input port named after
    its file name (the folder's "Show Pedal" is the port "Show Pedal"),
    listed sorted by name.  Nothing else in the folder is a port, and a
    link to a FIFO is not one either.  There are no output ports.

    Whatever writes raw MIDI bytes into a port's FIFO plays into that port,
    as a MIDI interface would: the bytes go through a MidiByteStreamParser
    (running status, real-time bytes alone, whole system-exclusive messages
    up to a cap, broken messages dropped).

    Threads: the port lists and openInput are called on the message thread
    (as MidiPortSystem's calls are).  Each open input port reads its FIFO on
    a thread of its own, from opening to deletion, and calls its callback on
    that thread, with the time juce::Time::getMillisecondCounter() * 0.001,
    between start() and stop() (bytes read while stopped are dropped).  As
    with ALSA's single MIDI thread, the callbacks of all the system's ports
    never run at once: they share one lock.  The
    thread waits for bytes with a short timeout, so stop() takes effect at
    once and deleting the port returns promptly even while a writer keeps
    the FIFO open; deleting the port waits for a callback that is running,
    and no callback comes after the destructor.  The port itself keeps a
    writing end of its FIFO open, so that a writer closing never leaves the
    reader at an end of file.

    Ports may outlive the port system; a port is never deleted from a
    callback (its own or another port's). */
class PipeMidiPortSystem : public MidiPortSystem
{
public:
    /** The environment variable that names the folder of the program's
        pipes. */
    static constexpr const char* environmentVariable = "VELARION_MIDI_PIPES";

    explicit PipeMidiPortSystem (const juce::File& folder);

    /** A port system on the folder that the environment variable names,
        or null when it is unset or names no folder. */
    static std::unique_ptr<PipeMidiPortSystem> createFromEnvironment();

    const juce::File& getFolder() const noexcept { return folder; }

    juce::StringArray getInputNames() override;
    juce::StringArray getOutputNames() override;
    std::unique_ptr<MidiInputPort> openInput (int index, juce::MidiInputCallback& callback) override;
    std::unique_ptr<MidiOutputPort> openOutput (int index) override;

    /** How long the reading thread waits for bytes before it looks again
        whether it must end. */
    static constexpr int pollIntervalMs = 50;

private:
    const juce::File folder;
    const std::shared_ptr<std::mutex> deliveryLock = std::make_shared<std::mutex>();

    JUCE_DECLARE_NON_COPYABLE (PipeMidiPortSystem)
};
