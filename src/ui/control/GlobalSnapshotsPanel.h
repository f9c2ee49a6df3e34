#pragma once

#include "ui/control/GlobalSnapshotTree.h"
#include "ui/look/IconButton.h"
#include "ui/look/LiquidButtonBar.h"
#include "ui/shell/PropertiesPanelBase.h"

/** The content of the "Global Snapshots" dock panel: the snapshot tree
    ("snapshotTree") over a bar of six buttons: create (through the
    application command), update, recall, rename and delete the selected
    snapshot, and add a folder.  Message thread only. */
class GlobalSnapshotsPanel : public PropertiesPanelBase,
                             public juce::Button::Listener
{
public:
    explicit GlobalSnapshotsPanel (DataModule* dataModule);
    ~GlobalSnapshotsPanel() override;

    GlobalSnapshotTree& getSnapshotTree() noexcept { return snapshotTree; }

    void buttonClicked (juce::Button* button) override;
    void resized() override;

private:
    IconButton createButton { "createbutton", {} };
    IconButton updateButton { "updateButton", "Update the selected snapshot" };
    IconButton recallButton { "recallButton", "Recall the selected snapshot" };
    IconButton renameButton { "renameButton", "Rename the selected snapshot" };
    IconButton deleteButton { "deleteButton", "Delete the selected snapshot" };
    IconButton folderButton { "folderButton", "Add folder" };
    GlobalSnapshotTree snapshotTree;
    LiquidButtonBar buttonBar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalSnapshotsPanel)
};
