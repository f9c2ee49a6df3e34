/*
 * Passes candidate messages from the MIDI or audio thread through a queue to a message-thread
 * timer, which offers them to the armed target. Producers look only at the atomic flag, so the
 * target pointer, learn type and arming time need no lock. Accepting a message disarms first and
 * notifies afterwards.
 */
#include "engine/midi/MidiLearnerSender.h"
#include "engine/midi/MidiLearnerObject.h"

bool MidiLearnerSender::isTimingOrSystemNoise (const juce::uint8* data, int numBytes) noexcept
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

MidiLearnerSender::MidiLearnerSender() = default;

MidiLearnerSender::~MidiLearnerSender()
{
    stopTimer();
}

void MidiLearnerSender::arm (MidiLearnerObject* newTarget, int newLearnType)
{
    target = newTarget;
    learnType = newLearnType;
    // A producer still finishing for the previous learn may push after the clear below;
    // timerCallback skips its event if the time stamp is earlier than this.
    armedAtMs = juce::Time::getMillisecondCounterHiRes();
    candidates.clear();
    armed.store (newTarget != nullptr);

    if (newTarget != nullptr)
        startTimer (pollIntervalMs);
    else
        stopTimer();
}

void MidiLearnerSender::disarm()
{
    arm (nullptr, 0);
}

void MidiLearnerSender::disarmFor (MidiLearnerObject* oldTarget)
{
    if (target == oldTarget)
        disarm();
}

void MidiLearnerSender::handleMidiMessage (MidiInputDevice*, const juce::MidiMessage& message)
{
    if (armed.load())
        queueCandidate (message.getRawData(), message.getRawDataSize(), true);
}

void MidiLearnerSender::processMidiBuffer (const juce::MidiBuffer& buffer)
{
    if (! armed.load() || buffer.isEmpty())
        return;

    // Later events are not examined: a block holding a clock byte and then a note queues nothing.
    // Reading the first event relies on the empty check above.
    const auto first = *buffer.cbegin();
    if (! isTimingOrSystemNoise (first.data, first.numBytes))
        queueCandidate (first.data, first.numBytes, false);
}

void MidiLearnerSender::queueCandidate (const juce::uint8* data, int numBytes, bool mayWait) noexcept
{
    // The MIDI path spins until the lock is free, while the audio path gives up its event rather
    // than wait.
    if (mayWait)
        producerLock.enter();
    else if (! producerLock.tryEnter())
        return; // another thread is queueing: this block is not the first anyway

    candidates.push (juce::Time::getMillisecondCounterHiRes(), data, numBytes);
    producerLock.exit();
}

void MidiLearnerSender::timerCallback()
{
    MidiDeviceEventQueue::Event event;
    while (target != nullptr && candidates.pop (event))
    {
        if (event.timeMs < armedAtMs)
            continue; // arrived before this learn was armed

        const juce::MidiMessage message (event.data, event.numBytes);
        if (! target->acceptsMidiMessage (message))
            continue;

        // Copied because disarm() resets both members to null and 0. Disarming before the
        // notification also means that a learn started from within the callback stays armed.
        auto* receiver = target;
        const auto receivedType = learnType;
        disarm();

        receiver->learnedMessage = message;
        receiver->learnType = receivedType;
        // Runs the receiver's callback before returning, so the learnt message and type must
        // already be stored.
        sendSynchronousChangeMessage();
        return;
    }

    if (target == nullptr)
        stopTimer();
}
