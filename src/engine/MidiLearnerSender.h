#pragma once

#include "engine/MidiListener.h"
#include <juce_events/juce_events.h>

class MidiLearnerObject;

/** A source of learnt MIDI messages.  A target (MidiLearnerObject) arms it;
    the first message the target accepts becomes the target's learnt message.

    Messages come from the MIDI input devices (handleMidiMessage, MIDI
    thread; the program-wide sender is registered as their listener) or from
    the MIDI that reaches one processor (processMidiBuffer, audio thread).
    Neither path allocates, blocks or posts messages: a taken message is
    kept in the sender's own buffer, and while the sender is armed a
    message-thread timer hands it to the target (its learnedMessage and
    learnType) and sends the change message to which the target listens.

    A message the target refuses leaves the sender armed, so a clock byte
    that arrives first never ends a learn.  The target is only ever asked
    under a small lock that the message thread takes to arm, disarm and
    destroy targets; the audio thread only tries it, and skips a block when
    the message thread holds it. */
class MidiLearnerSender : public juce::ChangeBroadcaster,
                          public MidiListener,
                          private juce::Timer
{
public:
    MidiLearnerSender();
    ~MidiLearnerSender() override;

    /** Message thread: arms the sender for this target and learn type (the
        number the target gets back with the message).  A target armed
        before is silently replaced. */
    void arm (MidiLearnerObject* target, int learnType);

    /** Message thread: disarms; a taken message not handed over yet is
        dropped. */
    void disarm();

    /** Message thread: disarms only when armed for this target (or holding a
        message for it). */
    void disarmFor (MidiLearnerObject* target);

    bool isArmed() const noexcept { return armed.load(); }

    /** Message thread: the armed target, null when disarmed. */
    MidiLearnerObject* getTarget() const;

    /** MIDI thread: offers the message to the armed target. */
    void handleMidiMessage (MidiInputDevice* source, const juce::MidiMessage& message) override;

    /** Audio thread: offers the FIRST event of a non-empty block to the armed
        target, unless it is active sensing, system reset, timing clock, song
        position, a time code quarter frame or a time code full frame, which
        leave the learn waiting for a later block. */
    void processMidiBuffer (const juce::MidiBuffer& buffer);

    /** The largest message that can be learnt. */
    static constexpr int maxMessageSize = 1024;

private:
    void offer (const juce::MidiMessage& message, bool mayWait);
    void timerCallback() override;

    juce::SpinLock lock;              // guards the fields below
    MidiLearnerObject* target = nullptr;
    int learnType = 0;
    MidiLearnerObject* takenFor = nullptr; // a taken message waits for the message thread
    int takenLearnType = 0;
    int takenSize = 0;
    juce::HeapBlock<juce::uint8> taken { (size_t) maxMessageSize };

    std::atomic<bool> armed { false };

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiLearnerSender)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLearnerSender)
};
