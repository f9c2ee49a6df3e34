#pragma once

#include "ui/look/DeviceTableLook.h"
#include "ui/options/MidiInputDeviceTable.h"
#include <juce_gui_basics/juce_gui_basics.h>

class MidiHandler;

/** The "MIDI Devices" page: the MIDI handler's input and output devices in
    two tables (whose models edit the handler's device lists), buttons that
    add and remove devices, and the default device set-up
    ("DefaultMidiDeviceSetup.xml") stored or loaded back.  Message thread
    only. */
class MidiOptionsComponent : public juce::Component,
                             public juce::Button::Listener,
                             private juce::ChangeListener
{
public:
    explicit MidiOptionsComponent (MidiHandler& handler);
    ~MidiOptionsComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    juce::TableListBox& getInputTable() noexcept { return inputPatchList; }
    juce::TableListBox& getOutputTable() noexcept { return outputPatchList; }
    MidiInputDeviceTable& getInputModel() noexcept { return inputModel; }
    MidiDeviceTable& getOutputModel() noexcept { return outputModel; }

    static constexpr juce::uint32 backgroundColour = 0xff4a4a4a;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void refreshTables();
    void loadDefault();

    MidiHandler& handler;
    DeviceTableLook tableLook;
    MidiInputDeviceTable inputModel;
    MidiDeviceTable outputModel;

    juce::Label midiInputPatchLabel, midiOutputPatchLabel;
    juce::TableListBox inputPatchList, outputPatchList;
    juce::ImageButton buttonAddInputDevice, buttonRemoveInputDevice;
    juce::ImageButton buttonAddOutputDevice, buttonRemoveOutputDevice;
    juce::TextButton restoreDefaultButton, saveDefaultButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiOptionsComponent)
};
