#include "engine/midi/MidiLearnerObject.h"

MidiLearnerObject::MidiLearnerObject() = default;

MidiLearnerObject::~MidiLearnerObject()
{
    stopLearning();
}

void MidiLearnerObject::startLearning (MidiLearnerSender* newSender, int newLearnType,
                                       MidiLearnIndicator* newIndicator)
{
    // A learn of this object armed on another sender ends there.
    if (auto* previous = sender.get(); previous != nullptr && previous != newSender)
    {
        previous->disarmFor (this);
        previous->removeChangeListener (this);
    }

    if (newSender != nullptr)
    {
        newSender->removeAllChangeListeners();
        newSender->addChangeListener (this);
        newSender->arm (this, newLearnType);
    }

    sender = newSender;
    learning = true;

    endIndicator();
    indicator = newIndicator;

    if (newIndicator != nullptr)
        newIndicator->midiLearnStarted();
}

void MidiLearnerObject::stopLearning()
{
    if (auto* s = sender.get())
    {
        // Only this object's learn: another target may have armed the sender since.
        s->disarmFor (this);
        s->removeChangeListener (this);
    }

    sender = nullptr;
    learning = false;
    endIndicator();
}

bool MidiLearnerObject::isLearning() const
{
    return learning;
}

void MidiLearnerObject::endIndicator()
{
    // Cleared first: an indicator that starts another learn when told must
    // not be told again here.
    auto* ended = indicator.get();
    indicator = nullptr;

    if (ended != nullptr)
        ended->midiLearnEnded();
}

void MidiLearnerObject::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (! acceptsMidiMessage (learnedMessage))
        return;

    if (source != nullptr)
        source->removeChangeListener (this);

    stopLearning();
    midiLearned (learnedMessage, learnType);
}

bool MidiLearnerObject::acceptsMidiMessage (const juce::MidiMessage& message)
{
    return ! (message.isActiveSense() || message.isMidiClock() || message.isQuarterFrame());
}
