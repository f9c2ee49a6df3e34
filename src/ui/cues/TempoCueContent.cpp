/*
 * Shows a tempo change cue's tempo, time signature and fade time as text and writes typed values
 * back. refreshFromCue formats the cue into the four fields; textEditorReturnKeyPressed takes the
 * one field that was confirmed, parses it and stores it. Tempo and signature are checked by
 * readTempo and readSignature and written under the cue list lock, with the change message sent
 * once the lock is released.
 */
#include "ui/cues/TempoCueContent.h"

#include "cues/list/CueListLock.h"
#include "cues/actions/TempoChangeCue.h"
#include "engine/player/TempoTapper.h"
#include "ui/cues/CueEditorControls.h"
#include "ui/shell/TransportPanel.h"

TempoCueContent::TempoCueContent (Cue& c, DataModule& dm)
    : CueEditorContentBase (c, dm)
{
    CueEditorControls::setUpField (fadeTimeField, "editFadeTime");
    addAndMakeVisible (fadeTimeField);
    CueEditorControls::setUpCaption (fadeTimeLabel, "labelFadeTime", "Fade Time:");
    addAndMakeVisible (fadeTimeLabel);
    CueEditorControls::setUpField (tempoField, "editTempo");
    // The preset texts here and in the signature fields remain only if the refresh at the end
    // finds no tempo change cue.
    tempoField.setText ("120.0", false);
    addAndMakeVisible (tempoField);
    CueEditorControls::setUpCaption (tempoLabel, "labelTempo", "New Tempo:");
    addAndMakeVisible (tempoLabel);
    CueEditorControls::setUpField (upperField, "editTimeSignUpper");
    upperField.setText ("4", false);
    addAndMakeVisible (upperField);
    CueEditorControls::setUpCaption (signatureLabel, "labelTempo", "Signature:");
    addAndMakeVisible (signatureLabel);
    CueEditorControls::setUpField (lowerField, "editTimeSignLower");
    lowerField.setText ("4", false);
    addAndMakeVisible (lowerField);
    CueEditorControls::setUpCaption (divider, "labelTimesignDevider", "/");
    addAndMakeVisible (divider);

    // The cast gives the list a single element type; the fade time field is a TimecodeEditor and
    // the others are plain text editors, so the type could not be deduced without it.
    for (auto* field : { (juce::TextEditor*) &fadeTimeField, &tempoField, &upperField, &lowerField })
        field->addListener (this);

    setSize (600, 400);
    refreshFromCue();
}

TempoCueContent::~TempoCueContent() = default;

std::optional<float> TempoCueContent::readTempo (const juce::String& text)
{
    // The transport's reading: finite, above 0 and within single precision.
    const auto bpm = TransportPanel::parseTempo (text);
    // Both limits are themselves accepted, so "1" passes and "0.99" does not. The check is made in
    // the parsed precision, before the value is narrowed to float.
    if (bpm < 1.0 || bpm > TempoTapper::maximumTempo)
        return std::nullopt;
    return (float) bpm;
}

std::optional<int> TempoCueContent::readSignature (const juce::String& text)
{
    const auto value = TransportPanel::parseLeadingInteger (text);
    if (value <= 0)
        return std::nullopt;
    return value;
}

void TempoCueContent::refreshFromCue()
{
    auto* cue = dynamic_cast<TempoChangeCue*> (getCue());
    if (cue == nullptr)
        return;

    fadeTimeField.setText (formatCueTime (cue->getDuration()), true);
    // The tempo is shown with one decimal, so a stored 98.76 reads 98.8.
    tempoField.setText (juce::String (cue->tempo, 1), false);
    lowerField.setText (juce::String (cue->timeSigLower), false);
    upperField.setText (juce::String (cue->timeSigUpper), false);
}

void TempoCueContent::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    auto* cue = dynamic_cast<TempoChangeCue*> (getCue());
    if (cue == nullptr)
        return;

    if (&editor == &fadeTimeField)
    {
        // The reading is never negative, and an empty or unreadable field gives 0, so any entry
        // here is stored, unlike in the other fields.
        cue->setDuration (TimecodeEditor::readMilliseconds (fadeTimeField));
    }
    else if (&editor == &tempoField)
    {
        if (const auto tempo = readTempo (tempoField.getText()))
        {
            {
                // A running tempo cue reads its fields on the cue tick.
                const CueListLock::ScopedEdit edit (cue->findCueListLock());
                cue->tempo = *tempo;
            }
            // The inner block has ended, so the lock covers only the assignment and is not held
            // while the change is announced.
            cue->sendChangeMessage();
        }
    }
    else if (&editor == &upperField || &editor == &lowerField)
    {
        // Both halves of the signature share this path and the confirmed editor decides which one
        // is written. Going from 4/4 to 6/8 therefore takes two edits, with 6/4 or 4/8 in between.
        if (const auto value = readSignature (editor.getText()))
        {
            {
                const CueListLock::ScopedEdit edit (cue->findCueListLock());
                (&editor == &upperField ? cue->timeSigUpper : cue->timeSigLower) = *value;
            }
            cue->sendChangeMessage();
        }
    }
}

void TempoCueContent::resized()
{
    fadeTimeField.setBounds (11, 69, 115, 24);
    fadeTimeLabel.setBounds (3, 45, 150, 24);
    tempoField.setBounds (11, 21, 115, 24);
    // The captions start at -3 so that their 24 pixels end at 21, exactly where the fields below
    // begin.
    tempoLabel.setBounds (3, -3, 150, 24);
    upperField.setBounds (141, 21, 53, 24);
    signatureLabel.setBounds (133, -3, 150, 24);
    lowerField.setBounds (210, 21, 53, 24);
    // The slash spans 192 to 215, covering the gap between the upper field, which ends at 194, and
    // the lower one, which starts at 210.
    divider.setBounds (192, 21, 23, 24);
}
