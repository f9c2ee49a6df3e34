#pragma once

#include "engine/processors/VrProcessorBaseMidiProperties.h"
#include "ui/look/IconButton.h"
#include "ui/look/MidiLearnButton.h"
#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;

/** The key zone rule of one set of MIDI properties: on/off, the zone as
    note names, "Set Lower" and "Set Upper", which learn a limit from the next
    note that arrives, and "Clear".  Notes are learnt from the MIDI that
    reaches the processor, or with learnFromMidiInputs (the cue editors) from
    every MIDI input device.  The owner calls refresh after every change
    message of the properties.  Message thread only. */
class MidiKeyZoneTab : public juce::Component,
                       public juce::Button::Listener
{
public:
    MidiKeyZoneTab();
    ~MidiKeyZoneTab() override;

    void setProcessor (VrProcessorBase* processor);
    void refresh();

    /** "C4" for 60, "C-1" for 0, "G9" for 127; empty outside 0..127. */
    static juce::String getNoteName (int note);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** The properties shown: a processor's or a MIDI route cue's, held
        weakly, as either may be deleted while the panel shows them. */
    juce::WeakReference<VrProcessorBase::MidiProperties> midiProperties;
    bool learnFromMidiInputs = false;
    DataModule* dataModule = nullptr;

    IconButton keyZoneButton { "Key Zone", {} };
    juce::Label keyZoneLabel { "keyZoneLabel" };
    juce::Label labelActiveZone { "labelActiveZone" };
    MidiLearnButton keyZoneStartButton { "keyZoneStartButton" };
    MidiLearnButton keyZoneEndButton { "keyZoneEndButton" };
    juce::TextButton keyZoneClearButton { "keyZoneClearButton" };

private:
    /** The program-wide learn sender of the MIDI handler, or null. */
    MidiLearnerSender* getInputsLearnSender() const;
    void toggleLearning (MidiLearnButton& button, MidiLearnButton& other, int learnType);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiKeyZoneTab)
};
