#pragma once

#include "ui/cues/CueEditorContentBase.h"
#include "ui/cues/CueMidiTriggerEditor.h"
#include "ui/cues/TimecodeEditor.h"

/** The "Cue" tab of every cue editor: number and name (written at every
    keystroke), pre wait, post wait and fade time (written on return or when
    the field loses focus), and for groups the group mode and the MIDI
    trigger panel. */
class CueBasicsEditor : public CueEditorContentBase,
                        public juce::Button::Listener
{
public:
    CueBasicsEditor (Cue& cue, DataModule& dataModule);
    ~CueBasicsEditor() override;

    void refreshFromCue() override;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void buttonClicked (juce::Button* button) override;
    void resized() override;

    juce::TextEditor& getNameField() noexcept { return nameField; }
    juce::TextEditor& getNumberField() noexcept { return numberField; }
    TimecodeEditor& getPreWaitField() noexcept { return preWaitField; }
    TimecodeEditor& getPostWaitField() noexcept { return postWaitField; }
    TimecodeEditor& getFadeTimeField() noexcept { return fadeTimeField; }
    juce::ToggleButton& getStepInToggle() noexcept { return stepInToggle; }
    juce::ToggleButton& getFireAllToggle() noexcept { return fireAllToggle; }
    juce::Label& getGroupModeLabel() noexcept { return groupModeLabel; }
    CueMidiTriggerEditor& getTriggerEditor() noexcept { return *triggerEditor; }

private:
    juce::TextEditor nameField;
    juce::Label nameLabel;
    juce::TextEditor numberField;
    juce::Label numberLabel;
    TimecodeEditor preWaitField { "editPreWait" };
    juce::Label preWaitLabel;
    TimecodeEditor postWaitField { "editPostWait" };
    juce::Label postWaitLabel;
    TimecodeEditor fadeTimeField { "editFadeTime" };
    juce::Label fadeTimeLabel;
    juce::ToggleButton stepInToggle, fireAllToggle;
    juce::Label groupModeLabel;
    std::unique_ptr<CueMidiTriggerEditor> triggerEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueBasicsEditor)
};
