/*
 * Hosts the framework's key-mapping editor above an OK button and puts the program's own question
 * in front of its reset. The constructor hooks the editor's reset button, so that its click runs
 * through askToResetMappings, while a click on OK ends the modal state of the enclosing dialog.
 */
#include "ui/options/ShortcutEditor.h"
#include "base/PromptService.h"
#include "ui/commands/CommandManager.h"

ShortcutEditor::ShortcutEditor() : mapEditor (*CommandManager::get().getKeyMappings(), true)
{
    mapEditor.setName ("mapEditor");
    mapEditor.setComponentID ("mapEditor");
    okButton.setName ("btnOk");
    okButton.setComponentID ("btnOk");
    addAndMakeVisible (mapEditor);
    addAndMakeVisible (okButton);
    okButton.addListener (this);

    // The editor's reset button asks through the prompt service, as every
    // question of the program does.
    if (auto* reset = getResetButton())
        reset->onClick = [this] { askToResetMappings(); };

    setSize (500, 600);
}

// Searches the editor's direct children and returns the first text button, or null when there is
// none, so a caller has to test the result as the constructor does.
juce::TextButton* ShortcutEditor::getResetButton()
{
    for (auto* child : mapEditor.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            return button;
    return nullptr;
}

void ShortcutEditor::askToResetMappings()
{
    if (PromptService::get().askOkCancel (juce::MessageBoxIconType::QuestionIcon, TRANS ("Reset to defaults"),
                                          TRANS ("Are you sure you want to reset all the key-mappings to their "
                                                 "default state?"),
                                          TRANS ("Reset")))
        mapEditor.getMappings().resetToDefaultMappings();
}

ShortcutEditor::~ShortcutEditor()
{
    okButton.removeListener (this);
}

void ShortcutEditor::resized()
{
    // The bottom 35 pixels stay free for the button: at 500 x 600 the editor ends at y 565 and the
    // button covers x 394 to 494, y 573 to 597.
    mapEditor.setBounds (0, 0, getWidth(), getHeight() - 35);
    okButton.setBounds (getWidth() - 106, getHeight() - 27, 100, 24);
}

void ShortcutEditor::buttonClicked (juce::Button*)
{
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (1);
}
