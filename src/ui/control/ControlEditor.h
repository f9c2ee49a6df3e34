#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class ControllerEditor;
class ControllerInputEditor;
class ControlTransformationEditor;
class IconButton;
class VrControl;

/** The hardware-mode editor of one control: "Control Name:" with the name
    field (written at every keystroke), the delete button (asks "Remove
    Control" first), the controller's input editor for the control (what
    message or address it answers to, and learning) and the control's own
    value transform.

    The input editor belongs to the controller editor, which replaces it
    when it refreshes; this editor only shows it.  The control is held
    weakly and followed through its change messages; without a control the
    editor is empty and disabled.  600 x 400; message thread only. */
class ControlEditor : public juce::Component,
                      public juce::ChangeListener,
                      public juce::TextEditor::Listener,
                      public juce::Button::Listener
{
public:
    explicit ControlEditor (ControllerEditor& owner);
    ~ControlEditor() override;

    /** Edits another control (or none). */
    void setControl (VrControl* control);
    VrControl* getControl() const noexcept { return control.get(); }

    /** The input editor to show (null for none); not owned.  The caller
        adds it as a child and binds it to the control. */
    void setInputEditor (ControllerInputEditor* editor);
    ControllerInputEditor* getInputEditor() const noexcept { return inputEditor; }

    /** The name field shows the control's name; enabled only with a control. */
    void refreshName();

    juce::TextEditor& getNameField() noexcept { return *editName; }
    IconButton& getDeleteButton() noexcept { return *deleteButton; }
    ControlTransformationEditor& getTransformEditor() noexcept { return *transformEditor; }

    void textEditorTextChanged (juce::TextEditor& editor) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics&) override {}
    void resized() override;

private:
    ControllerEditor& owner;
    juce::WeakReference<VrControl> control;
    ControllerInputEditor* inputEditor = nullptr;
    std::unique_ptr<juce::TextEditor> editName;
    std::unique_ptr<juce::Label> lblName;
    std::unique_ptr<IconButton> deleteButton;
    std::unique_ptr<ControlTransformationEditor> transformEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlEditor)
};
