#include "engine/midi/MidiOutputDevice.h"
#include "engine/midi/MidiPortSystem.h"
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <deque>
#include <semaphore.h>

//==============================================================================
/** The device's sender thread: takes the queued events from the audio
    thread, keeps them in time order and sends each one when it is due.
    It sleeps on a semaphore, which the audio thread can post without
    blocking, until the next event is due or new events arrive. */
class MidiOutputDevice::Sender : public juce::Thread
{
public:
    explicit Sender (MidiOutputDevice& o) : juce::Thread ("MIDI Output Sender"), owner (o)
    {
        sem_init (&wakeUp, 0, 0);
    }

    ~Sender() override
    {
        stop();
        sem_destroy (&wakeUp);
    }

    /** Any thread, also the audio thread: never blocks. */
    void wake() noexcept { sem_post (&wakeUp); }

    void start()
    {
        if (isThreadRunning())
            return;

        pending.clear();
        juce::Thread::RealtimeOptions options;
        options.priority = 9;
        if (! startRealtimeThread (options))
            startThread();
    }

    void stop()
    {
        signalThreadShouldExit();
        wake();
        stopThread (5000);
    }

private:
    struct Pending
    {
        double dueMs;
        juce::MidiMessage message;
    };

    void run() override
    {
        while (! threadShouldExit())
        {
            MidiDeviceEventQueue::Event event;
            while (owner.queue.pop (event))
            {
                // Behind every pending event that is due at the same time or earlier.
                auto position = std::upper_bound (pending.begin(), pending.end(), event.timeMs,
                                                  [] (double due, const Pending& p) { return due < p.dueMs; });
                pending.insert (position, { event.timeMs, juce::MidiMessage (event.data, event.numBytes) });
            }

            while (! pending.empty() && pending.front().dueMs <= juce::Time::getMillisecondCounterHiRes())
            {
                owner.sendMessageNow (pending.front().message);
                pending.pop_front();
            }

            if (threadShouldExit())
                break;

            if (pending.empty())
                waitUntil (-1.0);
            else
                waitUntil (pending.front().dueMs);
        }
    }

    // Sleeps until woken, or until the millisecond counter reaches dueMs.
    void waitUntil (double dueMs)
    {
        int result;

        if (dueMs < 0)
        {
            do
                result = sem_wait (&wakeUp);
            while (result != 0 && errno == EINTR);
            return;
        }

        // The millisecond counter is CLOCK_MONOTONIC in milliseconds.
        timespec deadline;
        const auto seconds = std::floor (dueMs / 1000.0);
        deadline.tv_sec = (time_t) seconds;
        deadline.tv_nsec = (long) ((dueMs - seconds * 1000.0) * 1.0e6);
        if (deadline.tv_nsec >= 1000000000L)
            deadline.tv_nsec = 999999999L;

        do
            result = sem_clockwait (&wakeUp, CLOCK_MONOTONIC, &deadline);
        while (result != 0 && errno == EINTR);
    }

    MidiOutputDevice& owner;
    sem_t wakeUp;
    std::deque<Pending> pending;
};

//==============================================================================
MidiOutputDevice::MidiOutputDevice (int index)
{
    sender = std::make_unique<Sender> (*this);
    setHardwareIndex (index);
}

MidiOutputDevice::~MidiOutputDevice()
{
    {
        // No input may follow its thru reference into this device from now on.
        const juce::ScopedLock sl (getThruLock());
        masterReference.clear();
    }

    closePort();
    sender.reset();
}

juce::CriticalSection& MidiOutputDevice::getThruLock()
{
    static juce::CriticalSection lock;
    return lock;
}

void MidiOutputDevice::setHardwareIndex (int index)
{
    if (index == hardwareIndex)
        return;

    hardwareIndex = index;
    hardwareName = "No Device";
    closePort();

    if (index < 0)
        return;

    auto& ports = MidiPortSystem::get();
    const auto name = ports.getOutputNames()[index];
    auto newPort = ports.openOutput (index);

    if (name.isNotEmpty())
        hardwareName = name;
    else if (newPort != nullptr)
        hardwareName = newPort->getName();

    if (newPort == nullptr)
    {
        hardwareIndex = missingPort;
        return;
    }

    {
        const std::lock_guard<std::mutex> lock (sendLock);
        port = std::move (newPort);
    }

    if (getLabel().isEmpty())
        setLabel (hardwareName);

    // Events queued while the device was closed are stale: the sender is not
    // running, so this thread may act as the queue's consumer.
    queue.clear();
    sender->start();
    isOpen.store (true);
}

void MidiOutputDevice::closePort()
{
    isOpen.store (false);
    sender->stop();

    std::unique_ptr<MidiOutputPort> closed;
    {
        const std::lock_guard<std::mutex> lock (sendLock);
        closed = std::move (port);
    }
    // Deleted outside the send lock: deleting a system port takes the MIDI
    // system's callback lock, under which the MIDI thread may be waiting for
    // the send lock to send a thru message.
    closed.reset();
}

bool MidiOutputDevice::sendMessageNow (const juce::MidiMessage& message)
{
    const std::lock_guard<std::mutex> lock (sendLock);
    return port != nullptr && port->sendMessageNow (message);
}

void MidiOutputDevice::prepareToPlay (double newSampleRate, int)
{
    sampleRate.store (newSampleRate > 0 ? newSampleRate : 44100.0);
}

void MidiOutputDevice::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi)
{
    if (! isOpen.load() || midi.isEmpty())
        return;

    const auto now = juce::Time::getMillisecondCounterHiRes();
    const auto msPerSample = 1000.0 / sampleRate.load();

    for (const auto event : midi)
        queue.push (now + event.samplePosition * msPerSample, event.data, event.numBytes);

    sender->wake();
}
