#pragma once

#include "engine/midi/MidiDeviceEventQueue.h"
#include "engine/midi/MidiDeviceProcessor.h"
#include "engine/midi/MidiInputPort.h"
#include "engine/midi/MidiListener.h"
#include "engine/midi/MidiOutputDevice.h"
#include <juce_audio_devices/juce_audio_devices.h>
#include <memory>

/** A graph node that delivers what arrives at a system MIDI input port into
    the graph, passes every message at once to a chosen output device (MIDI
    thru) and hands it at once to the registered MidiListeners.

    The MIDI thread queues each message with its arrival time in a lock-free
    queue; processBlock places the messages of the last block's span at their
    sample positions.  Messages that wait longer than a second (the graph was
    not running) are dropped rather than delivered late in a burst.

    Only whole, well-formed messages get in (isWellFormed): a message with a
    data byte of 0x80 or more, or one cut short, as JUCE's byte parser makes
    of damaged input, is dropped before it reaches the graph, the thru output
    or a listener (a plug-in given a controller number of 128 or more makes
    JUCE's VST3 host read out of bounds).

    The enabled flag gates everything: a disabled input feeds neither the
    graph nor its thru output nor its listeners, although its port stays open.

    Listeners and the thru output are changed on the message thread and used
    on the MIDI thread, each under a lock that both hold only briefly; the
    audio thread takes neither. */
class MidiInputDevice : public MidiDeviceProcessor,
                        public juce::MidiInputCallback
{
public:
    explicit MidiInputDevice (int hardwareIndex);
    ~MidiInputDevice() override;

    /** Message thread.  Nothing when the index is the current one.  Below 0
        the port is stopped and closed.  Otherwise the port at that index is
        opened with this device as its callback (an open port is closed
        first); when it opened an empty label takes the port's name and the
        port is started; when it did not, the device has no port and its
        index becomes missingPort. */
    void setHardwareIndex (int index) override;

    /** The open port's system name, "No Device" without one. */
    juce::String getHardwareName() const override;
    bool hasPort() const override { return port != nullptr; }

    /** Message thread: registers a listener (ignored when null or already
        registered). */
    void addMidiListener (MidiListener* listener);

    /** Message thread, or a listener on the MIDI thread during its own call:
        unregisters the listener.  Once this returns the listener is not
        called again. */
    void removeMidiListener (MidiListener* listener);

    bool hasMidiListener (MidiListener* listener) const;
    int getNumMidiListeners() const;

    /** Message thread: sets the MIDI thru output (null for none).  With
        missing set the stored thru output does not exist: the id becomes -2
        and there is no output. */
    void setThruDevice (MidiOutputDevice* output, bool missing);

    /** The thru output's id: -1 none, -2 missing. */
    int getThruDeviceId() const;

    /** The thru output, null when none or when it was deleted. */
    MidiOutputDevice* getThruDevice() const;

    /** "Device Missing" for -2, "Not Connected" for -1, else the thru
        output's label, or "" when that output no longer exists. */
    juce::String getThruDeviceName() const;

    /** How many incoming messages were lost because the queue into the graph
        was full. */
    int getNumDroppedMessages() const noexcept { return queue.getNumDropped(); }

    /** Whether the bytes are one whole MIDI message: a status byte (not
        0xF7) followed by exactly the number of data bytes its kind takes, or
        a system-exclusive message from 0xF0 to 0xF7; every data byte below
        0x80. */
    static bool isWellFormed (const juce::uint8* data, int numBytes) noexcept;

    /** MIDI thread: the system delivers an incoming message here; one that
        is not well formed is dropped. */
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    // juce::AudioProcessor
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return true; }

    /** Messages older than this when the graph takes them are dropped. */
    static constexpr double maxMessageAgeMs = 1000.0;

private:
    void closePort();

    std::unique_ptr<MidiInputPort> port; // message thread only

    std::atomic<double> sampleRate { 44100.0 };
    MidiDeviceEventQueue queue; // MIDI thread -> audio thread

    juce::CriticalSection listenerLock; // re-entrant: a listener may remove itself
    juce::Array<MidiListener*> listeners;
    int dispatchIndex = -1; // the listener being called on the MIDI thread

    // Guarded by MidiOutputDevice::getThruLock().
    juce::WeakReference<MidiOutputDevice> thruDevice;
    int thruDeviceId = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiInputDevice)
};
