/*
 * Translates between four controls and the three messages of a patch change. showCueMessages reads
 * the messages into the controls, and updateCueMessages writes them back whenever a slider or the
 * channel box changes. setCue has to come first, since both do nothing without a cue. The two can
 * follow each other: showing a new channel makes the box report later, and that report ends in
 * updateCueMessages.
 */
#include "ui/cues/PatchBankEditor.h"

#include "cues/list/CueListLock.h"
#include "cues/actions/MidiSendCue.h"
#include "ui/cues/ProcessorCueEditorParts.h"

namespace
{
void setUpNumberBox (juce::Slider& slider, double minimum, double maximum)
{
    slider.setComponentID (slider.getName());
    slider.setSliderStyle (juce::Slider::IncDecButtons);
    slider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 80, 20);
    slider.setRange (minimum, maximum, 1.0);
}
} // namespace

PatchBankEditor::PatchBankEditor()
{
    setUpNumberBox (sliderMSB, 0.0, 127.0);
    setUpNumberBox (sliderLSB, 0.0, 127.0);
    setUpNumberBox (sliderPRG, 1.0, 128.0);

    comboCh.setComponentID ("comboCh");
    // The item id is the channel as shown, 1 to 16; the item index, 0 to 15, is the channel as it
    // stands in the status byte.
    for (int channel = 1; channel <= 16; ++channel)
        comboCh.addItem (juce::String (channel), channel);
    comboCh.setTextWhenNothingSelected ({});
    comboCh.setTextWhenNoChoicesAvailable ("(no choices)");
    comboCh.setSelectedItemIndex (0, juce::dontSendNotification);

    for (auto* label : { &lblMsb, &lblLsb, &lblPrg, &lblCh })
    {
        ProcessorCueEditorParts::setUpLabel (*label);
        addAndMakeVisible (label);
    }

    for (auto* slider : { &sliderMSB, &sliderLSB, &sliderPRG })
    {
        addAndMakeVisible (slider);
        slider->addListener (this);
    }

    addAndMakeVisible (comboCh);
    comboCh.addListener (this);
    setSize (300, 150);
}

void PatchBankEditor::setCue (MidiSendCue* cueToEdit)
{
    cue = cueToEdit;
}

// Null covers both a cue that was never set and one deleted since.
MidiSendCue* PatchBankEditor::getCue() const
{
    return dynamic_cast<MidiSendCue*> (cue.get());
}

void PatchBankEditor::showCueMessages()
{
    auto* sendCue = getCue();
    if (sendCue == nullptr)
        return;

    const auto& main = sendCue->midiData;
    const auto& extras = sendCue->getExtraMessages();

    // A main message that is not a controller, such as a note kept from the standard format, shows
    // as bank 0. The controller number is not looked at.
    sliderMSB.setValue (main.isController() ? main.getRawData()[2] : 0, juce::dontSendNotification);

    const auto* first = extras.size() > 0 ? extras.getUnchecked (0) : nullptr;
    // A missing or short extra message shows as 0.
    sliderLSB.setValue (first != nullptr && first->getRawDataSize() >= 3 ? first->getRawData()[2] : 0,
                        juce::dontSendNotification);

    // The box counts programs from 1; the byte from 0.
    const auto* program = extras.size() > 1 ? extras.getUnchecked (1) : nullptr;
    // Byte 0 shows as program 1 and byte 127 as 128. The mask keeps the result within the box's
    // range.
    sliderPRG.setValue (program != nullptr && program->getRawDataSize() >= 2 ? (program->getRawData()[1] & 0x7f) + 1
                                                                              : 1,
                        juce::dontSendNotification);

    const auto status = main.getRawDataSize() > 0 ? main.getRawData()[0] : 0;
    // Statuses 0x80 to 0xef carry the channel in their low four bits: 0xb4 gives index 4, shown as
    // "5". An empty or system message has no channel, so the box shows none.
    if (status >= 0x80 && status < 0xf0)
        comboCh.setSelectedItemIndex (status & 0x0f, juce::sendNotificationAsync);
    else
        comboCh.setSelectedId (0, juce::dontSendNotification);
}

void PatchBankEditor::updateCueMessages()
{
    // The channel box reports a change shown by a refresh asynchronously:
    // by then the cue may have been switched to another format, or deleted.
    auto* sendCue = getCue();
    if (sendCue == nullptr || sendCue->messageFormat != MidiSendCue::patchBankFormat)
        return;

    // With no channel selected the index is -1, which becomes 0, the first channel. As an example,
    // channel 3, MSB 1, LSB 2 and program 10 give the messages b2 00 01, b2 20 02 and c2 09.
    const auto channel = (juce::uint8) juce::jlimit (0, 15, comboCh.getSelectedItemIndex());
    const auto msb = (juce::uint8) ((int) sliderMSB.getValue() & 0x7f);
    const auto lsb = (juce::uint8) ((int) sliderLSB.getValue() & 0x7f);
    const auto program = (juce::uint8) (((int) sliderPRG.getValue() - 1) & 0x7f);

    {
        // One edit for all three, so the cue list's pass never sends a new
        // bank with an old program.
        const CueListLock::ScopedEdit edit (sendCue->findCueListLock());
        sendCue->setMidiData (juce::MidiMessage ((juce::uint8) (0xb0 + channel), 0, msb));
        sendCue->sendChangeMessage();
        // The positions must match showCueMessages, which reads the LSB from extra message 0 and
        // the program from extra message 1.
        sendCue->setExtraMessage (std::make_unique<juce::MidiMessage> ((juce::uint8) (0xb0 + channel), 0x20, lsb), 0);
        sendCue->setExtraMessage (std::make_unique<juce::MidiMessage> ((juce::uint8) (0xc0 + channel), program), 1);
    }
    // This tells the editor's own listeners, not the cue's, and is sent after the edit has ended
    // and released the cue list.
    sendChangeMessage();
}

void PatchBankEditor::sliderValueChanged (juce::Slider*)
{
    updateCueMessages();
}

void PatchBankEditor::comboBoxChanged (juce::ComboBox*)
{
    updateCueMessages();
}

void PatchBankEditor::resized()
{
    const int w = getWidth();
    lblPrg.setBounds (0, 0, 150, 24);
    sliderPRG.setBounds (0, 24, 150, 24);
    lblCh.setBounds (169, 0, 128, 24);
    comboCh.setBounds (177, 24, 83, 24);
    lblMsb.setBounds (3, 71, 150, 24);
    lblLsb.setBounds (151, 71, 150, 24);
    // Both bank sliders take the width less 160: at 300 they are 140 wide, and the second ends at
    // 296.
    sliderMSB.setBounds (7, 95, w - 160, 24);
    sliderLSB.setBounds (156, 95, w - 160, 24);
}
