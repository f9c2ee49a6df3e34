#pragma once

#include "engine/midi/MidiLearnIndicator.h"
#include "engine/midi/MidiLearnerSender.h"

/** A target of MIDI learn: a key zone limit, a cue trigger, a MIDI send cue
    or a snapshot trigger.  startLearning arms a sender and tells the
    indicator (the learn button) that the learn started; when the sender
    reports a message the target accepts, the learn ends: the indicator is
    told so and midiLearned is called with the message. */
class MidiLearnerObject : public juce::ChangeListener
{
public:
    MidiLearnerObject();
    ~MidiLearnerObject() override;

    /** Arms the sender (it reports to this object only) with the learn type
        and tells the indicator (null for none) that the learn started; a
        previous indicator of this object is told that its learn ended. */
    void startLearning (MidiLearnerSender* sender, int learnType, MidiLearnIndicator* indicator);

    /** Ends the learn: the sender, when still armed for this object, is
        disarmed, and the indicator is told that the learn ended. */
    void stopLearning();

    /** True from startLearning until the learn ends or stopLearning. */
    bool isLearning() const;

    /** The sender reports a taken message: ends the learn and calls
        midiLearned when this object accepts the message. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Called on the message thread with the learnt message. */
    virtual void midiLearned (const juce::MidiMessage& message, int learnType) = 0;

    /** Called on the message thread by the sender with each message that
        arrived while it was armed, until one is accepted.  By default every
        message but active sensing, timing clock and time code quarter
        frames. */
    virtual bool acceptsMidiMessage (const juce::MidiMessage& message);

    juce::MidiMessage learnedMessage;
    int learnType = 0;

private:
    void endIndicator();

    juce::WeakReference<MidiLearnIndicator> indicator;
    juce::WeakReference<MidiLearnerSender> sender;
    bool learning = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLearnerObject)
};
