/*
 * Edits the MIDI trigger of one global snapshot through the snapshot's owner list, keeping no
 * trigger of its own. Every path first resolves the weak snapshot, then its list, then (where
 * needed) the trigger, and gives up quietly when a link is null. New messages come in by two
 * routes: midiLearned() after "Learn", and changeListenerCallback() while the call-out is open.
 * Both write to the list and then call refresh(), which rebuilds the label and the button
 * visibility from what the list now holds.
 */
#include "ui/control/GlobalSnapshotTriggerEditor.h"
#include "engine/AudioCore.h"
#include "engine/midi/MidiHandler.h"
#include "library/DataModule.h"
#include "library/snapshots/GlobalSnapshot.h"
#include "library/snapshots/GlobalSnapshotList.h"
#include "ui/cues/CueMidiTriggerEditor.h"
#include "ui/cues/MidiMessageEditor.h"

namespace
{
// The one string serves as name, component ID and caption, so changing a caption also changes the
// ID the button is found by.
void setUpTriggerButton (juce::Button& button, const juce::String& name)
{
    button.setName (name);
    button.setComponentID (name);
    button.setButtonText (name);
}
} // namespace

GlobalSnapshotTriggerEditor::GlobalSnapshotTriggerEditor (DataModule& dm, GlobalSnapshot& s)
    : dataModule (dm), snapshot (&s)
{
    setUpTriggerButton (learnButton, "Learn");
    setUpTriggerButton (editButton, "Edit");
    setUpTriggerButton (removeButton, "Remove Trigger");
    for (auto* b : std::initializer_list<juce::TextButton*> { &learnButton, &editButton, &removeButton })
    {
        addAndMakeVisible (b);
        b->addListener (this);
    }

    description.setText ("No Message Set", juce::dontSendNotification);
    description.setFont (juce::Font (15.0f, juce::Font::plain));
    description.setJustificationType (juce::Justification::centredLeft);
    description.setEditable (false, false, false);
    addAndMakeVisible (description);

    // The size fits the fixed layout in resized(): two 68 pixel buttons at x = 4 and x = 80 end at
    // 148, which leaves a margin of 4.
    setSize (152, 92);
    refresh();
}

GlobalSnapshotTriggerEditor::~GlobalSnapshotTriggerEditor()
{
    // Here, not in the base: a message arriving later must not reach a
    // half-destroyed target.
    stopLearning();
    messageCallOut.close();
}

void GlobalSnapshotTriggerEditor::refresh()
{
    // A deleted snapshot, one without an owner list and one without a trigger all end as a null
    // trigger, so they look the same: the "No Trigger Set" text and only "Learn" visible.
    auto* s = snapshot.get();
    auto* list = s != nullptr ? s->getOwnerList() : nullptr;
    auto* trigger = list != nullptr ? list->getMidiTrigger (s) : nullptr;

    description.setText (trigger != nullptr ? CueMidiTriggerEditor::describeMidiMessage (trigger->message)
                                            : juce::String ("No Trigger Set"),
                         juce::dontSendNotification);
    editButton.setVisible (trigger != nullptr);
    removeButton.setVisible (trigger != nullptr);
}

MidiLearnerSender* GlobalSnapshotTriggerEditor::findLearnSource() const
{
    // The override wins even when an audio core exists; null means there is nothing to learn from,
    // and "Learn" then does nothing.
    if (learnSourceOverride != nullptr)
        return learnSourceOverride;
    if (auto* core = dataModule.getAudioCore())
        return &core->getMidiHandler().getLearnSender();
    return nullptr;
}

void GlobalSnapshotTriggerEditor::buttonClicked (juce::Button* button)
{
    auto* s = snapshot.get();
    auto* list = s != nullptr ? s->getOwnerList() : nullptr;
    if (list == nullptr)
        return;

    if (button == &learnButton)
    {
        if (auto* sender = findLearnSource())
        {
            // The learn is armed before the sender is attached to the inputs, so a message
            // arriving at once already finds it waiting. An override is used as it is, without
            // touching the program's MIDI inputs.
            startLearning (sender, learnTypeGlobalSnapshotTrigger, &learnButton);
            if (learnSourceOverride == nullptr)
                if (auto* core = dataModule.getAudioCore())
                    core->getMidiHandler().addListenerToAllInputs (sender);
        }
    }
    else if (button == &editButton)
    {
        if (list->getMidiTrigger (s) != nullptr)
            openMessageEditor();
    }
    else if (button == &removeButton)
    {
        // The call-out goes first, so that no editor stays open for a trigger that is about to
        // disappear.
        messageCallOut.close();
        list->removeMidiTrigger (s);
        refresh();
    }
}

// The learn type is ignored because this editor arms only one. The snapshot is looked up again, as
// it may have been deleted between arming and the message.
void GlobalSnapshotTriggerEditor::midiLearned (const juce::MidiMessage& message, int)
{
    auto* s = snapshot.get();
    if (auto* list = s != nullptr ? s->getOwnerList() : nullptr)
    {
        list->setMidiTrigger (message, s);
        refresh();
    }
}

void GlobalSnapshotTriggerEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // getEditor() is null while no call-out is open, so without the null test a null source would
    // pass for the message editor.
    if (source != nullptr && source == messageCallOut.getEditor())
    {
        auto* s = snapshot.get();
        auto* list = s != nullptr ? s->getOwnerList() : nullptr;
        // An edit is written only while the trigger still exists. midiLearned() uses the same call
        // to set a first trigger, so an unchecked late edit could bring a removed one back.
        if (list != nullptr && list->getMidiTrigger (s) != nullptr)
            list->setMidiTrigger (messageCallOut.getMessage(), s);
        refresh();
        return;
    }

    MidiLearnerObject::changeListenerCallback (source);
}

void GlobalSnapshotTriggerEditor::openMessageEditor()
{
    auto* s = snapshot.get();
    auto* list = s != nullptr ? s->getOwnerList() : nullptr;
    auto* trigger = list != nullptr ? list->getMidiTrigger (s) : nullptr;
    if (trigger == nullptr)
        return messageCallOut.close();

    // The validity check handed to the call-out may be asked after this editor or the snapshot has
    // gone, hence weak references instead of this and s.
    juce::Component::SafePointer<GlobalSnapshotTriggerEditor> self (this);
    juce::WeakReference<GlobalSnapshot> edited (s);
    messageCallOut.open (trigger->message, editButton.getScreenBounds(), this,
                         [self, edited] { return self != nullptr && edited.get() != nullptr; });
}

void GlobalSnapshotTriggerEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff323e44));
}

void GlobalSnapshotTriggerEditor::resized()
{
    learnButton.setBounds (4, 9, 68, 24);
    editButton.setBounds (80, 9, 68, 24);
    description.setBounds (4, 37, juce::roundToInt (getWidth() * 0.9818), 24);
    removeButton.setBounds (4, 64, 144, 24);
}
