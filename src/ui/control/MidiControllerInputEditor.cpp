#include "ui/control/MidiControllerInputEditor.h"
#include "control/midi/MidiControl.h"
#include <cstring>

MidiControllerInputEditor::MidiControllerInputEditor()
{
    messageEditor.setName ("midiMessageEditor");
    messageEditor.setComponentID ("midiMessageEditor");
    // The value is shown as the hardware sent it when the control learned
    // it; it plays no part in matching, so it cannot be edited here.
    messageEditor.getValueSlider().setEnabled (false);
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
        shownMessage = midiControl->getLearnedMessage();
        learnButton.setToggleState (midiControl->isLearning(), juce::dontSendNotification);
    }
    else
    {
        messageEditor.editedMessage = nullptr;
        shownMessage = {};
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
        {
            // The editor also broadcasts when its channel box gives back the
            // channel it was shown: only other bytes are an edit.
            if (auto* midiControl = dynamic_cast<MidiControl*> (c))
            {
                const auto& now = midiControl->getLearnedMessage();
                if (now.getRawDataSize() != shownMessage.getRawDataSize()
                    || std::memcmp (now.getRawData(), shownMessage.getRawData(), (size_t) now.getRawDataSize()) != 0)
                {
                    shownMessage = now;
                    c->markEdited();
                }
            }
            c->sendChangeMessage();
        }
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
