#pragma once

#include "engine/midi/MidiDeviceEventQueue.h"
#include "engine/midi/MidiDeviceProcessor.h"
#include "engine/midi/MidiOutputPort.h"
#include <memory>
#include <mutex>

/** A graph node that sends the MIDI the graph routes to it out of a system
    MIDI output port, each message at its time within the block.

    processBlock (audio or worker thread) never blocks or allocates: it
    copies the block's events with their due times (now + sample position x
    1000 / sample rate, in milliseconds) into a preallocated lock-free queue
    and wakes the device's sender thread, which sends every message when it
    is due: in time-stamp order, messages with equal stamps in the order they
    were queued.  Late messages are sent at once, never dropped, so a late
    note-off still ends its note.

    Every send on the port (the sender thread, MIDI thru from the MIDI
    thread, messages sent to all outputs from the message thread) goes
    through sendMessageNow, which serialises them with the port's lock.  The
    audio thread never takes that lock.

    The enabled flag only decides whether the device is offered as a MIDI
    thru target and in device choosers; a disabled output still sends what
    the graph routes to it. */
class MidiOutputDevice : public MidiDeviceProcessor
{
public:
    explicit MidiOutputDevice (int hardwareIndex);
    ~MidiOutputDevice() override;

    /** Message thread.  Nothing when the index is the current one.  Below 0
        the port is closed.  Otherwise the port at that index is opened (an
        open port is closed first); hardwareName becomes the system's name at
        that index; when the port opened an empty label takes that name,
        the sender thread runs and the device is open; when it did not, the
        device stays closed and its index becomes missingPort. */
    void setHardwareIndex (int index) override;

    juce::String getHardwareName() const override { return hardwareName; }
    bool hasPort() const override { return isOpen.load(); }

    /** Sends a message at once on the port; false without a port.  Any
        thread except the audio thread. */
    bool sendMessageNow (const juce::MidiMessage& message);

    /** How many messages were lost because the queue to the sender thread
        was full. */
    int getNumDroppedMessages() const noexcept { return queue.getNumDropped(); }

    /** The lock that guards every input's MIDI thru reference (on the MIDI
        thread) against the deletion of its output (on the message thread). */
    static juce::CriticalSection& getThruLock();

    // juce::AudioProcessor
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }

private:
    class Sender;

    void closePort();

    juce::String hardwareName { "No Device" };
    std::atomic<bool> isOpen { false };
    std::atomic<double> sampleRate { 44100.0 };

    std::mutex sendLock;                  // serialises sends and guards port
    std::unique_ptr<MidiOutputPort> port; // changed on the message thread under sendLock

    MidiDeviceEventQueue queue;           // audio thread -> sender thread
    std::unique_ptr<Sender> sender;

    // Cleared under the thru lock, once, in the destructor.
    juce::WeakReference<MidiOutputDevice>::Master masterReference;
    friend class juce::WeakReference<MidiOutputDevice>;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiOutputDevice)
};
