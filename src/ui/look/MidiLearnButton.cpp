/*
 * Swaps the button's text for the length of a learn; midiLearnEnded puts back what
 * midiLearnStarted saved, so the calls must pair.
 */
#include "ui/look/MidiLearnButton.h"

MidiLearnButton::MidiLearnButton (const juce::String& name)
    : juce::TextButton (name)
{
}

void MidiLearnButton::midiLearnStarted()
{
    setToggleState (true, juce::dontSendNotification);
    textBeforeLearn = getButtonText();
    setButtonText ("Listening..");
}

void MidiLearnButton::midiLearnEnded()
{
    setToggleState (false, juce::dontSendNotification);
    setButtonText (textBeforeLearn);
}
