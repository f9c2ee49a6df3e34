#pragma once

#include "ui/look/OkCancelButtons.h"
#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;
class VrController;

/** The settings of a MIDI controller: its name and its MIDI input and
    output devices.

    Two uses: the content of the new-controller dialog (no controller
    attached, no save button; the caller reads the fields after the dialog
    returned 1), and the settings of an existing controller (attached
    through setSettings, with "Save To File").  Nothing is written while the
    user edits: only OK applies the fields to an attached controller.  OK
    and Cancel end the modal state of the top-level component with 1 and 0.
    400 x 300; message thread only. */
class MidiControllerSettings : public juce::Component,
                               public juce::ComboBox::Listener,
                               public juce::Button::Listener
{
public:
    MidiControllerSettings (DataModule* dataModule, bool showSaveButton);
    ~MidiControllerSettings() override;

    /** Shows the name and selects the devices by id (an id that is not
        offered leaves its box without a selection), and attaches the
        controller (null for none). */
    void setSettings (const juce::String& name, int inputDeviceId, int outputDeviceId, VrController* controller);

    juce::String getControllerName() const;

    /** The selected device ids; 0 when nothing is selected. */
    int getInputDeviceId() const;
    int getOutputDeviceId() const;

    VrController* getController() const noexcept { return controller.get(); }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox* comboBox) override;
    void buttonClicked (juce::Button* button) override;

    juce::TextEditor& getNameEditor() noexcept { return nameEditor; }
    juce::ComboBox& getInputBox() noexcept { return inputBox; }
    juce::ComboBox& getOutputBox() noexcept { return outputBox; }
    juce::TextButton& getSaveButton() noexcept { return saveButton; }
    OkCancelButtons& getOkCancelButtons() noexcept { return okButtons; }

private:
    void fillOutputBox();

    DataModule* dataModule;
    juce::WeakReference<VrController> controller;

    juce::Label nameLabel, inputLabel, outputLabel;
    juce::TextEditor nameEditor;
    juce::ComboBox inputBox, outputBox;
    juce::TextButton saveButton;
    OkCancelButtons okButtons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiControllerSettings)
};
