#pragma once

#include "engine/midi/MidiLearnerObject.h"
#include "ui/cues/MidiMessageCallOut.h"
#include "ui/look/MidiLearnButton.h"
#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;
class GlobalSnapshot;
class MidiLearnerSender;
class MidiMessageEditor;

/** The editor of the MIDI message that recalls one global snapshot:
    "Learn" takes the next message from any MIDI input, "Edit" opens a
    MidiMessageEditor in a call-out box, "Remove Trigger" deletes the
    trigger, and a label describes the message ("No Trigger Set" without
    one).  The triggers belong to the snapshot list.

    The snapshot is held weakly.  The message editor edits a copy owned by
    this editor, which writes it into the trigger after every change, so a
    trigger removed meanwhile is never written through.  When the editor
    goes it closes its call-out and a learn still armed is cancelled.
    Message thread only. */
class GlobalSnapshotTriggerEditor : public juce::Component,
                                    public MidiLearnerObject,
                                    public juce::Button::Listener
{
public:
    /** The learn type of a global snapshot's trigger. */
    static constexpr int learnTypeGlobalSnapshotTrigger = 12;

    GlobalSnapshotTriggerEditor (DataModule& dataModule, GlobalSnapshot& snapshot);
    ~GlobalSnapshotTriggerEditor() override;

    void refresh();

    void buttonClicked (juce::Button* button) override;
    void midiLearned (const juce::MidiMessage& message, int learnType) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The learn source used instead of the program-wide one (a data module
        without an audio core has none). */
    void setLearnSource (MidiLearnerSender* sender) noexcept { learnSourceOverride = sender; }

    juce::TextButton& getLearnButton() noexcept { return learnButton; }
    juce::TextButton& getEditButton() noexcept { return editButton; }
    juce::TextButton& getRemoveButton() noexcept { return removeButton; }
    juce::Label& getDescription() noexcept { return description; }
    MidiMessageEditor* getMessageEditor() const noexcept { return messageCallOut.getEditor(); }

private:
    MidiLearnerSender* findLearnSource() const;
    void openMessageEditor();

    DataModule& dataModule;
    juce::WeakReference<GlobalSnapshot> snapshot;
    MidiLearnerSender* learnSourceOverride = nullptr;

    MidiLearnButton learnButton;
    juce::TextButton editButton, removeButton;
    juce::Label description;

    MidiMessageCallOut messageCallOut;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalSnapshotTriggerEditor)
};
