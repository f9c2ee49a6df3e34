#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

/** Edits one MIDI channel message (note on, note off, controller or program
    change) that belongs to the caller.

    Binding: the caller stores the address of its message in editedMessage
    (null to unbind), may set hideValue, and calls refreshFromMessage.  Every
    edit overwrites that message in place and then sends a change message so
    the caller can re-read it.  The caller keeps the message alive while it
    is bound; a caller that cannot promise this (the editor sits in a
    call-out box that may outlive it) also sets messageIsValid, which is
    asked before every read and write: once it answers false the editor
    unbinds itself and writes nothing more.

    300 x 150; message thread only. */
class MidiMessageEditor : public juce::Component,
                          public juce::ChangeBroadcaster,
                          public juce::Button::Listener,
                          public juce::Slider::Listener,
                          public juce::ComboBox::Listener
{
public:
    MidiMessageEditor();
    ~MidiMessageEditor() override;

    juce::MidiMessage* editedMessage = nullptr;
    bool hideValue = false;
    std::function<bool()> messageIsValid;

    void refreshFromMessage();

    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void comboBoxChanged (juce::ComboBox* comboBox) override;

    juce::ToggleButton& getNoteOnToggle() noexcept { return noteOnToggle; }
    juce::ToggleButton& getNoteOffToggle() noexcept { return noteOffToggle; }
    juce::ToggleButton& getControllerToggle() noexcept { return controllerToggle; }
    juce::ToggleButton& getProgramChangeToggle() noexcept { return programChangeToggle; }
    juce::Slider& getNumberSlider() noexcept { return numberSlider; }
    juce::Slider& getValueSlider() noexcept { return valueSlider; }
    juce::ComboBox& getChannelCombo() noexcept { return channelCombo; }

private:
    /** The bound message, or null (also once messageIsValid says no). */
    juce::MidiMessage* boundMessage();

    int channelNibble() const;
    int numberFromSlider() const;
    int valueFromSlider() const;

    void setNote (bool noteOn);
    void setController();
    void setProgramChange();
    void writeMessage (const juce::uint8* bytes, int numBytes);

    juce::Label typeLabel, numberLabel, channelLabel, valueLabel;
    juce::ToggleButton noteOnToggle, noteOffToggle, controllerToggle, programChangeToggle;
    juce::Slider numberSlider, valueSlider;
    juce::ComboBox channelCombo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiMessageEditor)
};
