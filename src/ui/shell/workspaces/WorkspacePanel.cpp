/*
 * Draws the workspace list with its label and buttons, and turns clicks into calls on the selected
 * row. Create and update go out through the command manager; recall, rename and delete arrive in
 * buttonClicked, and the context menu shares the rename and delete helpers. Results come back by
 * change message: changeListenerCallback refreshes the rows, which refreshComponentForRow binds to
 * the manager's current workspaces, and rewrites the label. No action here refreshes the list
 * itself, so a manager change must send a message to be seen.
 */
#include "ui/shell/workspaces/WorkspacePanel.h"

#include "base/PromptService.h"
#include "look/EmbeddedImages.h"
#include "ui/commands/CommandIDs.h"
#include "ui/commands/CommandManager.h"
#include "ui/shell/workspaces/WorkspaceManager.h"

namespace
{
void setImage (IconButton& button, const EmbeddedImage& image)
{
    auto drawable = image.createDrawable();
    button.setImages (drawable.get(), nullptr, nullptr);
}
} // namespace

// The weak reference turns null when its workspace is deleted, which can happen before the row is
// refreshed; a repaint in between must not touch the old pointer.
juce::String WorkspacePanel::WorkspaceListItem::getRowText()
{
    return workspace != nullptr ? workspace->getName() : juce::String ("null");
}

//==============================================================================
WorkspacePanel::WorkspacePanel (DataModule* dm, WorkspaceManager* manager)
    : PropertiesPanelBase (dm), workspaceManager (manager)
{
    setImage (createButton, EmbeddedImages::PlussSymbolGreen);
    setImage (updateButton, EmbeddedImages::UpdateIcon);
    setImage (deleteButton, EmbeddedImages::DeleteIcon);
    setImage (recallButton, EmbeddedImages::RecallIcon);
    setImage (renameButton, EmbeddedImages::RenameIcon);

    auto& commands = CommandManager::get();
    // The last argument has the button take its tooltip from the command's description, which is
    // why these two are constructed with an empty one.
    createButton.setCommandToTrigger (&commands, CommandIDs::addNewWorkspace, true);
    updateButton.setCommandToTrigger (&commands, CommandIDs::updateActiveWorkspace, true);

    list.setName ("workspaceList");
    addAndMakeVisible (list);

    labelActive.setFont (juce::Font (15.0f, juce::Font::plain));
    labelActive.setJustificationType (juce::Justification::centredLeft);
    labelActive.setEditable (false, false, false);
    labelActive.setColour (juce::Label::textColourId, juce::Colour (0xffe9e9e9));
    labelActive.setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
    labelActive.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    labelActive.setTooltip ("The workspace recalled or added last");
    addAndMakeVisible (labelActive);

    buttonBar.setName ("buttonBar");
    for (auto* button : { &createButton, &updateButton, &recallButton, &renameButton, &deleteButton })
    {
        button->addListener (this);
        buttonBar.addAndMakeVisible (button);
    }
    addAndMakeVisible (buttonBar);

    // The manager must not be null and must outlive the panel, since the destructor calls it
    // again.
    workspaceManager->addChangeListener (this);
    // Setting the size runs resized() at once, so it comes after the children have been added.
    setSize (300, 300);
}

WorkspacePanel::~WorkspacePanel()
{
    workspaceManager->removeChangeListener (this);
}

void WorkspacePanel::resized()
{
    // At a height of 300 the list covers 2 to 252, the label 253 to 268 and the button bar 269 to
    // 298.
    const int w = getWidth(), h = getHeight();
    list.setBounds (2, 2, w - 4, h - 50);
    labelActive.setBounds (0, h - 47, w - 6, 15);
    buttonBar.setBounds (2, h - 31, w - 4, 29);
}

//==============================================================================
int WorkspacePanel::getNumRows()
{
    return workspaceManager->getNumWorkspaces();
}

juce::Component* WorkspacePanel::refreshComponentForRow (int row, bool isRowSelected, juce::Component* existing)
{
    // The list box hands over ownership of existing, so each path must either return it or delete
    // it.
    if (row >= workspaceManager->getNumWorkspaces())
    {
        delete existing;
        return nullptr;
    }

    // The cast also gives null for a null existing, so one branch serves both a new row and a
    // component of another type; deleting null does nothing.
    auto* item = dynamic_cast<WorkspaceListItem*> (existing);
    if (item == nullptr)
    {
        delete existing;
        item = new WorkspaceListItem (&list);
    }

    auto* workspace = workspaceManager->getWorkspace (row);
    // Row components are reused for other rows, so each of these fields is set again on every
    // refresh.
    item->workspace = workspace;
    item->rowNumber = row;
    item->isSelected = isRowSelected;
    item->isCurrent = workspace != nullptr && workspace == workspaceManager->getActiveWorkspace();
    item->repaint();
    return item;
}

void WorkspacePanel::listBoxItemClicked (int, const juce::MouseEvent& event)
{
    if (! event.mods.isRightButtonDown())
        return;

    juce::PopupMenu menu;
    menu.addItem (updateItem, "Update");
    menu.addItem (renameItem, "Rename");
    menu.addItem (deleteItem, "Delete");

    switch (PromptService::get().showMenu (menu))
    {
        case updateItem:
            // This stores into the selected workspace, whereas the update button's command stores
            // into the active one. Without a selection the index is -1, for which the manager's
            // array returns null.
            if (auto* workspace = workspaceManager->getWorkspace (getSelectedRow()))
                workspace->storeCurrentLayout();
            break;
        case renameItem: renameSelected(); break;
        case deleteItem: deleteSelected(); break;
        default: break;
    }
}

void WorkspacePanel::listBoxItemDoubleClicked (int, const juce::MouseEvent&)
{
    workspaceManager->recallWorkspace (getSelectedRow());
}

// Create and update also report here but match no branch, because their commands already do the
// work.
void WorkspacePanel::buttonClicked (juce::Button* button)
{
    if (button == &recallButton)
        workspaceManager->recallWorkspace (getSelectedRow());
    else if (button == &renameButton)
        renameSelected();
    else if (button == &deleteButton)
        deleteSelected();
}

void WorkspacePanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // A rename or recall leaves the row count unchanged, yet the names and the highlight still
    // have to be fetched again.
    list.updateContent();
    list.repaint();

    auto* active = workspaceManager->getActiveWorkspace();
    labelActive.setText (active != nullptr ? "Active: " + active->getName() : juce::String ("No Active Workspace"),
                         juce::dontSendNotification);
}

void WorkspacePanel::renameSelected()
{
    juce::String name; // empty: the manager asks for the new name
    workspaceManager->renameWorkspace (getSelectedRow(), name);
}

void WorkspacePanel::deleteSelected()
{
    workspaceManager->deleteWorkspace (getSelectedRow(), true);
}
