#pragma once

#include "ui/look/ToolBoxStyleWindow.h"
#include <memory>

class CueList;
class CueListComponent;
class CueListManager;
class CueListWindowManager;
class DataModule;

/** The floating window of one cue list: a tool-box window whose content is
    the list's cue list view, titled after the list (the view keeps the
    title), at least 480 x 480, that answers the application's key
    shortcuts.

    Its state ("CueListWindowState": "WindowState", the window's state
    string, and "CueListOpennessState", the cue tree's open groups,
    selection and scroll position as XML text) is kept by the list, so a
    window closed and opened again comes back as it was.  Message thread
    only. */
class CueListWindow : public ToolBoxStyleWindow
{
public:
    CueListWindow (CueListWindowManager& manager, CueListManager& cueListManager, DataModule& dataModule,
                   CueList& list);
    ~CueListWindow() override;

    /** The list, or null once it has been deleted. */
    CueList* getCueList() const;

    CueListComponent& getView() const noexcept { return *view; }

    /** Stores the window's state in its list (nothing when the list has gone). */
    void saveWindowState();
    /** Places the window and its tree from the list's stored state; without
        a stored place the window is centred. */
    void restoreWindowState();

    /** Saves the state, then the manager closes and deletes the window. */
    void closeButtonPressed() override;

    static constexpr int minimumSize = 480;

private:
    CueListWindowManager& manager;
    std::unique_ptr<CueListComponent> view;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueListWindow)
};
