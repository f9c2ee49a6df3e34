#pragma once

#include "ui/control/ControllerInputEditor.h"

/** The input editor of an OSC control: its address, written into the
    control at every keystroke, "Learn", and "Learn Name" (the program-wide
    choice whether a learn also renames the control after the last part of
    the address).  600 x 400; message thread only. */
class OSCcontrollerInputEditor : public ControllerInputEditor,
                                 public juce::TextEditor::Listener,
                                 public juce::Button::Listener
{
public:
    OSCcontrollerInputEditor();
    ~OSCcontrollerInputEditor() override;

    /** With an OSC control: its address and learn flag, enabled.  Otherwise
        empty, off and disabled.  "Learn Name" always shows the setting. */
    void refreshFromControl() override;

    /** "Learn" flips the control's learn flag; "Learn Name" stores the
        setting. */
    void buttonClicked (juce::Button* button) override;

    /** Every keystroke sets the control's address; the field keeps the
        typed text. */
    void textEditorTextChanged (juce::TextEditor& editor) override;

    void resized() override;

    juce::TextEditor& getAddressEditor() noexcept { return addressEditor; }
    juce::TextButton& getLearnButton() noexcept { return learnButton; }
    juce::ToggleButton& getRenameButton() noexcept { return renameButton; }

private:
    juce::Label addressLabel;
    juce::TextEditor addressEditor;
    juce::TextButton learnButton;
    juce::ToggleButton renameButton;

    // The control and address that the last keystroke wrote.
    juce::WeakReference<VrControl> typedFor;
    juce::String typedAddress;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OSCcontrollerInputEditor)
};
