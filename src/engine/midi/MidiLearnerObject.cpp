#include "engine/midi/MidiLearnerObject.h"

MidiLearnerObject::MidiLearnerObject() = default;

MidiLearnerObject::~MidiLearnerObject()
{
    stopLearning();
}

void MidiLearnerObject::startLearning (MidiLearnerSender* newSender, int newLearnType, juce::Button* button)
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

    restoreButton();
    learnButton = button;

    if (button != nullptr)
    {
        button->setToggleState (true, juce::dontSendNotification);
        savedButtonText = button->getButtonText();
        button->setButtonText ("Listening..");
    }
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
    restoreButton();
    learnButton = nullptr;
}

bool MidiLearnerObject::isLearning() const
{
    return learning;
}

void MidiLearnerObject::restoreButton()
{
    if (auto* button = learnButton.getComponent())
    {
        button->setToggleState (false, juce::dontSendNotification);
        button->setButtonText (savedButtonText);
    }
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
