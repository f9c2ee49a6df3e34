/*
 * Lays the snapshot tree over a button bar and turns clicks into calls on the tree, its list or
 * the selected snapshot. The panel keeps no selection itself: each click asks the tree afresh, so
 * a stale snapshot pointer is never stored.
 */
#include "ui/control/GlobalSnapshotsPanel.h"
#include "library/DataModule.h"
#include "library/snapshots/GlobalSnapshot.h"
#include "library/snapshots/GlobalSnapshotList.h"
#include "look/EmbeddedImages.h"
#include "ui/commands/CommandIDs.h"
#include "ui/commands/CommandManager.h"

GlobalSnapshotsPanel::GlobalSnapshotsPanel (DataModule* module)
    : PropertiesPanelBase (module),
      snapshotTree (module != nullptr ? module->getGlobalSnapshotList() : nullptr, module)
{
    using namespace EmbeddedImages;
    // Pairs each button with its icon by reference, so one loop can do the setup that all six
    // share.
    struct Setup
    {
        IconButton& button;
        const EmbeddedImage& icon;
    };
    for (const auto& b : { Setup { createButton, PlussSymbolGreen }, Setup { updateButton, UpdateIcon },
                           Setup { recallButton, RecallIcon }, Setup { renameButton, RenameIcon },
                           Setup { deleteButton, DeleteIcon }, Setup { folderButton, FolderIcon } })
    {
        const auto image = b.icon.createDrawable();
        b.button.setImages (image.get(), nullptr, nullptr);
        b.button.setComponentID (b.button.getName());
        b.button.addListener (this);
        buttonBar.addAndMakeVisible (b.button);
    }
    // Creation runs through the command manager, so buttonClicked() has no branch for this button
    // although the panel listens to it. The last argument makes the button generate its tooltip
    // from the command, which is why it is declared with an empty one.
    createButton.setCommandToTrigger (&CommandManager::get(), CommandIDs::addNewGlobalSnapshot, true);

    snapshotTree.setName ("snapshotTree");
    snapshotTree.setComponentID ("snapshotTree");
    addAndMakeVisible (snapshotTree);
    buttonBar.setName ("buttonBar");
    buttonBar.setComponentID ("buttonBar");
    addAndMakeVisible (buttonBar);
    setSize (200, 200);
}

GlobalSnapshotsPanel::~GlobalSnapshotsPanel() = default;

void GlobalSnapshotsPanel::buttonClicked (juce::Button* button)
{
    // Both can be null: the list when the panel was built without a data module, the snapshot when
    // nothing suitable is selected.
    auto* list = snapshotTree.getSnapshotList();
    auto* selected = snapshotTree.getFirstSelectedSnapshot();

    if (button == &updateButton)
    {
        // Capturing is done by the snapshot itself, so unlike recall and rename it needs no list.
        if (selected != nullptr)
            selected->captureCurrentState();
    }
    else if (button == &recallButton)
    {
        if (selected != nullptr && list != nullptr)
            list->recallSnapshot (selected);
    }
    else if (button == &renameButton)
    {
        if (selected != nullptr && list != nullptr)
            list->renameSnapshot (selected, {});
    }
    else if (button == &deleteButton)
    {
        // Works on the whole selection, whereas update, recall and rename take only the first
        // selected snapshot.
        snapshotTree.deleteSelectedSnapshots();
    }
    else if (button == &folderButton)
    {
        snapshotTree.createNewFolder ({});
    }
}

void GlobalSnapshotsPanel::resized()
{
    // At 200 x 200 the tree covers y = 2 to 168 and the bar 169 to 198, one pixel apart.
    snapshotTree.setBounds (2, 2, getWidth() - 4, getHeight() - 34);
    buttonBar.setBounds (2, getHeight() - 31, getWidth() - 4, 29);
}
