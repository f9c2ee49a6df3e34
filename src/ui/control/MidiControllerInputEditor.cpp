#include "ui/control/MidiControllerInputEditor.h"
#include "control/midi/MidiControl.h"

MidiControllerInputEditor::MidiControllerInputEditor()
{
    messageEditor.setName ("midiMessageEditor");
    messageEditor.setComponentID ("midiMessageEditor");
    messageEditor.hideValue = true;
    messageEditor.getValueSlider().setVisible (false);
    // The editor points into the control's message: once the control is
    // gone it must neither read nor write.
    messageEditor.messageIsValid = [this] { return dynamic_cast<MidiControl*> (control.get()) != nullptr; };
    messageEditor.addChangeListener (this);
    addAndMakeVisible (messageEditor);
    messageEditor.setBounds (0, 0, 300, 150);

    learnButton.setName ("learnButton");
    learnButton.setComponentID ("learnButton");
    learnButton.setButtonText ("Learn");
    learnButton.addListener (this);
    addAndMakeVisible (learnButton);
    learnButton.setBounds (305, 124, 87, 24);

    setSize (600, 160);
    refreshFromControl();
}

MidiControllerInputEditor::~MidiControllerInputEditor()
{
    learnButton.removeListener (this);
    messageEditor.removeChangeListener (this);
    messageEditor.editedMessage = nullptr;
}

void MidiControllerInputEditor::refreshFromControl()
{
    auto* midiControl = dynamic_cast<MidiControl*> (control.get());

    if (midiControl != nullptr)
    {
        messageEditor.editedMessage = &midiControl->getEditableMessage();
        learnButton.setToggleState (midiControl->isLearning(), juce::dontSendNotification);
    }
    else
    {
        messageEditor.editedMessage = nullptr;
        learnButton.setToggleState (false, juce::dontSendNotification);
    }

    messageEditor.refreshFromMessage();
    setEnabled (midiControl != nullptr);
}

void MidiControllerInputEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &messageEditor)
    {
        if (auto* c = control.get())
            c->sendChangeMessage();
        return;
    }

    refreshFromControl();
}

void MidiControllerInputEditor::buttonClicked (juce::Button* button)
{
    if (button != &learnButton)
        return;

    if (auto* c = control.get())
    {
        c->setLearning (! c->isLearning());
        c->sendChangeMessage();
    }
}
