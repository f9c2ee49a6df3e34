#include "engine/MidiLearnerSender.h"
#include "engine/MidiLearnerObject.h"

namespace
{
// Messages that never start a learn from a processor's MIDI: they stream
// continuously and would end the learn before the user plays anything.
bool isTimingOrSystemNoise (const juce::uint8* data, int numBytes)
{
    if (numBytes <= 0)
        return true;

    switch (data[0])
    {
        case 0xfe: // active sensing
        case 0xff: // system reset
        case 0xf8: // timing clock
        case 0xf1: // time code quarter frame
        case 0xf2: // song position
            return true;
        default:
            break;
    }

    // Time code full frame: F0 7F <device> 01 01 hh mm ss ff F7
    return data[0] == 0xf0 && numBytes >= 10 && data[1] == 0x7f && data[3] == 0x01 && data[4] == 0x01;
}
} // namespace

MidiLearnerSender::MidiLearnerSender() = default;

MidiLearnerSender::~MidiLearnerSender()
{
    stopTimer();
}

void MidiLearnerSender::arm (MidiLearnerObject* newTarget, int newLearnType)
{
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        target = newTarget;
        learnType = newLearnType;
        takenFor = nullptr;
        armed.store (newTarget != nullptr);
    }

    if (newTarget != nullptr)
        startTimer (10);
    else
        stopTimer();
}

void MidiLearnerSender::disarm()
{
    arm (nullptr, 0);
}

void MidiLearnerSender::disarmFor (MidiLearnerObject* oldTarget)
{
    bool idle;
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        if (target == oldTarget)
        {
            target = nullptr;
            armed.store (false);
        }
        if (takenFor == oldTarget)
            takenFor = nullptr;
        idle = target == nullptr && takenFor == nullptr;
    }

    if (idle)
        stopTimer();
}

MidiLearnerObject* MidiLearnerSender::getTarget() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return target;
}

void MidiLearnerSender::handleMidiMessage (MidiInputDevice*, const juce::MidiMessage& message)
{
    if (armed.load())
        offer (message, true);
}

void MidiLearnerSender::processMidiBuffer (const juce::MidiBuffer& buffer)
{
    if (! armed.load() || buffer.isEmpty())
        return;

    const auto first = *buffer.cbegin();

    // Longer messages would need an allocation here; none of them is a
    // message a processor learns.
    if (isTimingOrSystemNoise (first.data, first.numBytes) || first.numBytes > 8)
        return;

    offer (first.getMessage(), false);
}

void MidiLearnerSender::offer (const juce::MidiMessage& message, bool mayWait)
{
    const auto numBytes = message.getRawDataSize();
    if (numBytes <= 0 || numBytes > maxMessageSize)
        return;

    if (mayWait)
        lock.enter();
    else if (! lock.tryEnter())
        return; // the message thread is changing the learn right now

    if (target != nullptr && takenFor == nullptr && target->acceptsMidiMessage (message))
    {
        memcpy (taken.get(), message.getRawData(), (size_t) numBytes);
        takenSize = numBytes;
        takenFor = target;
        takenLearnType = learnType;
        target = nullptr;
        armed.store (false);
    }

    lock.exit();
}

void MidiLearnerSender::timerCallback()
{
    MidiLearnerObject* receiver = nullptr;
    int receivedType = 0;
    juce::MidiMessage message;
    bool idle;

    {
        const juce::SpinLock::ScopedLockType sl (lock);
        if (takenFor != nullptr)
        {
            receiver = takenFor;
            receivedType = takenLearnType;
            message = juce::MidiMessage (taken.get(), takenSize);
            takenFor = nullptr;
        }
        idle = target == nullptr;
    }

    if (idle)
        stopTimer();

    if (receiver != nullptr)
    {
        receiver->learnedMessage = message;
        receiver->learnType = receivedType;
        sendSynchronousChangeMessage();
    }
}
