#pragma once

#include "ui/look/OkCancelButtons.h"
#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;
class OSCcontroller;
class VrController;

/** The settings of an OSC controller: its name, the address of the peer
    and the input and output UDP ports, with "Reconnect" and two status
    lines.

    Two uses, as for the MIDI panel: the new-controller dialog (nothing
    attached, no save button, the caller reads the fields) and the settings
    of an existing controller (attached through setController).  Only OK
    applies the fields, and the controller reconnects only what changed.
    A port field that does not hold a whole number from 1 to 65535 reads as
    0, no port: nothing is opened on it and the status lines say so.
    400 x 300; message thread only. */
class OSCcontrollerSettings : public juce::Component,
                              public juce::Button::Listener
{
public:
    OSCcontrollerSettings (DataModule* dataModule, bool showSaveButton);
    ~OSCcontrollerSettings() override;

    /** Fills the fields from the controller (without notification),
        attaches it and updates the status lines. */
    void setController (OSCcontroller* controller);

    OSCcontroller* getController() const noexcept;

    juce::String getControllerName() const;
    juce::String getHostAddress() const;

    /** The port fields: 1..65535, or 0 for anything else. */
    int getInputPort() const;
    int getOutputPort() const;

    /** A port field's text as a port: 1..65535, or 0 for anything else. */
    static int parsePort (const juce::String& text);

    /** The status lines from the attached controller's connected flags;
        without a controller they stay hidden. */
    void updateStatusLabels();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    juce::TextEditor& getNameEditor() noexcept { return nameEditor; }
    juce::TextEditor& getAddressEditor() noexcept { return addressEditor; }
    juce::TextEditor& getInputPortEditor() noexcept { return inputPortEditor; }
    juce::TextEditor& getOutputPortEditor() noexcept { return outputPortEditor; }
    juce::TextButton& getReconnectButton() noexcept { return reconnectButton; }
    juce::TextButton& getSaveButton() noexcept { return saveButton; }
    juce::Label& getReceiveStatusLabel() noexcept { return receiveStatus; }
    juce::Label& getSendStatusLabel() noexcept { return sendStatus; }
    OkCancelButtons& getOkCancelButtons() noexcept { return okButtons; }

private:
    DataModule* dataModule;
    juce::WeakReference<VrController> controller;

    juce::Label nameLabel, addressLabel, inputPortLabel, outputPortLabel;
    juce::TextEditor nameEditor, addressEditor, inputPortEditor, outputPortEditor;
    juce::TextButton reconnectButton, saveButton;
    juce::Label receiveStatus, sendStatus;
    OkCancelButtons okButtons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OSCcontrollerSettings)
};
