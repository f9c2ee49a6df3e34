/*
 * Shows a controller's name and its input and output devices, and writes them back only on OK. The
 * constructor fills both device boxes, setSettings() then selects the current values and remembers
 * the controller, and buttonClicked() reads the fields through the getters. Until OK is pressed
 * the controller keeps its old values, so closing in another way discards the changes.
 */
#include "ui/control/MidiControllerSettings.h"
#include "control/midi/MidiController.h"
#include "engine/AudioCore.h"
#include "engine/midi/MidiHandler.h"
#include "engine/midi/MidiOutputDevice.h"
#include "library/DataModule.h"
#include "look/ColourPalette.h"
#include "ui/options/MidiInputDeviceTable.h"

namespace
{
void setUpCaption (juce::Label& label, const juce::String& name, const juce::String& text)
{
    label.setName (name);
    label.setComponentID (name);
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (15.0f, juce::Font::plain));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setEditable (false, false, false);
}

// The box is a pure chooser: its text cannot be typed, so a selection always stands for an item's
// id.
void setUpDeviceBox (juce::ComboBox& box, const juce::String& name)
{
    box.setName (name);
    box.setComponentID (name);
    box.setEditableText (false);
    box.setJustificationType (juce::Justification::centredLeft);
    box.setTextWhenNothingSelected ({});
    box.setTextWhenNoChoicesAvailable ("(no choices)");
}

// Gives null both without a data module and for one without an audio core; callers then leave out
// the devices.
MidiHandler* findMidiHandler (DataModule* dataModule)
{
    if (dataModule != nullptr)
        if (auto* core = dataModule->getAudioCore())
            return &core->getMidiHandler();
    return nullptr;
}
} // namespace

MidiControllerSettings::MidiControllerSettings (DataModule* module, bool showSaveButton)
    : dataModule (module)
{
    setUpCaption (nameLabel, "new label", "Controller Name:");
    addAndMakeVisible (nameLabel);

    nameEditor.setName ("controllerName");
    nameEditor.setComponentID ("controllerName");
    nameEditor.setMultiLine (false);
    nameEditor.setText ("New Midi Controller", juce::dontSendNotification);
    addAndMakeVisible (nameEditor);

    setUpCaption (inputLabel, "labelInput", "Input Device:");
    addAndMakeVisible (inputLabel);
    setUpDeviceBox (inputBox, "cmbMidiInput");
    inputBox.addListener (this);
    addAndMakeVisible (inputBox);

    setUpCaption (outputLabel, "labelOutput", "Output Device:");
    addAndMakeVisible (outputLabel);
    setUpDeviceBox (outputBox, "cmbMidiOutput");
    outputBox.addListener (this);
    addAndMakeVisible (outputBox);

    saveButton.setName ("saveButton");
    saveButton.setComponentID ("saveButton");
    saveButton.setButtonText ("Save To File");
    saveButton.setTooltip ("Save the hardware setup to a file so you can use it again in other projects");
    saveButton.addListener (this);
    // Added hidden, so that showSaveButton alone decides whether it appears.
    addChildComponent (saveButton);
    saveButton.setVisible (showSaveButton);

    okButtons.setName ("okButtons");
    okButtons.setComponentID ("okButtons");
    // OK applies the fields before it closes; Cancel keeps the pair's own
    // behaviour.
    okButtons.okButton.removeListener (&okButtons);
    okButtons.okButton.addListener (this);
    addAndMakeVisible (okButtons);

    // Without a MIDI handler the input box stays empty, while fillOutputBox() still adds its two
    // fixed entries.
    if (auto* handler = findMidiHandler (dataModule))
        MidiInputDeviceTable::fillDeviceComboBox (inputBox, handler->getInputList(), true);
    fillOutputBox();

    setSize (400, 300);
}

MidiControllerSettings::~MidiControllerSettings()
{
    // Undoes the registrations made in the constructor, before the child components are destroyed.
    inputBox.removeListener (this);
    outputBox.removeListener (this);
    saveButton.removeListener (this);
    okButtons.okButton.removeListener (this);
}

void MidiControllerSettings::fillOutputBox()
{
    outputBox.clear (juce::dontSendNotification);
    // The id is -1 because a ComboBox reserves 0 for "nothing selected".
    outputBox.addItem ("No Device Selected", -1);

    if (auto* handler = findMidiHandler (dataModule))
    {
        const auto& outputs = handler->getOutputList();
        // Device ids double as item ids, so getOutputDeviceId() needs no lookup table. That is why
        // a device with id 0 is skipped, as is one with an empty label, which a ComboBox does not
        // accept. Disabled devices are not offered either.
        for (int i = 0; i < outputs.size(); ++i)
            if (auto* device = outputs.getDevice (i))
                if (device->isEnabled() && device->getDeviceId() != 0 && device->getLabel().isNotEmpty())
                    outputBox.addItem (device->getLabel(), (int) device->getDeviceId());
    }

    outputBox.addItem ("All output devices", MidiController::allDevices);
}

// The boxes must already be filled, because selection goes by item id. An id that a box does not
// hold, such as that of a disabled output, leaves it blank and reads back as 0. Nothing is
// notified, since loading values is not an edit.
void MidiControllerSettings::setSettings (const juce::String& name, int inputDeviceId, int outputDeviceId,
                                          VrController* newController)
{
    nameEditor.setText (name, juce::dontSendNotification);
    inputBox.setSelectedId (inputDeviceId, juce::dontSendNotification);
    outputBox.setSelectedId (outputDeviceId, juce::dontSendNotification);
    controller = newController;
}

juce::String MidiControllerSettings::getControllerName() const
{
    return nameEditor.getText();
}

// Gives 0 when no item is selected.
int MidiControllerSettings::getInputDeviceId() const
{
    return inputBox.getSelectedId();
}

int MidiControllerSettings::getOutputDeviceId() const
{
    return outputBox.getSelectedId();
}

void MidiControllerSettings::paint (juce::Graphics& g)
{
    g.fillAll (colourDarkGrey);
}

void MidiControllerSettings::resized()
{
    // The captions and fields stack in steps of 24 from y = 8, while the OK and Cancel pair hangs
    // from the bottom right corner: at 400 x 300 it starts at (170, 255) and ends 5 pixels from
    // the right edge and 7 from the bottom.
    const int w = getWidth(), h = getHeight();
    nameLabel.setBounds (2, 8, w - 4, 24);
    nameEditor.setBounds (10, 32, w - 20, 24);
    inputLabel.setBounds (2, 56, w - 4, 24);
    inputBox.setBounds (10, 80, w - 20, 24);
    outputLabel.setBounds (2, 104, w - 4, 24);
    outputBox.setBounds (10, 128, w - 20, 24);
    saveButton.setBounds (10, 168, 150, 24);
    okButtons.setBounds (w - 230, h - 45, 225, 38);
}

void MidiControllerSettings::comboBoxChanged (juce::ComboBox*)
{
    // Only OK applies the choice.
}

void MidiControllerSettings::buttonClicked (juce::Button* button)
{
    if (button == &saveButton)
    {
        // Saving does not apply the fields first; edits still in the dialog reach the controller
        // only through OK.
        if (auto* c = controller.get())
            c->saveWithFileChooser();
    }
    else if (button == &okButtons.okButton)
    {
        // Without a controller nothing is applied, but the dialog still closes below.
        if (auto* c = controller.get())
        {
            c->setName (getControllerName());
            c->sendChangeMessage();

            // The name is applied to a controller of any kind, the two devices only to a MIDI
            // controller.
            if (auto* midi = dynamic_cast<MidiController*> (c))
            {
                midi->setInputDevice (getInputDeviceId());
                midi->setOutputDevice (getOutputDeviceId());
            }
        }

        // The constructor took the pair's own listener off the OK button, so closing has to happen
        // here. The modal state belongs to the enclosing window, hence the top-level component; 1
        // is the result its modal callback receives.
        if (auto* top = getTopLevelComponent())
            top->exitModalState (1);
    }
}
