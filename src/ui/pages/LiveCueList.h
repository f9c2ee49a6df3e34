#pragma once

#include "ui/cues/CueListComponent.h"
#include "ui/look/IconButton.h"
#include <juce_gui_basics/juce_gui_basics.h>

class CueList;
class CueListManager;
class CueListWindowManager;
class DataModule;

/** The live cue list page (view mode 2): one cue list full size, to run a
    show from.  A combo box at the top right picks the list (by name, its
    CueUid as item id; lists with id 0 or an empty name are not offered), an
    add button makes a new list and shows it, and the rest of the page is a
    cue list view, hidden while no list is shown.

    The page keeps its list as the cue-list window manager's live list id,
    which workspaces save and restore: when the manager broadcasts after a
    restore, the page shows that list.  The combo box is filled again on
    every change of the cue list manager.  The page never stands empty on
    screen while the project has a list to offer: shown without one, it
    takes the armed list (the one Go steps), else the first offered.
    Message thread only. */
class LiveCueList : public juce::Component,
                    public juce::ChangeListener,
                    public juce::Button::Listener,
                    public juce::ComboBox::Listener
{
public:
    LiveCueList (CueListWindowManager* windowManager, CueListManager* cueListManager, DataModule* dataModule);
    ~LiveCueList() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    void comboBoxChanged (juce::ComboBox* box) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void buttonClicked (juce::Button* button) override;

    /** Shows the list (null: none) and makes it the live list. */
    void showCueList (CueList* list);
    /** Fills the combo box from the lists and selects the shown one again
        (asynchronously; none when it is gone, or on screen the list to show
        instead). */
    void refreshListNames();

    // The children (open to the tests).
    juce::ComboBox comboList;
    juce::Label activeListLabel;
    CueListComponent cueUi;
    IconButton addButton { "addButton", "Add new cue list" };

private:
    CueList* findList (int cueUid) const;
    /** The id of the list an empty page on screen shows: the armed list
        when it is offered, else the first offered; -1 when none is. */
    int findListToShowInstead() const;
    /** On screen without a list: refreshes, which shows one if it can. */
    void showAListWhenEmptyOnScreen();

    CueListWindowManager* windowManager;
    CueListManager* cueListManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LiveCueList)
};
