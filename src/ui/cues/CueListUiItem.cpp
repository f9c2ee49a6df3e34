/*
 * Represents one cue as a tree row and turns mouse gestures on it into operations on the cue
 * model. Setting the cue registers for its change messages and builds the rows of a group
 * recursively; a later message rebuilds them only if they no longer match the group's children.
 * Drops from tool items, snapshot rows and audio files end in insertNewCue, which picks the group
 * to receive the cue, while dragged rows go through moveOrCopyCues. Clicks and selection changes
 * are passed to the owning CueListUi, which tells the selection listeners. Prompts run modal
 * loops, so whatever is used after them is checked again.
 */
#include "ui/cues/CueListUiItem.h"
#include "base/PromptService.h"
#include "cues/audio/AudioCue.h"
#include "cues/list/Cue.h"
#include "cues/list/CueFactory.h"
#include "cues/list/CueGroup.h"
#include "cues/list/CueList.h"
#include "cues/actions/GlobalSnapshotCue.h"
#include "cues/actions/PluginSnapshotCue.h"
#include "engine/hosting/PluginContainer.h"
#include "library/DataModule.h"
#include "library/snapshots/GlobalSnapshotList.h"
#include "ui/control/GlobalSnapshotTree.h"
#include "ui/cues/CueListToolItem.h"
#include "ui/cues/CueListUi.h"
#include "ui/cues/CueListUiItemContent.h"
#include "ui/cues/DropDownTimeEditor.h"
#include "ui/plugins/PluginSnapshotComp.h"

namespace
{
// The ids start at 1 because JUCE uses 0 for a menu closed without a choice.
constexpr int menuRename = 1, menuRemove = 2, menuSetNext = 3;
} // namespace

CueListUiItem::CueListUiItem (Cue* c)
{
    setCue (c);
}

CueListUiItem::~CueListUiItem()
{
    if (auto* c = cue.get())
        c->removeChangeListener (this);
}

Cue* CueListUiItem::getCue() const
{
    return cue.get();
}

CueListUi* CueListUiItem::getCueTree() const
{
    // Null while the item is in no tree, as during construction, so callers have to test it.
    return dynamic_cast<CueListUi*> (getOwnerView());
}

void CueListUiItem::setCue (Cue* c)
{
    // The registration moves with the cue; a leftover one would let the old cue keep refreshing
    // this row.
    if (auto* previous = cue.get())
        previous->removeChangeListener (this);

    cue = c;

    if (c != nullptr)
        c->addChangeListener (this);

    repaintItem();
    refreshSubItems();
}

void CueListUiItem::refreshSubItems()
{
    auto* view = getOwnerView();
    // Rebuilding deletes the row items, and their open and selected states with them. The state is
    // saved first, without the scroll position, and matched to the new rows through getUniqueName.
    const auto state = view != nullptr ? view->getOpennessState (false) : nullptr;

    if (auto* group = dynamic_cast<CueGroup*> (cue.get()))
    {
        clearSubItems();
        // The new item's constructor calls setCue, which comes back here for nested groups, so one
        // call builds the whole subtree. The tree item owns the rows added to it.
        for (int i = 0; i < group->getNumChildren(); ++i)
            addSubItem (new CueListUiItem (group->getChild (i)));
    }

    // The second argument restores the selection as well as the open groups.
    if (state != nullptr)
        view->restoreOpennessState (*state, true);
}

bool CueListUiItem::subItemsDifferFromCues() const
{
    auto* group = dynamic_cast<CueGroup*> (cue.get());
    if (group == nullptr)
        return false;

    // Change messages are coalesced: a cue taken out and another put in
    // before the message arrives leave the count as it was.
    if (group->getNumChildren() != getNumSubItems())
        return true;

    // Compares cue by cue, so a reordering is found too: A, B turned into B, A has the same count
    // but differs at the first row.
    for (int i = 0; i < getNumSubItems(); ++i)
    {
        auto* item = dynamic_cast<CueListUiItem*> (getSubItem (i));
        if (item == nullptr || item->getCue() != group->getChild (i))
            return true;
    }
    return false;
}

void CueListUiItem::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // A plain property change, such as a new name, leaves the rows in place and costs only a
    // repaint.
    if (subItemsDifferFromCues())
        refreshSubItems();

    repaintItem();
}

//==============================================================================
bool CueListUiItem::mightContainSubItems()
{
    auto* c = cue.get();
    return c != nullptr && c->isGroup();
}

juce::String CueListUiItem::getUniqueName() const
{
    auto* c = cue.get();
    // The uid keeps two cues of the same name apart when openness and selection are restored.
    return c != nullptr ? juce::String (c->getCueUid()) : juce::String ("No Cue");
}

int CueListUiItem::getItemHeight() const
{
    auto* c = cue.get();
    if (c == nullptr)
        return 20;
    if (! c->isGroup())
        return 30;

    auto* tree = getCueTree();
    return tree != nullptr && tree->isShowMode() ? 63 : 35;
}

std::unique_ptr<juce::Component> CueListUiItem::createItemComponent()
{
    return std::make_unique<CueListUiItemContent> (*this);
}

juce::var CueListUiItem::getDragSourceDescription()
{
    return dragDescription;
}

bool CueListUiItem::isInterestedInFileDrag (const juce::StringArray&)
{
    // Accepts files of whatever type here; filesDropped skips those that are not audio files it
    // knows.
    return cue != nullptr;
}

bool CueListUiItem::isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details)
{
    auto* c = cue.get();
    if (c == nullptr)
        return false;

    const auto description = details.description.toString();
    if (description == CueListToolItem::dragDescription || description == dragDescription)
        return c->isGroup() || c->acceptsDroppedCues();

    // Other sources are accepted without a look at their description; itemDropped inserts nothing
    // for one it does not recognise.
    return true;
}

//==============================================================================
Cue* CueListUiItem::insertNewCue (std::unique_ptr<Cue> newCue, int index)
{
    auto* target = cue.get();
    if (newCue == nullptr || target == nullptr)
        return nullptr;

    // Kept because release() empties newCue before the return.
    auto* inserted = newCue.get();
    auto* group = dynamic_cast<CueGroup*> (target);

    if (group != nullptr && (group->canHoldActions() || inserted->isGroup()))
    {
        group->insertCue (newCue.release(), index, true);
        return inserted;
    }

    if (group != nullptr)
    {
        // A cue at the top of a list goes into a group of its own.
        auto* wrapper = new CueGroup();
        wrapper->setCueNumber (juce::String (index));
        wrapper->sendChangeMessage();
        group->insertCue (wrapper, index + 1, true);
        group->sendChangeMessage();
        wrapper->setCueName ("Cue " + juce::String (index + 1));
        wrapper->insertCue (newCue.release(), index, true);
        return inserted;
    }

    if (auto* parent = target->getParent())
    {
        parent->insertCue (newCue.release(), index, true);
        return inserted;
    }

    // newCue still owns the cue here and deletes it on return.
    return nullptr;
}

void CueListUiItem::moveOrCopyCues (const juce::Array<Cue*>& cues, Cue* target, int index, bool copy)
{
    auto* group = dynamic_cast<CueGroup*> (target);
    if (group == nullptr)
        return;

    // Climbs from the target to the top of the tree. Putting a group into one of its own
    // descendants would make it its own ancestor.
    const auto holdsTarget = [target] (const Cue* c) {
        for (auto* p = target->getParent(); p != nullptr; p = p->getParent())
            if (p == c)
                return true;
        return false;
    };

    // From the last cue to the first, each goes in before the one placed
    // last, which keeps the selection's order.  The place is taken again
    // after every move: a cue taken out of this group before the place
    // moves it up.
    for (int i = cues.size(); --i >= 0;)
    {
        auto* c = cues.getUnchecked (i);
        // A cue without a parent, such as the list itself, cannot be moved or copied, and the
        // target cannot go into itself. These skips apply to copies as well.
        if (c == nullptr || c == target || c->getParent() == nullptr || holdsTarget (c))
            continue;

        // For copies the index can stay fixed: with A and B dropped at 1, B goes in at 1, then A
        // at 1 pushes B to 2. A move that fails also leaves the index as it was.
        if (copy)
            group->insertCopyOfCue (c, index);
        else if (group->moveCue (c, index))
            index = group->indexOfChild (c);
    }
}

void CueListUiItem::itemDropped (const juce::DragAndDropTarget::SourceDetails& details, int insertIndex)
{
    auto* target = cue.get();
    if (target == nullptr)
        return;

    // Index 0 with the pointer further down than one row height is taken as a drop at the end. On
    // a group 35 high with four rows, index 0 and a y of 40 become index 4.
    auto index = insertIndex;
    if (index == 0 && details.localPosition.y > getItemHeight())
        index = getNumSubItems();

    auto* source = details.sourceComponent.get();

    // Tested before the description, so a source that is a CueFactory makes its own cue whatever
    // its drag is called. If the source component is gone, this cast and those below give null.
    if (auto* factory = dynamic_cast<CueFactory*> (source))
    {
        insertNewCue (std::unique_ptr<Cue> (factory->createCue()), index);
        return;
    }

    const auto description = details.description.toString();

    if (description == dragDescription)
    {
        // The modifiers are read at the drop, so the user can still choose between move and copy
        // during the drag.
        const bool copy = juce::ModifierKeys::currentModifiers.isCommandDown()
                          || juce::ModifierKeys::currentModifiers.isAltDown();

        if (auto* sourceTree = dynamic_cast<CueListUi*> (source))
        {
            moveOrCopyCues (sourceTree->getSelectedCues(), target, index, copy);
            // Shows the new order at once instead of waiting for the group's change message.
            if (sourceTree == getCueTree())
                refreshSubItems();
        }
        return;
    }

    std::unique_ptr<Cue> made;

    if (description == pluginSnapshotDescription)
    {
        auto* row = dynamic_cast<PluginSnapshotComp::snapshotListItem*> (source);
        auto* snapshot = row != nullptr ? row->getSnapshot() : nullptr;
        if (snapshot == nullptr)
            return; // the row went away during the drag

        // Type 17 is the plugin snapshot cue, as in the tool bar's table; 18 below is the global
        // one.
        made.reset (CueFactory::createCueOfType (17));
        if (auto* snapshotCue = dynamic_cast<PluginSnapshotCue*> (made.get()))
        {
            snapshotCue->setTargetProcessor (row->getPlugin(), true);
            snapshotCue->setSnapshot (snapshot, true);
        }
    }
    else if (description == globalSnapshotDescription)
    {
        auto* tree = dynamic_cast<GlobalSnapshotTree*> (source);
        if (tree == nullptr)
            return; // the tree went away during the drag

        made.reset (CueFactory::createCueOfType (18));
        if (auto* snapshotCue = dynamic_cast<GlobalSnapshotCue*> (made.get()))
        {
            snapshotCue->setGlobalSnapshot (tree->getFirstSelectedSnapshot(), true);
        }
    }

    // Still null when the description matched neither snapshot kind or no cue was created.
    if (made != nullptr)
        insertNewCue (std::move (made), index);
}

void CueListUiItem::filesDropped (const juce::StringArray& files, int insertIndex)
{
    for (const auto& path : files)
    {
        // The path is tested for being absolute first, because juce::File expects an absolute
        // path. The extension test ignores case.
        if (! juce::File::isAbsolutePath (path) || ! juce::File (path).hasFileExtension (".wav;.aif;.aiff"))
            continue;

        auto* inserted = insertNewCue (std::unique_ptr<Cue> (CueFactory::createCueOfType (CueFactory::audioCueTypeId)),
                                       insertIndex);
        // The file is set only after insertion, because the cue reaches its list, and through it
        // the data module, only once it has a parent. A null result from insertNewCue fails the
        // cast and is skipped.
        if (auto* audioCue = dynamic_cast<AudioCue*> (inserted))
            if (auto* list = audioCue->getCueList())
                audioCue->setAudioFile (list->getDataModule(), path);
    }
}

//==============================================================================
void CueListUiItem::itemClicked (const juce::MouseEvent& e)
{
    auto* tree = getCueTree();

    if (e.mods.isPopupMenu())
    {
        // The menu notifies the listeners itself, and this row may be deleted while it is open, so
        // nothing follows it.
        showPopupMenu();
        return;
    }

    // The tree's own open and close buttons are hidden, so a click within the indent at the left
    // edge of the row does their job.
    if (tree != nullptr && e.x < tree->getIndentSize())
        setOpen (! isOpen());

    if (tree != nullptr)
        tree->notifySelectionListeners();
}

void CueListUiItem::itemDoubleClicked (const juce::MouseEvent&)
{
    auto* c = cue.get();
    auto* tree = getCueTree();
    auto* list = tree != nullptr ? tree->getCueList() : nullptr;

    if (c != nullptr && list != nullptr)
        list->fireCue (c, true);
}

void CueListUiItem::itemSelectionChanged (bool)
{
    // The row does not tell the listeners itself, because a single click may change several rows.
    if (auto* tree = getCueTree())
        tree->selectionMayHaveChanged();
}

void CueListUiItem::showPopupMenu()
{
    juce::WeakReference<CueListUiItem> self (this);
    juce::Component::SafePointer<CueListUi> tree (getCueTree());

    juce::PopupMenu menu;
    menu.addItem (menuSetNext, "Set as next cue");
    menu.addItem (menuRename, "Rename Cue");
    menu.addItem (menuRemove, "Remove Cue");

    const auto result = PromptService::get().showMenu (menu);

    // The menu ran a modal loop: the row or its cue may be gone.
    auto* c = self != nullptr ? cue.get() : nullptr;

    if (c != nullptr && tree != nullptr)
    {
        if (result == menuSetNext)
        {
            if (auto* list = tree->getCueList())
            {
                list->setNextCue (c);
                tree->showCue (c);
            }
        }
        else if (result == menuRename)
        {
            // The name prompt is a second modal loop, so the cue is held weakly across it and
            // tested again before the new name is set.
            juce::WeakReference<Cue> renamed (c);
            auto name = c->getDisplayName();
            if (PromptService::get().askForName ("Rename Cue", "New name:", name) && renamed != nullptr)
            {
                renamed->setCueName (name);
                renamed->sendChangeMessage();
            }
        }
        else if (result == menuRemove)
        {
            // Acts on the whole selection, not on c alone, and asks its own question first.
            tree->deleteSelectedCues();
        }
    }

    // Uses the local pointer and no member, because the row may have been deleted by the removal
    // above. The listeners are told even when the menu was dismissed.
    if (tree != nullptr)
        tree->notifySelectionListeners();
}

void CueListUiItem::showTimeEditor (int mode, juce::Rectangle<int> screenArea)
{
    auto* c = cue.get();
    if (c == nullptr)
        return;

    auto editor = std::make_unique<DropDownTimeEditor> (c, mode);
    editor->setSize (200, 50);
    // Returns at once; the call-out box takes ownership of the editor. With no parent component
    // given, the box goes on the desktop, which is why the area is in screen coordinates.
    juce::CallOutBox::launchAsynchronously (std::move (editor), screenArea, nullptr);
}
