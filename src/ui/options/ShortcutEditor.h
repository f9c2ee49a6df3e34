#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/** The content of the keyboard-shortcut dialog: the framework's key-mapping
    editor over the application command manager's key mappings (component
    name "mapEditor"), with its reset-to-defaults button, which asks before
    it resets every mapping, and an "OK" button ("btnOk") that ends the
    modal state of the enclosing dialog window with 1.  Message thread
    only. */
class ShortcutEditor : public juce::Component,
                       public juce::Button::Listener
{
public:
    ShortcutEditor();
    ~ShortcutEditor() override;

    void resized() override;
    void buttonClicked (juce::Button*) override;

    juce::KeyMappingEditorComponent& getMappingEditor() noexcept { return mapEditor; }
    juce::TextButton& getOkButton() noexcept { return okButton; }
    /** The key-mapping editor's reset-to-defaults button. */
    juce::TextButton* getResetButton();

private:
    void askToResetMappings();

    juce::TextButton okButton { "OK" };
    juce::KeyMappingEditorComponent mapEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShortcutEditor)
};
