#pragma once

#include "engine/midi/MidiDeviceEventQueue.h"
#include "engine/midi/MidiListener.h"
#include <juce_events/juce_events.h>

class MidiLearnerObject;

/** A source of learnt MIDI messages.  A target (MidiLearnerObject) arms it;
    the first message the target accepts becomes the target's learnt message.

    Messages come from the MIDI input devices (handleMidiMessage, MIDI
    thread; the program-wide sender is registered as their listener) or from
    the MIDI that reaches one processor (processMidiBuffer, audio thread).
    While the sender is armed, both paths only copy candidate messages into a
    preallocated lock-free queue: they never allocate, block, post messages
    or call the target.  A message-thread timer offers the candidates to the
    target in their order of arrival; the first one it accepts is stored as
    the target's learnedMessage and learnType, the sender disarms and sends
    the change message to which the target listens.

    So a target is only ever asked on the message thread, never while it is
    being stopped or destroyed, and a message the target refuses (a clock
    byte that arrives first) leaves the learn armed.

    A sender serves either the input devices or the blocks of one processor,
    not both. */
class MidiLearnerSender : public juce::ChangeBroadcaster,
                          public MidiListener,
                          private juce::Timer
{
public:
    MidiLearnerSender();
    ~MidiLearnerSender() override;

    /** Message thread: arms the sender for this target and learn type (the
        number the target gets back with the message).  A target armed
        before is silently replaced; messages that arrived before are not
        offered to the new one. */
    void arm (MidiLearnerObject* target, int learnType);

    /** Message thread: disarms. */
    void disarm();

    /** Message thread: disarms only when armed for this target. */
    void disarmFor (MidiLearnerObject* target);

    bool isArmed() const noexcept { return armed.load(); }

    /** Message thread: the armed target, null when disarmed. */
    MidiLearnerObject* getTarget() const noexcept { return target; }

    /** MIDI thread: while armed, queues the message for the target. */
    void handleMidiMessage (MidiInputDevice* source, const juce::MidiMessage& message) override;

    /** Audio thread: while armed, queues the FIRST event of a non-empty
        block for the target, unless it is active sensing, system reset,
        timing clock, song position, a time code quarter frame or a time code
        full frame, which leave the learn waiting for a later block. */
    void processMidiBuffer (const juce::MidiBuffer& buffer);

    /** Messages that never end a learn: active sensing, system reset,
        timing clock, time code quarter frames, song position and time code
        full frames.  They stream continuously and would stand in front of
        what the user plays.  Empty data counts as noise. */
    static bool isTimingOrSystemNoise (const juce::uint8* data, int numBytes) noexcept;

    /** How often the message thread looks for candidates while armed. */
    static constexpr int pollIntervalMs = 10;

    /** True while the message thread looks for candidates: only while
        armed, so a sender without a learn wakes nothing. */
    bool isLookingForCandidates() const noexcept { return isTimerRunning(); }

private:
    void queueCandidate (const juce::uint8* data, int numBytes, bool mayWait) noexcept;
    void timerCallback() override;

    // Message thread only.
    MidiLearnerObject* target = nullptr;
    int learnType = 0;
    double armedAtMs = 0;

    std::atomic<bool> armed { false };
    juce::SpinLock producerLock;            // one producer at a time
    MidiDeviceEventQueue candidates { 8192 }; // MIDI or audio thread -> message thread

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiLearnerSender)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLearnerSender)
};
