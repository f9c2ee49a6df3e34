#pragma once

#include "ui/cues/CueSelectionListener.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class Cue;
class CueList;
class CueListUiItem;

/** The tree of one cue list: its groups as rows that open and close, every
    other cue as a row with its icon, name, duration or fade time and its
    waits, and the running state of the list painted into the rows.

    The tree owns no cues.  Its hidden root item stands for the list; every
    item holds its cue weakly and follows its change messages, and the tree
    follows the list's.  While a list is bound, a 150 ms timer repaints the
    rows whose cues ask for it (the next cue, running and changed cues) and
    keeps the next cue in view when it moved.

    Editing: double-click fires a cue; the right-click menu sets the next
    cue, renames and removes; Delete or Ctrl+Backspace delete the selection
    after a question; drops of cue tool items, of rows of this or another
    tree (Ctrl or Alt copies), of plug-in and global snapshot rows and of
    audio files build the list (see CueListUiItem).  Every change goes
    through the cue model's own operations, which keep the 5 ms tick of the
    lists out while they change them.

    The selection listeners (the cue editor area) follow every change of
    the selection, however it was made: a click, the arrow keys, a call.
    Row selections that change together are told once, after the last of
    them (at once for keys); a notification that would repeat the cues
    last told is left out.  Clicks, the row menu and changes of the list
    tell the listeners in any case.  Message thread only. */
class CueListUi : public juce::TreeView,
                  public juce::ChangeListener,
                  public juce::Timer,
                  public juce::KeyListener,
                  private juce::AsyncUpdater
{
public:
    static constexpr int repaintIntervalMs = 150;
    static constexpr const char* deleteQuestion = "Do you want to delete the selected cues?";

    CueListUi();
    ~CueListUi() override;

    /** Binds the tree to a list (null: none) and rebuilds it in full. */
    void setCueList (CueList* list);
    CueList* getCueList() const;

    /** Full: the root item forgets its rows and reads the list again.
        Otherwise only a missing root item is made. */
    void rebuild (bool full);

    void setShowMode (bool showMode);
    bool isShowMode() const noexcept { return showMode; }

    void addCueSelectionListener (CueSelectionListener* listener);
    void removeCueSelectionListener (CueSelectionListener* listener);
    void notifySelectionListeners();

    /** Called by a row whose selection changed: the listeners are told
        soon, when the selected cues differ from those they were told last. */
    void selectionMayHaveChanged();

    /** Fires the list's next cue. */
    void goNext();

    /** The cues of the selected rows, top to bottom, leaving out cues inside
        another selected cue. */
    juce::Array<Cue*> getSelectedCues() const;

    /** Asks, then deletes the selected cues. */
    void deleteSelectedCues();

    /** Scrolls the cue's row into view; the selection stays. */
    void showCue (Cue* cue);

    /** The row item of a cue, depth first from the root; null when none. */
    CueListUiItem* findItemFor (const Cue* cue) const;

    CueListUiItem* getRootCueItem() const noexcept { return rootItem.get(); }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void timerCallback() override;

    bool keyPressed (const juce::KeyPress& key) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;

private:
    void handleAsyncUpdate() override;

    juce::WeakReference<CueList> cueList;
    std::unique_ptr<CueListUiItem> rootItem;
    bool showMode = false;
    juce::Array<CueSelectionListener*> selectionListeners;
    juce::Array<juce::WeakReference<Cue>> lastToldSelection;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CueListUi)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueListUi)
};
