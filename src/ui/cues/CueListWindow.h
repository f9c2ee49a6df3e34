#pragma once

#include "ui/look/PlaceholderPanel.h"
#include "ui/look/ToolBoxStyleWindow.h"

class CueList;
class CueListWindowManager;

/** The floating window of one cue list: a tool-box window titled after the
    list, at least 480 x 480, that answers the application's key shortcuts.
    Its state ("CueListWindowState": "WindowState", the window's state
    string) is kept by the list.  The cue view inside comes with the cue
    list view; for now a named panel.  Message thread only. */
class CueListWindow : public ToolBoxStyleWindow
{
public:
    CueListWindow (CueListWindowManager& manager, CueList& list);
    ~CueListWindow() override;

    /** The list, or null once it has been deleted. */
    CueList* getCueList() const;

    /** Stores the window's state in its list (nothing when the list has gone). */
    void saveWindowState();
    /** Places the window from its list's stored state, or centres it. */
    void restoreWindowState();

    /** Saves the state, then the manager closes and deletes the window. */
    void closeButtonPressed() override;

    static constexpr int minimumSize = 480;

private:
    CueListWindowManager& manager;
    juce::WeakReference<CueList> cueList;
    PlaceholderPanel view;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueListWindow)
};
