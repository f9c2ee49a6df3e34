/*
 * Lets the user choose what a stop audio cue stops. The picker is refilled from the cue on each
 * refresh, and a choice goes back through setTargetCue.
 */
#include "ui/cues/StopAudioCueEditor.h"

#include "cues/audio/AudioStopCue.h"

StopAudioCueEditor::StopAudioCueEditor (Cue& c, DataModule& dm)
    : CueEditorContentBase (c, dm)
{
    caption.setText ("Cue Or Group To Stop:", juce::dontSendNotification);
    caption.setFont (juce::Font (15.0f).withTypefaceStyle ("Regular"));
    caption.setJustificationType (juce::Justification::centredLeft);
    caption.setEditable (false, false, false);
    addAndMakeVisible (caption);

    targetPicker.addListener (this);
    addAndMakeVisible (targetPicker);

    setSize (600, 400);
    refreshFromCue();
}

StopAudioCueEditor::~StopAudioCueEditor()
{
    // The picker is a member and is destroyed after this body, so the page stops listening before
    // its own teardown goes further.
    targetPicker.removeListener (this);
}

void StopAudioCueEditor::refreshFromCue()
{
    // A cue that is gone or of another type leaves the picker as it was.
    if (auto* stopCue = dynamic_cast<AudioStopCue*> (getCue()))
        targetPicker.refill (*stopCue, true, stopCue->getTargetCue());
}

void StopAudioCueEditor::comboBoxChanged (juce::ComboBox* comboBox)
{
    // The cue is looked up at each change instead of being kept. When the picker yields no target,
    // the cue keeps the one it has.
    auto* stopCue = dynamic_cast<AudioStopCue*> (getCue());
    if (comboBox != &targetPicker || stopCue == nullptr)
        return;

    // Stores the target, renames the cue after it and broadcasts.
    if (const auto chosen = targetPicker.getChosenTarget())
        stopCue->setTargetCue (*chosen);
}

void StopAudioCueEditor::resized()
{
    caption.setBounds (3, 2, 150, 24);
    targetPicker.setBounds (8, 25, 232, 24);
}
