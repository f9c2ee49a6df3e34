/*
 * Shows one cue list as a tree of rows and keeps rows, selection listeners and scroll position in
 * step with it. Binding a list creates the hidden root item, which builds the rows below it; from
 * then on change messages update the structure while the timer handles repaints and follows the
 * next cue. Selection changes reach the listeners either directly through notifySelectionListeners
 * or through an async check that compares against the cues last told. Cues are held weakly between
 * calls, because the model may delete them at any time.
 */
#include "ui/cues/CueListUi.h"
#include "base/PromptService.h"
#include "cues/list/Cue.h"
#include "cues/list/CueGroup.h"
#include "cues/list/CueList.h"
#include "ui/cues/CueListUiItem.h"

namespace
{
/** Depth first below the item (the item itself left out). */
void forEachItemBelow (juce::TreeViewItem& parent, const std::function<void (CueListUiItem&)>& call)
{
    for (int i = 0; i < parent.getNumSubItems(); ++i)
        if (auto* item = dynamic_cast<CueListUiItem*> (parent.getSubItem (i)))
        {
            // The row is visited before the rows inside it, which gives the top-to-bottom order of
            // the view.
            call (*item);
            forEachItemBelow (*item, call);
        }
}

/** The timer's walk: every row whose cue asks for it repaints.  A group
    takes only its own mark: the group's takeNeedsRepaint would also take
    the marks of the cues inside it, whose rows ask for themselves. */
void repaintChangedRows (juce::TreeViewItem& parent)
{
    for (int i = 0, n = parent.getNumSubItems(); i < n; ++i)
    {
        auto* item = static_cast<CueListUiItem*> (parent.getSubItem (i)); // the tree holds no other items
        if (auto* cue = item->getCue())
        {
            if (cue->isGroup() ? cue->Cue::takeNeedsRepaint() : cue->takeNeedsRepaint())
                item->repaintItem();

            if (cue->isGroup())
                repaintChangedRows (*item);
        }
    }
}

// Stops descending at a selected row, so a cue is not reported along with a group that contains
// it. With group G and its child A both selected, the result is G alone.
void collectSelected (juce::TreeViewItem& parent, juce::Array<Cue*>& cues)
{
    for (int i = 0; i < parent.getNumSubItems(); ++i)
        if (auto* item = dynamic_cast<CueListUiItem*> (parent.getSubItem (i)))
        {
            if (item->isSelected() && item->getCue() != nullptr)
                cues.add (item->getCue()); // stands for everything inside it
            else
                collectSelected (*item, cues);
        }
}
} // namespace

CueListUi::CueListUi()
{
    setRootItemVisible (false);
    setDefaultOpenness (true);
    setMultiSelectEnabled (true);
    setOpenCloseButtonsVisible (false);
    // The tree listens to its own keys, which brings Delete to the two-argument keyPressed before
    // the one-argument version sees it.
    addKeyListener (this);
    setColour (juce::TreeView::backgroundColourId, juce::Colour (0xff282832));
    setEnabled (false);
}

CueListUi::~CueListUi()
{
    stopTimer();
    removeKeyListener (this);

    if (auto* list = cueList.get())
        list->removeChangeListener (this);

    // TreeView does not own its root and still refers to it in its own destructor, which runs
    // after the members are gone; so the root is detached before it is deleted.
    setRootItem (nullptr);
    rootItem.reset();
}

CueList* CueListUi::getCueList() const
{
    return cueList.get();
}

void CueListUi::setCueList (CueList* list)
{
    // Leaving the previous list before joining the new one keeps the registrations balanced, also
    // when the same list is bound again.
    if (auto* previous = cueList.get())
        previous->removeChangeListener (this);

    cueList = list;

    if (list != nullptr)
        list->addChangeListener (this);

    setEnabled (list != nullptr);
    rebuild (true);
    setColour (juce::TreeView::dragAndDropIndicatorColourId, juce::Colour (0xff00ff00));
}

void CueListUi::rebuild (bool full)
{
    stopTimer();

    if (auto* list = cueList.get())
    {
        if (rootItem == nullptr)
        {
            rootItem = std::make_unique<CueListUiItem>();
            // The root joins the view before it gets its cue, so refreshSubItems already finds an
            // owner view when setCue runs.
            setRootItem (rootItem.get());
            rootItem->setCue (list);
        }
        else if (full)
        {
            // The old rows are dropped first, so the openness state that refreshSubItems saves and
            // restores holds nothing of them.
            rootItem->clearSubItems();
            rootItem->setCue (list);
        }
    }
    else if (rootItem != nullptr)
    {
        setRootItem (nullptr);
        rootItem.reset();
    }

    // Without a list there are no rows to repaint.
    if (rootItem != nullptr)
        startTimer (repaintIntervalMs);
}

void CueListUi::setShowMode (bool shouldShow)
{
    if (showMode == shouldShow)
        return;

    showMode = shouldShow;
    // Group rows have another height in show mode (63 instead of 35), so the tree has to lay its
    // rows out again.
    if (rootItem != nullptr)
        rootItem->treeHasChanged();
}

//==============================================================================
void CueListUi::addCueSelectionListener (CueSelectionListener* listener)
{
    if (listener != nullptr)
        selectionListeners.addIfNotAlreadyThere (listener);
}

void CueListUi::removeCueSelectionListener (CueSelectionListener* listener)
{
    selectionListeners.removeAllInstancesOf (listener);
}

void CueListUi::notifySelectionListeners()
{
    // This call tells the current selection, so a check still queued would have nothing to add.
    cancelPendingUpdate();

    const auto selected = getSelectedCues();
    lastToldSelection.clearQuick();
    for (auto* cue : selected)
        lastToldSelection.add (cue);

    // Counting down lets a listener remove itself during its call without another being skipped;
    // an index past the end of a shrunken array reads as null.
    for (int i = selectionListeners.size(); --i >= 0;)
        if (auto* listener = selectionListeners[i])
            listener->cueSelectionChanged (selected);
}

void CueListUi::selectionMayHaveChanged()
{
    // Several triggers before the message loop runs collapse into one check: moving the selection
    // from A to B changes two rows but tells the listeners once.
    triggerAsyncUpdate();
}

void CueListUi::handleAsyncUpdate()
{
    const auto selected = getSelectedCues();

    // Order counts as well as content. A cue deleted since the last notification reads as null and
    // so counts as a difference.
    bool same = selected.size() == lastToldSelection.size();
    for (int i = 0; same && i < selected.size(); ++i)
        same = lastToldSelection.getReference (i).get() == selected.getUnchecked (i);

    if (! same)
        notifySelectionListeners();
}

void CueListUi::goNext()
{
    if (auto* list = cueList.get())
        list->fireNextCue();
}

juce::Array<Cue*> CueListUi::getSelectedCues() const
{
    juce::Array<Cue*> cues;
    if (rootItem != nullptr)
        collectSelected (*rootItem, cues);
    return cues;
}

void CueListUi::deleteSelectedCues()
{
    if (rootItem == nullptr || getNumSelectedItems() == 0)
        return;

    juce::Component::SafePointer<CueListUi> self (this);
    if (! PromptService::get().askOkCancel (juce::MessageBoxIconType::QuestionIcon, deleteQuestion, deleteQuestion,
                                            "Yes", "No"))
        return;

    // The question ran a modal loop: the tree, and any of the cues, may be gone.
    if (self == nullptr || rootItem == nullptr)
        return;

    // Collected after the question, so it reflects the selection at the time of the answer. The
    // references are weak because one removal may lead to another cue's deletion.
    juce::Array<juce::WeakReference<Cue>> doomed;
    for (auto* cue : getSelectedCues())
        doomed.add (cue);

    // Must follow the collecting above, which reads the rows' selected state.
    clearSelectedItems();

    // Each removal takes the lists' lock, so the 5 ms tick never runs a cue
    // while it is taken out, and deletes it only once no pass can reach it.
    for (auto& weak : doomed)
        if (auto* cue = weak.get())
            if (auto* parent = cue->getParent())
                parent->removeCue (cue, true);

    notifySelectionListeners();
}

CueListUiItem* CueListUi::findItemFor (const Cue* cue) const
{
    if (cue == nullptr || rootItem == nullptr)
        return nullptr;
    if (rootItem->getCue() == cue)
        return rootItem.get();

    // The walk cannot be cut short, so the null test in the lambda keeps the first match.
    CueListUiItem* found = nullptr;
    forEachItemBelow (*rootItem, [&] (CueListUiItem& item) {
        if (found == nullptr && item.getCue() == cue)
            found = &item;
    });
    return found;
}

void CueListUi::showCue (Cue* cue)
{
    if (auto* item = findItemFor (cue))
        scrollToKeepItemVisible (item);
}

//==============================================================================
void CueListUi::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Not a full rebuild: the root item hears the same list and refreshes its own rows, which
    // keeps open groups open.
    rebuild (false);
    notifySelectionListeners();
}

void CueListUi::timerCallback()
{
    if (rootItem == nullptr)
        return;

    repaintChangedRows (*rootItem);

    // Taking the flag limits the scrolling to ticks after a change, so the user can scroll away in
    // between. Without a next cue showCue finds no row and does nothing.
    if (auto* list = cueList.get())
        if (list->takeChangedFlag())
            showCue (list->getNextCue());
}

bool CueListUi::keyPressed (const juce::KeyPress& key)
{
    // The arrow keys move the selection: the editor follows before the
    // next key arrives.
    const bool used = juce::TreeView::keyPressed (key);
    handleUpdateNowIfNeeded();
    return used;
}

bool CueListUi::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const bool commandBackspace = key.getKeyCode() == juce::KeyPress::backspaceKey
                                  && key.getModifiers().isCommandDown();
    if (commandBackspace || key.getKeyCode() == juce::KeyPress::deleteKey)
    {
        // The key counts as used even when nothing is selected or the answer is no. No member is
        // touched afterwards, since the tree may be gone once the question closes.
        deleteSelectedCues();
        return true;
    }

    return false;
}
