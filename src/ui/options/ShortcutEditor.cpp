#include "ui/options/ShortcutEditor.h"
#include "ui/shell/CommandManager.h"

ShortcutEditor::ShortcutEditor() : mapEditor (*CommandManager::get().getKeyMappings(), true)
{
    mapEditor.setName ("mapEditor");
    okButton.setName ("btnOk");
    addAndMakeVisible (mapEditor);
    addAndMakeVisible (okButton);
    okButton.addListener (this);
    setSize (500, 600);
}

ShortcutEditor::~ShortcutEditor()
{
    okButton.removeListener (this);
}

void ShortcutEditor::resized()
{
    mapEditor.setBounds (0, 0, getWidth(), getHeight() - 35);
    okButton.setBounds (getWidth() - 106, getHeight() - 27, 100, 24);
}

void ShortcutEditor::buttonClicked (juce::Button*)
{
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (1);
}
