#pragma once

#include "ui/look/DeviceTableLook.h"
#include <juce_gui_basics/juce_gui_basics.h>

class MidiHandler;

/** The "MIDI Devices" page: the MIDI handler's input and output devices in
    two tables (the handler's device lists are their models), buttons that
    add and remove devices, and the default device set-up
    ("DefaultMidiDeviceSetup.xml") stored or loaded back.

    The device lists live on in the handler after the page goes: the page
    hands them its tables and its table look, and takes both back in its
    destructor.  Message thread only. */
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

    static constexpr juce::uint32 backgroundColour = 0xff4a4a4a;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void refreshTables();
    void loadDefault();

    MidiHandler& handler;
    DeviceTableLook tableLook;

    juce::Label midiInputPatchLabel, midiOutputPatchLabel;
    juce::TableListBox inputPatchList, outputPatchList;
    juce::ImageButton buttonAddInputDevice, buttonRemoveInputDevice;
    juce::ImageButton buttonAddOutputDevice, buttonRemoveOutputDevice;
    juce::TextButton restoreDefaultButton, saveDefaultButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiOptionsComponent)
};
