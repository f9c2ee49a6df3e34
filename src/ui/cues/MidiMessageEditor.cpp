/*
 * Edits one MIDI message in place through a pointer that the owner sets, along with an optional
 * validity check, before calling refreshFromMessage(). A control's callback builds or patches the
 * raw bytes, writes them through the pointer and sends a change message. Toggles and sliders then
 * reload all controls from the message, so the message decides what is shown. Each access goes
 * through boundMessage(), which drops the pointer once the check fails.
 */
#include "ui/cues/MidiMessageEditor.h"

namespace
{
void setUpMessageLabel (juce::Label& label, const juce::String& text)
{
    label.setName ("new label");
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (15.0f, juce::Font::plain));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setEditable (false, false, false);
}

void setUpNamed (juce::Component& c, const juce::String& name)
{
    c.setName (name);
    c.setComponentID (name);
}

void setUpMessageSlider (juce::Slider& slider, const juce::String& name)
{
    setUpNamed (slider, name);
    slider.setRange (0.0, 127.0, 1.0);
    slider.setSliderStyle (juce::Slider::IncDecButtons);
    slider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 40, 20);
}

/** The message with one byte replaced, keeping its length and time. */
void replaceByte (juce::MidiMessage& message, int index, int value)
{
    // The bytes are copied out first, as the message they belong to is then overwritten. The index
    // must lie within the message's length.
    juce::MemoryBlock bytes (message.getRawData(), (size_t) message.getRawDataSize());
    bytes[(size_t) index] = (char) value;
    message = juce::MidiMessage (bytes.getData(), (int) bytes.getSize(), message.getTimeStamp());
}

// The range covers both kinds of note on all 16 channels: 0x80 to 0x8f is note off, 0x90 to 0x9f
// note on.
bool isNote (int status) { return status >= 0x80 && status <= 0x9f; }
// The mask removes the channel, so 0xb3 (a controller on channel 4) compares as 0xb0.
bool isController (int status) { return (status & 0xf0) == 0xb0; }
bool isProgramChange (int status) { return (status & 0xf0) == 0xc0; }
} // namespace

MidiMessageEditor::MidiMessageEditor()
{
    setUpMessageLabel (typeLabel, "Message Type");
    addAndMakeVisible (typeLabel);

    const std::pair<juce::ToggleButton*, const char*> toggles[] = {
        { &noteOnToggle, "msgTypeNoteOn" }, { &noteOffToggle, "msgTypeNoteOff" },
        { &controllerToggle, "msgTypeController" }, { &programChangeToggle, "msgTypeProgramChange" }
    };
    // Must stay in the same order as the toggles above, as the loop pairs them by index.
    const char* texts[] = { "Note On", "Note Off", "Controller", "Program Change" };
    for (int i = 0; i < 4; ++i)
    {
        setUpNamed (*toggles[i].first, toggles[i].second);
        toggles[i].first->setButtonText (texts[i]);
        toggles[i].first->addListener (this);
        addAndMakeVisible (*toggles[i].first);
    }

    setUpMessageSlider (numberSlider, "msgNumberSlider");
    numberSlider.addListener (this);
    addAndMakeVisible (numberSlider);
    setUpMessageSlider (valueSlider, "msgValueSlider");
    valueSlider.addListener (this);
    addAndMakeVisible (valueSlider);

    setUpMessageLabel (numberLabel, "Message number");
    addAndMakeVisible (numberLabel);
    setUpMessageLabel (channelLabel, "Channel:");
    addAndMakeVisible (channelLabel);

    setUpNamed (channelCombo, "comboCh");
    // Item ids are the channel numbers 1 to 16, while item indexes are 0 to 15 and equal the
    // channel bits of a status byte.
    for (int ch = 1; ch <= 16; ++ch)
        channelCombo.addItem (juce::String (ch), ch);
    channelCombo.setTextWhenNoChoicesAvailable ("(no choices)");
    channelCombo.addListener (this);
    addAndMakeVisible (channelCombo);

    setUpMessageLabel (valueLabel, "Message Value:");
    addAndMakeVisible (valueLabel);

    typeLabel.setBounds (0, 0, 150, 24);
    noteOnToggle.setBounds (1, 27, 150, 20);
    noteOffToggle.setBounds (1, 55, 150, 20);
    controllerToggle.setBounds (1, 83, 150, 20);
    programChangeToggle.setBounds (1, 111, 150, 20);
    numberSlider.setBounds (158, 21, 88, 24);
    valueSlider.setBounds (158, 65, 88, 24);
    numberLabel.setBounds (152, 0, 120, 24);
    channelLabel.setBounds (153, 86, 82, 24);
    channelCombo.setBounds (158, 108, 83, 24);
    valueLabel.setBounds (152, 43, 114, 24);

    channelCombo.setSelectedItemIndex (0, juce::dontSendNotification);
    setSize (300, 150);
}

MidiMessageEditor::~MidiMessageEditor()
{
    editedMessage = nullptr;
}

// A failed check clears the pointer for good, so the editor stays unbound from then on even if the
// check would later succeed. Without a check function the pointer is used as it is.
juce::MidiMessage* MidiMessageEditor::boundMessage()
{
    if (editedMessage != nullptr && messageIsValid && ! messageIsValid())
        editedMessage = nullptr;

    return editedMessage;
}

// Gives the low four bits of a status byte. Index 9 (channel 10) gives 9; with nothing selected
// the index is -1, which is raised to channel 1 and gives 0.
int MidiMessageEditor::channelNibble() const
{
    const auto channel = juce::jmax (1, channelCombo.getSelectedItemIndex() + 1);
    return juce::jmin (15, channel - 1);
}

int MidiMessageEditor::numberFromSlider() const
{
    return ((int) numberSlider.getValue()) & 0x7f;
}

int MidiMessageEditor::valueFromSlider() const
{
    return juce::roundToInt (valueSlider.getValue());
}

// Replaces the whole message, so its time stamp becomes 0. When nothing is bound, neither the
// write nor the change message happens.
void MidiMessageEditor::writeMessage (const juce::uint8* bytes, int numBytes)
{
    if (auto* message = boundMessage())
    {
        *message = juce::MidiMessage (bytes, numBytes, 0.0);
        sendChangeMessage();
    }
}

// Channel 3, number 60 and value 100 give the bytes 0x92, 0x3c, 0x64 for note on, and 0x82 as the
// first byte for note off.
void MidiMessageEditor::setNote (bool noteOn)
{
    const juce::uint8 bytes[] = { (juce::uint8) ((noteOn ? 0x90 : 0x80) + channelNibble()),
                                  (juce::uint8) numberFromSlider(),
                                  (juce::uint8) juce::jlimit (0, 127, valueFromSlider()) };
    writeMessage (bytes, 3);
}

void MidiMessageEditor::setController()
{
    const juce::uint8 bytes[] = { (juce::uint8) (0xb0 + channelNibble()),
                                  (juce::uint8) numberFromSlider(),
                                  (juce::uint8) (valueFromSlider() & 0x7f) };
    writeMessage (bytes, 3);
}

// A program change has a single data byte, so the value slider plays no part.
void MidiMessageEditor::setProgramChange()
{
    const juce::uint8 bytes[] = { (juce::uint8) (0xc0 + channelNibble()), (juce::uint8) numberFromSlider() };
    writeMessage (bytes, 2);
}

void MidiMessageEditor::buttonClicked (juce::Button* button)
{
    if (boundMessage() != nullptr)
    {
        if (button == &noteOnToggle)
            setNote (true);
        else if (button == &noteOffToggle)
            setNote (false);
        else if (button == &controllerToggle)
            setController();
        else if (button == &programChangeToggle)
            setProgramChange();
    }

    // Clicking the toggle that is already lit would switch it off. Reloading from the message
    // lights it again and clears the others, which keeps exactly one lit for these four types.
    refreshFromMessage();
}

// The message's present type decides what a slider does. Controllers and program changes are
// rebuilt from the controls, which resets the time stamp; a note has only the moved slider's byte
// replaced and keeps its time. Other types are left alone, and the reload puts the sliders back.
void MidiMessageEditor::sliderValueChanged (juce::Slider* slider)
{
    if (auto* message = boundMessage())
    {
        const auto status = (int) message->getRawData()[0];

        if (isController (status))
        {
            setController();
        }
        else if (isNote (status) && message->getRawDataSize() >= 3)
        {
            if (slider == &numberSlider)
                replaceByte (*message, 1, numberFromSlider());
            else if (slider == &valueSlider)
                replaceByte (*message, 2, juce::jlimit (0, 127, valueFromSlider()));
            sendChangeMessage();
        }

        if (auto* again = boundMessage(); again != nullptr && isProgramChange (again->getRawData()[0]))
            setProgramChange();
    }

    refreshFromMessage();
}

void MidiMessageEditor::comboBoxChanged (juce::ComboBox*)
{
    auto* message = boundMessage();
    if (message == nullptr)
        return;

    // An empty message counts as 0xf0 here. Status bytes from 0xf0 up are system messages whose
    // low bits are not a channel, so they must not be patched.
    const int status = message->getRawDataSize() > 0 ? message->getRawData()[0] : 0xf0;
    // Keeps the type and swaps the channel: 0x93 with channel 10 selected becomes 0x99.
    if (status < 0xf0)
        replaceByte (*message, 0, (status & 0xf0) | channelNibble());

    sendChangeMessage();
}

void MidiMessageEditor::refreshFromMessage()
{
    if (auto* message = boundMessage(); message != nullptr && message->getRawDataSize() > 0)
    {
        const auto* data = message->getRawData();
        const auto size = message->getRawDataSize();
        const int status = data[0];
        // The high four bits are the type: 0x93 gives 0x9, a note on.
        const int kind = status >> 4;
        // Reads a byte beyond the end as 0, so a short message can still be shown.
        const auto byteAt = [data, size] (int i) { return i < size ? (double) data[i] : 0.0; };

        noteOnToggle.setToggleState (kind == 0x9, juce::dontSendNotification);
        noteOffToggle.setToggleState (kind == 0x8, juce::dontSendNotification);
        controllerToggle.setToggleState (kind == 0xb, juce::dontSendNotification);
        programChangeToggle.setToggleState (kind == 0xc, juce::dontSendNotification);

        if (kind == 0xb || kind == 0x8 || kind == 0x9)
        {
            // The slider may still be hidden from an earlier program change.
            valueSlider.setVisible (true);
            numberSlider.setValue (byteAt (1), juce::dontSendNotification);
            valueSlider.setValue (byteAt (2), juce::dontSendNotification);
        }
        else if (kind == 0xc)
        {
            numberSlider.setValue (byteAt (1), juce::dontSendNotification);
            valueSlider.setVisible (false);
        }
        else if (status == 0xf0)
        {
            numberSlider.setValue (0.0, juce::dontSendNotification);
            valueSlider.setValue (0.0, juce::dontSendNotification);
        }

        if (status < 0xf0)
            channelCombo.setSelectedItemIndex (status & 0x0f, juce::sendNotificationAsync);
        else
            channelCombo.setSelectedId (0, juce::sendNotificationAsync);
    }

    // Comes last to override the branch above that makes the slider visible.
    if (hideValue)
        valueSlider.setVisible (false);
}
