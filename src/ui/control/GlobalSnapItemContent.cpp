/*
 * Puts three buttons on a snapshot's row and turns their clicks into work for the tree, the
 * snapshot or the snapshot list. The options button shows a menu whose result goes to
 * performMenuItem, so that method can also be run without the menu. The row holds its snapshot
 * weakly and looks it up again for each action. Menus and questions wait for the user, and in that
 * time the row or its snapshot may be deleted, so pointers are checked again afterwards.
 */
#include "ui/control/GlobalSnapItemContent.h"
#include "base/PromptService.h"
#include "library/snapshots/GlobalSnapshot.h"
#include "library/snapshots/GlobalSnapshotList.h"
#include "engine/processors/SnapshotFilter.h"
#include "ui/control/GlobalSnapshotTree.h"
#include "ui/control/GlobalSnapshotTriggerEditor.h"
#include "look/EmbeddedImages.h"

GlobalSnapItemContent::GlobalSnapItemContent (GlobalSnapshot* s, GlobalSnapshotTree& owner)
    : snapshot (s), tree (owner)
{
    using namespace EmbeddedImages;
    // Ties each button to its icon and name, so the three are set up by one loop; the references
    // point at the members themselves, not at copies.
    struct Setup
    {
        IconButton& button;
        const EmbeddedImage& icon;
        const char* componentName;
    };
    for (const auto& b : { Setup { filterButton, FilterIcon, "filterButton" }, Setup { optionsButton, OptionsIcon, "options" },
                           Setup { midiButton, MidiPanelIcon, "Midi" } })
    {
        const auto image = b.icon.createDrawable();
        b.button.setImages (image.get(), nullptr, nullptr);
        b.button.setName (b.componentName);
        b.button.setComponentID (b.componentName);
        b.button.addListener (this);
        addAndMakeVisible (b.button);
    }

    // Clicks beside the buttons belong to the tree's row.
    setInterceptsMouseClicks (false, true);
}

GlobalSnapItemContent::~GlobalSnapItemContent()
{
    // The trigger editor was given a reference to this row's snapshot, so its box is told to close
    // when the row goes. The pointer is null if the user has closed the box already.
    if (auto* box = triggerCallOut.getComponent())
        box->dismiss();
}

juce::PopupMenu GlobalSnapItemContent::createOptionsMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (renameItem, "Rename Snapshot");
    menu.addItem (copyFilterItem, "Copy Snapshot Filter");
    // Paste is greyed out until a snapshot has been chosen as the source with the copy item.
    menu.addItem (pasteFilterItem, "Paste Snapshot Filter", tree.getCopiedFilterSource() != nullptr);
    menu.addItem (updateItem, "Update Snapshot");
    menu.addItem (recallItem, "Recall Snapshot");
    menu.addItem (deleteItem, "Delete Snapshot");
    return menu;
}

void GlobalSnapItemContent::performMenuItem (int itemId)
{
    auto* s = snapshot.get();
    auto* list = tree.getSnapshotList();
    // Covers the menu having been open while the snapshot or the list went away.
    if (s == nullptr || list == nullptr)
        return;

    switch (itemId)
    {
        case renameItem: list->renameSnapshot (s, {}); break;
        // Only the source snapshot is remembered here. Its filter is read at paste time, so
        // changes made to it between copy and paste are pasted too.
        case copyFilterItem: tree.setCopiedFilterSource (s); break;
        case pasteFilterItem:
            if (auto* source = tree.getCopiedFilterSource())
                s->getFilter().copyFrom (source->getFilter());
            tree.repaint();
            break;
        case updateItem: s->captureCurrentState(); break;
        case recallItem: list->recallSnapshot (s); break;
        case deleteItem:
        {
            // The question waits for an answer, during which the snapshot could be deleted by
            // other means. The weak reference is tested after the answer, and s is not used again.
            const juce::WeakReference<GlobalSnapshot> asked (s);
            if (PromptService::get().askOkCancel (juce::MessageBoxIconType::QuestionIcon, "Delete Global Snapshot",
                                                  "Do you want to delete the snapshot " + s->getName() + "?")
                && asked.get() != nullptr)
                list->removeSnapshot (asked.get());
            break;
        }
        // A menu dismissed without a choice gives 0, which matches no item and does nothing.
        default: break;
    }
}

void GlobalSnapItemContent::buttonClicked (juce::Button* button)
{
    if (button == &filterButton)
    {
        tree.openFilterDialog (snapshot.get());
    }
    else if (button == &optionsButton)
    {
        // If this row is deleted while the menu is open, the safe pointer becomes null and no
        // member is touched afterwards.
        juce::Component::SafePointer<GlobalSnapItemContent> self (this);
        const int result = PromptService::get().showMenu (createOptionsMenu());
        if (self != nullptr)
            performMenuItem (result);
    }
    else if (button == &midiButton)
    {
        auto* s = snapshot.get();
        auto* dataModule = tree.getDataModule();
        if (s == nullptr || dataModule == nullptr)
            return;
        // An open trigger box is dismissed before a new one is made, as triggerCallOut can follow
        // only one.
        if (auto* box = triggerCallOut.getComponent())
            box->dismiss();
        auto editor = std::make_unique<GlobalSnapshotTriggerEditor> (*dataModule, *s);
        triggerCallOut = &juce::CallOutBox::launchAsynchronously (std::move (editor), optionsButton.getScreenBounds(),
                                                                  nullptr);
    }
}

void GlobalSnapItemContent::resized()
{
    // The buttons are placed from the right edge with a pixel between them, and their width grows
    // with the row's height. For a row 300 x 24, s is 14 (24 / 2.2 + 4, cut to a whole number), so
    // filter starts at x 255, MIDI at 270 and options at 285.
    const int h = getHeight();
    const int s = (int) ((double) h / 2.2 + 4.0);
    const int w = getWidth();
    filterButton.setBounds (w - 3 * s - 3, 1, s, h - 2);
    midiButton.setBounds (w - 2 * s - 2, 1, s, h - 2);
    optionsButton.setBounds (w - s - 1, 1, s, h - 2);
}
