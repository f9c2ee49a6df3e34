#pragma once

#include "cues/list/Cue.h"
#include "engine/midi/MidiLearnerObject.h"
#include "ui/cues/MidiMessageCallOut.h"
#include "ui/look/MidiLearnButton.h"
#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;
class MidiLearnerSender;
class MidiMessageEditor;

/** The panel that sets a cue's MIDI trigger: "Trigger By Midi" switches it
    on (only when the cue's list has a trigger device), "Learn" takes the
    next message from any MIDI input, "Edit" opens a MidiMessageEditor in a
    call-out box, and a label describes the message.

    The cue is held weakly.  The message editor edits a copy owned by this
    panel, which writes it into the trigger after every change (under the
    list's lock, as the cue list's tick reads it).  When the panel goes it
    closes its call-out and unbinds the message editor, and a learn still
    armed is cancelled.  Message thread only. */
class CueMidiTriggerEditor : public juce::Component,
                             public juce::Button::Listener,
                             public MidiLearnerObject
{
public:
    /** The learn type of a cue's MIDI trigger. */
    static constexpr int learnTypeCueTrigger = 11;

    CueMidiTriggerEditor (DataModule& dataModule, Cue& cue);
    ~CueMidiTriggerEditor() override;

    void refreshTrigger();
    void buttonClicked (juce::Button* button) override;
    void midiLearned (const juce::MidiMessage& message, int learnType) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void resized() override;

    /** The one-line text of a message, e.g. "Controller 7 - 100". */
    static juce::String describeMidiMessage (const juce::MidiMessage& message);

    /** The learn source used instead of the program-wide one (a data module
        without an audio core has none). */
    void setLearnSource (MidiLearnerSender* sender) noexcept { learnSourceOverride = sender; }

    juce::ToggleButton& getEnableToggle() noexcept { return enableToggle; }
    juce::TextButton& getLearnButton() noexcept { return learnButton; }
    juce::TextButton& getEditButton() noexcept { return editButton; }
    juce::Label& getDescription() noexcept { return description; }

    /** The open message editor, or null. */
    MidiMessageEditor* getMessageEditor() const noexcept;
    juce::CallOutBox* getCallOutBox() const noexcept { return messageCallOut.getBox(); }

private:
    MidiLearnerSender* findLearnSource() const;
    void openMessageEditor();

    DataModule& dataModule;
    juce::WeakReference<Cue> cue;
    MidiLearnerSender* learnSourceOverride = nullptr;

    juce::ToggleButton enableToggle;
    MidiLearnButton learnButton;
    juce::TextButton editButton;
    juce::Label description;

    MidiMessageCallOut messageCallOut;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueMidiTriggerEditor)
};
