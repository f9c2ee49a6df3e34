/*
 * Owns the floating cue list windows, finds them by their list, and stores and restores which are
 * open. Window places travel through the lists: saveState() has open windows write to their lists
 * and then copies the lists' states into the tree, while restoreState() fills the lists first and
 * lets the windows read from them. Changes in the cue list manager remove windows whose list has
 * gone.
 */
#include "ui/cues/CueListWindowManager.h"
#include "cues/list/CueList.h"
#include "cues/list/CueListManager.h"
#include "cues/list/CueIds.h"

namespace
{
const juce::Identifier entryType { "CueListWorkspaceEntry" };
const juce::Identifier cueListIdProperty { "CueListId" };
const juce::Identifier listVisibleProperty { "ListVisible" };
const juce::Identifier selectedLiveListProperty { "SelectedLiveListId" };
} // namespace

CueListWindowManager::CueListWindowManager (DataModule& module, CueListManager& lists)
    : dataModule (module), cueListManager (lists)
{
    cueListManager.addChangeListener (this);
}

CueListWindowManager::~CueListWindowManager()
{
    cueListManager.removeChangeListener (this);
    windows.clear();
}

// Pass a living list: null would match a window whose list has been deleted.
CueListWindow* CueListWindowManager::findWindow (const CueList* list) const
{
    for (auto* window : windows)
        if (window->getCueList() == list)
            return window;
    return nullptr;
}

void CueListWindowManager::showCueListWindow (CueList* list)
{
    if (list == nullptr)
        return;
    auto* window = findWindow (list);
    if (window == nullptr)
        window = windows.add (new CueListWindow (*this, cueListManager, dataModule, *list));
    if (! window->isVisible())
    {
        // Placed before it is shown, so it doesn't appear in one spot and then jump.
        window->restoreWindowState();
        window->setVisible (true);
    }
}

void CueListWindowManager::closeWindow (CueListWindow* window)
{
    // The array deletes the window as it removes it, so the pointer is dead on return, even for a
    // call from the window's own closeButtonPressed().
    windows.removeObject (window);
}

void CueListWindowManager::saveState (juce::ValueTree& tree)
{
    for (int i = 0; i < cueListManager.getNumCueLists(); ++i)
    {
        auto* list = cueListManager.getCueList (i);
        juce::ValueTree entry (entryType);
        entry.setProperty (cueListIdProperty, (int) list->getCueUid(), nullptr);
        // An open window writes its present place into the list first; a list without a window
        // contributes what it last stored.
        auto* window = findWindow (list);
        if (window != nullptr)
            window->saveWindowState();
        // Copied because a ValueTree can have one parent, and the list keeps its own.
        if (list->getWindowState().isValid())
            entry.appendChild (list->getWindowState().createCopy(), nullptr);
        // Records that a window exists, not whether it is showing.
        entry.setProperty (listVisibleProperty, window != nullptr, nullptr);
        tree.appendChild (entry, nullptr);
    }
    tree.setProperty (selectedLiveListProperty, selectedLiveListId, nullptr);
}

void CueListWindowManager::restoreState (const juce::ValueTree& tree)
{
    for (const auto& entry : tree)
    {
        const int id = entry[cueListIdProperty];
        CueList* list = nullptr;
        for (int i = 0; i < cueListManager.getNumCueLists() && list == nullptr; ++i)
            if ((int) cueListManager.getCueList (i)->getCueUid() == id)
                list = cueListManager.getCueList (i);
        // Entries for lists that no longer exist are skipped.
        if (list == nullptr)
            continue;

        const auto state = entry.getChildWithName (CueIds::CueListWindowState);
        // Without a stored state the list gets an empty one, whose missing place makes the window
        // centre itself.
        list->setWindowState (state.isValid() ? state : juce::ValueTree (CueIds::CueListWindowState));
        if ((bool) entry.getProperty (listVisibleProperty, false))
        {
            showCueListWindow (list);
            // showCueListWindow() leaves a visible window where it is, so the place is applied
            // here as well.
            if (auto* window = findWindow (list))
                window->restoreWindowState();
        }
        else if (auto* window = findWindow (list))
        {
            window->closeButtonPressed();
        }
    }
    selectedLiveListId = tree.getProperty (selectedLiveListProperty, 0);
    sendChangeMessage();
}

void CueListWindowManager::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Runs backwards because removing shifts the later windows down. The null test comes first, so
    // the manager is asked about living lists; one that is alive but no longer managed loses its
    // window too.
    for (int i = windows.size(); --i >= 0;)
        if (windows.getUnchecked (i)->getCueList() == nullptr
            || cueListManager.indexOfCueList (windows.getUnchecked (i)->getCueList()) < 0)
            windows.remove (i);
}
