/*
 * Shows a key zone, switches it on and off, and lets its two limits be learnt from incoming notes
 * or reset. A learn is started on the zone with a sender that supplies the notes: the properties'
 * own, or the MIDI handler's shared one when learnFromMidiInputs is set and an audio core is
 * reachable. The owner must therefore set midiProperties, dataModule and learnFromMidiInputs
 * before the first learn click. Displayed values come from refresh, which reads the zone again.
 */
#include "ui/plugins/MidiKeyZoneTab.h"
#include "engine/AudioCore.h"
#include "engine/midi/MidiHandler.h"
#include "library/DataModule.h"
#include "ui/plugins/MidiTabParts.h"

namespace
{
// Given to "Set Lower" and "Set Upper" as their toggled-on colour; "Clear" keeps the default look.
const juce::Colour learningColour { 0xff9aff44 };
}

MidiKeyZoneTab::MidiKeyZoneTab()
{
    keyZoneButton.setComponentID ("keyZoneButton");
    keyZoneButton.setTooltip (TRANS ("Turn Key Zones On/Off"));
    MidiTabParts::setUpPowerButton (keyZoneButton);
    keyZoneButton.addListener (this);
    addAndMakeVisible (keyZoneButton);

    MidiTabParts::setUpLabel (keyZoneLabel, TRANS ("Key Zone"), 15.0f, juce::Colours::white);
    keyZoneLabel.setTooltip (TRANS ("Define a range of notes that go to this plugin"));
    addAndMakeVisible (keyZoneLabel);

    MidiTabParts::setUpLabel (labelActiveZone, TRANS ("G-1 to G9"), 17.0f, juce::Colours::white);
    addAndMakeVisible (labelActiveZone);

    keyZoneStartButton.setButtonText (TRANS ("Set Lower"));
    keyZoneStartButton.setTooltip (TRANS ("Set the lower not of the zone using MIDI Learn"));
    keyZoneStartButton.setConnectedEdges (juce::Button::ConnectedOnRight);
    keyZoneEndButton.setButtonText (TRANS ("Set Upper"));
    keyZoneEndButton.setTooltip (TRANS ("Set the upper note of the zone using MIDI Learn"));
    keyZoneEndButton.setConnectedEdges (juce::Button::ConnectedOnLeft);
    keyZoneClearButton.setButtonText (TRANS ("Clear"));
    keyZoneClearButton.setTooltip (TRANS ("Reset the key zone"));

    for (auto* button : { &keyZoneStartButton, &keyZoneEndButton })
        button->setColour (juce::TextButton::buttonOnColourId, learningColour);

    for (auto* button : std::initializer_list<juce::TextButton*> { &keyZoneStartButton, &keyZoneEndButton,
                                                                   &keyZoneClearButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    setSize (233, MidiTabParts::heightWhenOn);
}

MidiKeyZoneTab::~MidiKeyZoneTab()
{
    // The shared sender belongs to the MIDI handler and is not destroyed with this tab, so it is
    // disarmed here. The zone was handed a pointer to one of this tab's buttons when the learn
    // began, so its learning is stopped while the buttons still exist.
    if (learnFromMidiInputs)
    {
        if (auto* sender = getInputsLearnSender())
            sender->disarm();

        if (midiProperties != nullptr)
            midiProperties->keyZone.stopLearning();
    }
}

MidiLearnerSender* MidiKeyZoneTab::getInputsLearnSender() const
{
    // Null when there is no data module or no audio core; toggleLearning then falls back to the
    // properties' own sender.
    if (dataModule != nullptr)
        if (auto* core = dataModule->getAudioCore())
            return &core->getMidiHandler().getLearnSender();

    return nullptr;
}

juce::String MidiKeyZoneTab::getNoteName (int note)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    // Also guards the table lookup below, since a negative note would give a negative index.
    if (! juce::isPositiveAndNotGreaterThan (note, 127))
        return {};

    // Note 61 gives 61 % 12 = 1, "C#", and 61 / 12 - 1 = 4, so "C#4".
    return names[note % 12] + juce::String (note / 12 - 1);
}

void MidiKeyZoneTab::setProcessor (VrProcessorBase* processor)
{
    midiProperties = processor != nullptr ? &processor->getMidiProperties() : nullptr;
    refresh();
}

void MidiKeyZoneTab::refresh()
{
    // The learn buttons are reset with their captions too, so a learn that was running when the
    // properties went away does not stay on display.
    if (midiProperties == nullptr)
    {
        setSize (getWidth(), MidiTabParts::heightWhenOff);
        keyZoneButton.setToggleState (false, juce::dontSendNotification);
        keyZoneStartButton.setToggleState (false, juce::dontSendNotification);
        keyZoneEndButton.setToggleState (false, juce::dontSendNotification);
        keyZoneStartButton.setButtonText (TRANS ("Set Lower"));
        keyZoneEndButton.setButtonText (TRANS ("Set Upper"));
        return;
    }

    // From here on the learn buttons are left alone, so a change message that arrives during a
    // learn does not switch off their display.
    auto& zone = midiProperties->keyZone;
    const bool on = zone.keyZoneEnabled.load();
    setSize (getWidth(), on ? MidiTabParts::heightWhenOn : MidiTabParts::heightWhenOff);
    keyZoneButton.setToggleState (on, juce::dontSendNotification);
    labelActiveZone.setText (getNoteName (zone.lowerNote.load()) + " - " + getNoteName (zone.upperNote.load()),
                             juce::dontSendNotification);
}

void MidiKeyZoneTab::paint (juce::Graphics& g)
{
    MidiTabParts::paintSeparator (g, getWidth());
}

void MidiKeyZoneTab::resized()
{
    keyZoneButton.setBounds (4, 1, 25, 25);
    keyZoneLabel.setBounds (28, 1, 150, 25);
    labelActiveZone.setBounds (0, 29, 95, 24);
    // The bottom row ends at y 78, inside the 80 px of an enabled tab, and is cut off entirely at
    // 30 px.
    keyZoneStartButton.setBounds (5, 56, 65, 22);
    keyZoneEndButton.setBounds (72, 56, 65, 22);
    keyZoneClearButton.setBounds (getWidth() - 64, 56, 60, 22);
}

// Needs non-null midiProperties, which buttonClicked has checked.
void MidiKeyZoneTab::toggleLearning (MidiLearnButton& button, MidiLearnButton& other, int learnType)
{
    auto& zone = midiProperties->keyZone;

    // A button that is on counts as learning, so clicking it again cancels the learn instead of
    // restarting it.
    if (button.getToggleState())
    {
        zone.stopLearning();
        other.setToggleState (false, juce::dontSendNotification);
        return;
    }

    auto* inputsSender = learnFromMidiInputs ? getInputsLearnSender() : nullptr;

    // A non-null sender proves that the data module and the audio core exist, so neither is tested
    // again. The sender is attached to the inputs before the learn starts, so that no note is
    // missed in between.
    if (inputsSender != nullptr)
        dataModule->getAudioCore()->getMidiHandler().addListenerToAllInputs (inputsSender);

    zone.startLearning (inputsSender != nullptr ? inputsSender : &midiProperties->learnSender, learnType, &button);
}

void MidiKeyZoneTab::buttonClicked (juce::Button* button)
{
    if (midiProperties == nullptr)
        return;

    auto& zone = midiProperties->keyZone;

    if (button == &keyZoneStartButton)
    {
        toggleLearning (keyZoneStartButton, keyZoneEndButton, VrProcessorBase::MidiKeyZone::learnLowerNote);
    }
    else if (button == &keyZoneEndButton)
    {
        toggleLearning (keyZoneEndButton, keyZoneStartButton, VrProcessorBase::MidiKeyZone::learnUpperNote);
    }
    else if (button == &keyZoneClearButton)
    {
        // The full range 0 to 127 lets every MIDI note through; the on/off flag stays as it is.
        // The one message follows both stores, so a listener never sees half a reset.
        zone.lowerNote.store (0);
        zone.upperNote.store (127);
        midiProperties->sendChangeMessage();
    }
    else if (button == &keyZoneButton)
    {
        zone.keyZoneEnabled.store (! zone.keyZoneEnabled.load());
        midiProperties->sendChangeMessage();
    }
}
