/*
 * Keeps an address field and two buttons in step with the OSC control being edited. A keystroke
 * goes from the field into the control, followed by a change message; refreshFromControl brings
 * the control's state back to the screen. Both directions share typedFor and typedAddress, which
 * let a refresh tell the echo of the user's own typing from a change made elsewhere. The control
 * is reached through a cast, so a missing control or one of another kind empties and disables the
 * editor.
 */
#include "ui/control/OSCcontrollerInputEditor.h"
#include "base/ProgramSettings.h"
#include "control/osc/OSCcontrol.h"
#include "engine/ids/SettingsKeys.h"

OSCcontrollerInputEditor::OSCcontrollerInputEditor()
{
    addressLabel.setName ("addressLabel");
    addressLabel.setComponentID ("addressLabel");
    addressLabel.setText ("OSC Address:", juce::dontSendNotification);
    addressLabel.setFont (juce::Font (15.0f, juce::Font::plain));
    addressLabel.setJustificationType (juce::Justification::centredLeft);
    addressLabel.setEditable (false, false, false);
    addAndMakeVisible (addressLabel);

    addressEditor.setName ("editAddress");
    addressEditor.setComponentID ("editAddress");
    addressEditor.setMultiLine (false);
    addressEditor.setTooltip ("This should be the address of the control, like \"/Mixer/Fader1\" or such");
    addressEditor.addListener (this);
    addAndMakeVisible (addressEditor);

    learnButton.setName ("learnButton");
    learnButton.setComponentID ("learnButton");
    learnButton.setButtonText ("Learn");
    learnButton.addListener (this);
    addAndMakeVisible (learnButton);

    renameButton.setName ("renameButton");
    renameButton.setComponentID ("renameButton");
    renameButton.setButtonText ("Learn Name");
    renameButton.setTooltip ("Rename the control to match the OSC Address");
    // The click flips this button before buttonClicked runs, which can therefore store the new
    // state directly. The Learn button instead follows the control's flag at the next refresh.
    renameButton.setClickingTogglesState (true);
    renameButton.addListener (this);
    addAndMakeVisible (renameButton);

    setSize (600, 400);
    refreshFromControl();
}

OSCcontrollerInputEditor::~OSCcontrollerInputEditor()
{
    addressEditor.removeListener (this);
    learnButton.removeListener (this);
    renameButton.removeListener (this);
}

void OSCcontrollerInputEditor::resized()
{
    const int w = getWidth();
    addressLabel.setBounds (6, 11, 302, 24);
    addressEditor.setBounds (10, 43, w - 20, 24);
    learnButton.setBounds (10, 75, 87, 24);
    renameButton.setBounds (105, 75, 150, 24);
}

void OSCcontrollerInputEditor::refreshFromControl()
{
    auto* oscControl = dynamic_cast<OSCcontrol*> (control.get());

    // The field keeps what the user typed as long as the control still has
    // the address that typing gave it; anything else (a learn, another
    // control, an edit elsewhere) is shown as the control has it.
    const auto shown = oscControl != nullptr ? oscControl->getAddress().toString() : juce::String();
    // If setAddress turned the typed text A into B, typedAddress holds B. While the control still
    // reports B the field keeps A, so the text does not change under the caret.
    if (oscControl == nullptr || typedFor.get() != oscControl || shown != typedAddress)
    {
        // Forgetting the typed control makes later refreshes show the control's address, even if
        // it returns to the value once typed.
        typedFor = nullptr;
        addressEditor.setText (shown, juce::dontSendNotification);
    }

    learnButton.setToggleState (oscControl != nullptr && oscControl->isLearning(), juce::dontSendNotification);
    renameButton.setToggleState (ProgramSettings::get().getBoolValue (SettingsKeys::renameOSCLearn,
                                                                      SettingsKeys::Defaults::renameOSCLearn),
                                 juce::dontSendNotification);
    setEnabled (oscControl != nullptr);
}

void OSCcontrollerInputEditor::buttonClicked (juce::Button* button)
{
    if (button == &learnButton)
    {
        if (auto* c = control.get())
        {
            c->setLearning (! c->isLearning());
            c->sendChangeMessage();
        }
    }
    else if (button == &renameButton)
    {
        ProgramSettings::get().setValue (SettingsKeys::renameOSCLearn, renameButton.getToggleState());
    }
}

void OSCcontrollerInputEditor::textEditorTextChanged (juce::TextEditor& editor)
{
    if (&editor != &addressEditor)
        return;

    if (auto* oscControl = dynamic_cast<OSCcontrol*> (control.get()))
    {
        // The address is read back after setting it, since the control may hold it in another
        // form. The message comes last, so that a refresh it causes finds both typed fields up to
        // date and leaves the text alone.
        oscControl->setAddress (addressEditor.getText());
        typedFor = oscControl;
        typedAddress = oscControl->getAddress().toString();
        oscControl->sendChangeMessage();
    }
}
