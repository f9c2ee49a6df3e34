#include "engine/midi/MidiInputDevice.h"
#include "engine/midi/MidiPortSystem.h"

MidiInputDevice::MidiInputDevice (int index)
{
    setHardwareIndex (index);
}

MidiInputDevice::~MidiInputDevice()
{
    // First, so that no callback runs into the members being destroyed.
    closePort();

    const juce::ScopedLock sl (MidiOutputDevice::getThruLock());
    thruDevice = nullptr;
}

void MidiInputDevice::closePort()
{
    if (port == nullptr)
        return;

    port->stop();
    // Deleting the port waits for a callback that is running now.
    port.reset();
}

void MidiInputDevice::setHardwareIndex (int index)
{
    if (index == hardwareIndex)
        return;

    hardwareIndex = index;
    closePort();

    if (index < 0)
        return;

    port = MidiPortSystem::get().openInput (index, *this);
    if (port == nullptr)
    {
        hardwareIndex = missingPort;
        return;
    }

    if (getLabel().isEmpty())
        setLabel (port->getName());

    port->start();
}

juce::String MidiInputDevice::getHardwareName() const
{
    return port != nullptr ? port->getName() : juce::String ("No Device");
}

void MidiInputDevice::addMidiListener (MidiListener* listener)
{
    if (listener == nullptr)
        return;

    const juce::ScopedLock sl (listenerLock);
    listeners.addIfNotAlreadyThere (listener);
}

void MidiInputDevice::removeMidiListener (MidiListener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    const auto index = listeners.indexOf (listener);
    if (index < 0)
        return;

    listeners.remove (index); // shrinks the storage when less than half is used

    // During a delivery (a listener removing itself or another on the MIDI
    // thread): keep the walk on the listener that is being called, so that
    // nobody is skipped or called twice.
    if (index < dispatchIndex)
        --dispatchIndex;
}

bool MidiInputDevice::hasMidiListener (MidiListener* listener) const
{
    const juce::ScopedLock sl (listenerLock);
    return listeners.contains (listener);
}

int MidiInputDevice::getNumMidiListeners() const
{
    const juce::ScopedLock sl (listenerLock);
    return listeners.size();
}

void MidiInputDevice::setThruDevice (MidiOutputDevice* output, bool missing)
{
    const juce::ScopedLock sl (MidiOutputDevice::getThruLock());

    if (missing)
    {
        thruDevice = nullptr;
        thruDeviceId = -2;
        return;
    }

    thruDevice = output;
    thruDeviceId = output != nullptr ? (int) output->getDeviceId() : -1;
}

int MidiInputDevice::getThruDeviceId() const
{
    const juce::ScopedLock sl (MidiOutputDevice::getThruLock());
    return thruDeviceId;
}

MidiOutputDevice* MidiInputDevice::getThruDevice() const
{
    const juce::ScopedLock sl (MidiOutputDevice::getThruLock());
    return thruDevice.get();
}

juce::String MidiInputDevice::getThruDeviceName() const
{
    const juce::ScopedLock sl (MidiOutputDevice::getThruLock());

    if (thruDeviceId == -2)
        return "Device Missing";
    if (thruDeviceId == -1)
        return "Not Connected";
    if (auto* output = thruDevice.get())
        return output->getLabel();
    return {};
}

bool MidiInputDevice::isWellFormed (const juce::uint8* data, int numBytes) noexcept
{
    if (data == nullptr || numBytes < 1)
        return false;

    const int status = data[0];
    int dataEnd = numBytes;

    if (status == 0xf0)
    {
        if (numBytes < 2 || data[numBytes - 1] != 0xf7)
            return false;
        --dataEnd;
    }
    else if (status < 0x80 || status == 0xf7
             || numBytes != juce::MidiMessage::getMessageLengthFromFirstByte ((juce::uint8) status))
    {
        return false;
    }

    for (int i = 1; i < dataEnd; ++i)
        if (data[i] >= 0x80)
            return false;

    return true;
}

void MidiInputDevice::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    if (! isEnabled() || ! isWellFormed (message.getRawData(), message.getRawDataSize()))
        return;

    queue.push (juce::Time::getMillisecondCounterHiRes(), message.getRawData(), message.getRawDataSize());

    {
        const juce::ScopedLock sl (MidiOutputDevice::getThruLock());
        if (auto* output = thruDevice.get())
            output->sendMessageNow (message);
    }

    // Last registered first.  A listener may remove itself (or others)
    // during its call: removeMidiListener moves the walk along.
    const juce::ScopedLock sl (listenerLock);
    for (dispatchIndex = listeners.size() - 1; dispatchIndex >= 0; --dispatchIndex)
        listeners.getUnchecked (dispatchIndex)->handleMidiMessage (this, message);
    dispatchIndex = -1;
}

void MidiInputDevice::prepareToPlay (double newSampleRate, int)
{
    sampleRate.store (newSampleRate > 0 ? newSampleRate : 44100.0);
}

void MidiInputDevice::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    if (! isEnabled())
    {
        queue.clear();
        return;
    }

    if (queue.isEmpty())
        return;

    // The block stands for the span of time that ends now: a message is
    // placed as far into the block as it arrived into that span.
    const auto numSamples = juce::jmax (1, buffer.getNumSamples());
    const auto samplesPerMs = sampleRate.load() / 1000.0;
    const auto now = juce::Time::getMillisecondCounterHiRes();
    const auto blockStartMs = now - numSamples / samplesPerMs;

    MidiDeviceEventQueue::Event event;
    while (queue.pop (event))
    {
        if (now - event.timeMs > maxMessageAgeMs)
            continue;

        const auto position = (int) ((event.timeMs - blockStartMs) * samplesPerMs);
        midi.addEvent (event.data, event.numBytes, juce::jlimit (0, numSamples - 1, position));
    }
}
