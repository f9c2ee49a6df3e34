#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Cue;
class MidiSendCue;

/** Composes an instrument patch change for a MIDI send cue: bank select MSB
    (controller 0) as the main message, bank select LSB (controller 32) as
    extra message 0 and the program change as extra message 1, all on the
    chosen channel.  Any change of a control rebuilds all three.

    The program box counts from 1 as instruments do: it shows the stored
    program byte plus one and writes the box minus one.

    The cue is held weakly: one deleted while the editor shows it (by a
    cue, a controller or the user, or before the channel box's
    asynchronous report arrives) is neither read nor written.  Message
    thread only. */
class PatchBankEditor : public juce::Component,
                        public juce::ChangeBroadcaster,
                        public juce::Slider::Listener,
                        public juce::ComboBox::Listener
{
public:
    PatchBankEditor();

    void paint (juce::Graphics&) override {}
    void resized() override;
    void sliderValueChanged (juce::Slider* slider) override;
    void comboBoxChanged (juce::ComboBox* comboBox) override;

    /** The cue this editor writes (null for none). */
    void setCue (MidiSendCue* cueToEdit);
    /** That cue while it exists, else null. */
    MidiSendCue* getCue() const;

    /** Sets the controls from the cue's messages, without notification but
        for the channel, whose change is reported asynchronously (and so
        rebuilds the messages on that channel). */
    void showCueMessages();

    /** Rebuilds the cue's three messages from the controls. */
    void updateCueMessages();

    juce::Slider sliderMSB { "sliderMSB" };
    juce::Slider sliderLSB { "sliderLSB" };
    juce::Slider sliderPRG { "sliderPRG" };
    juce::ComboBox comboCh { "comboCh" };

private:
    juce::WeakReference<Cue> cue;

    juce::Label lblMsb { "lblBank", "Bank (MSB):\n" };
    juce::Label lblLsb { "lblBank", "Sub Bank (LSB):\n" };
    juce::Label lblPrg { "lblPrg", "Program Number:" };
    juce::Label lblCh { "lblPrg", "Channel:" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchBankEditor)
};
