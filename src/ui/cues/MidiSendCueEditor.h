#pragma once

#include "engine/midi/MidiLearnerObject.h"
#include "ui/cues/CueEditorContentBase.h"
#include "ui/cues/MidiMessageEditor.h"
#include "ui/cues/PatchBankEditor.h"
#include "ui/look/MidiLearnButton.h"

class MidiSendCue;

/** The page of a MIDI send cue: the message format (a standard message
    through the MIDI message editor, raw bytes typed in hexadecimal, or an
    instrument patch/bank change), the output the cue sends to and "Learn",
    which takes the message from the next one that arrives at any MIDI
    input.

    The cue list's pass sends the cue's messages from its own thread, so
    this page never writes them in place: the message editor edits a copy
    held here, and every change goes into the cue through its locked
    setters.  Raw text with letters past "f" is not hexadecimal and leaves
    the cue unchanged.  Message thread only. */
class MidiSendCueEditor : public CueEditorContentBase,
                          public MidiLearnerObject,
                          public juce::Button::Listener,
                          public juce::ComboBox::Listener
{
public:
    /** The learn type of a MIDI send cue. */
    static constexpr int learnTypeMidiSend = 10;

    MidiSendCueEditor (Cue& cue, DataModule& dataModule);
    ~MidiSendCueEditor() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void refreshFromCue() override;
    void textEditorFocusLost (juce::TextEditor& editor) override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* comboBox) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void midiLearned (const juce::MidiMessage& message, int learnType) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** The bytes of hexadecimal text (digits pair up across any separator;
        a last lone digit is dropped); nothing when the text holds a letter
        past "f". */
    static std::optional<juce::MemoryBlock> parseHexBytes (const juce::String& text);

    /** The learn source used instead of the program-wide one (a data module
        without an audio core has none). */
    void setLearnSource (MidiLearnerSender* sender) noexcept { learnSourceOverride = sender; }

    MidiMessageEditor messageEditor;
    juce::TextEditor midiDataEditor { "midiDataEditor" };
    juce::Label labelMidiOutput { "labelMidiOutput", "No Selected Device" };
    MidiLearnButton learnButton { "learnButton" };
    juce::ComboBox comboCommandType { "comboCommandType" };
    PatchBankEditor patchBankEditor;

private:
    MidiSendCue* getSendCue() const;
    MidiLearnerSender* findLearnSource() const;
    void applyRawText();

    juce::Label rawLabel { "new label", "Raw MIDI data: Enter as hexadecimals" };
    juce::Label outputTitle { "new label", "Output Device:" };
    juce::Label formatTitle { "new label", "Message Format:" };

    juce::MidiMessage messageBeingEdited;
    MidiLearnerSender* learnSourceOverride = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiSendCueEditor)
};
