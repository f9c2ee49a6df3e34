#pragma once

#include "ui/cues/CueListWindow.h"
#include <juce_gui_basics/juce_gui_basics.h>

class CueList;
class CueListManager;
class DataModule;

/** The floating cue-list windows, at most one per list, in opening order,
    and the list shown on the live cue list page (its CueUid, 0 for none).
    A change listener of the cue list manager for its whole life: windows of
    deleted lists go.  Sends a change message after a restore, on which the
    live cue list page shows the list of selectedLiveListId.

    Stored form (a workspace's "CueListWindows"): one "CueListWorkspaceEntry"
    per cue list in list order ("CueListId", "ListVisible" and a copy of the
    list's "CueListWindowState"), and "SelectedLiveListId".  Message thread
    only. */
class CueListWindowManager : public juce::ChangeListener,
                             public juce::ChangeBroadcaster
{
public:
    CueListWindowManager (DataModule& dataModule, CueListManager& cueListManager);
    ~CueListWindowManager() override;

    /** Creates the list's window when it has none, and shows a hidden one at
        its stored place; a visible window stays as it is. */
    void showCueListWindow (CueList* list);

    /** Appends one entry per cue list and sets "SelectedLiveListId"; the
        tree's existing children stay. */
    void saveState (juce::ValueTree& tree);
    /** Opens, places or closes the windows of the lists the entries name;
        lists without an entry keep their windows. */
    void restoreState (const juce::ValueTree& tree);

    /** The window of the list, or null. */
    CueListWindow* findWindow (const CueList* list) const;
    /** Deletes the window without saving its state. */
    void closeWindow (CueListWindow* window);
    /** Deletes every window without saving their states. */
    void closeAllWindows() { windows.clear(); }

    int getNumWindows() const noexcept { return windows.size(); }

    int selectedLiveListId = 0;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    DataModule& dataModule;
    CueListManager& cueListManager;
    juce::OwnedArray<CueListWindow> windows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueListWindowManager)
};
