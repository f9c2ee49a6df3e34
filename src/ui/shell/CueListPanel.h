#pragma once

#include "ui/look/IconButton.h"
#include "ui/look/LiquidButtonBar.h"
#include "ui/shell/PropertiesPanelBase.h"

class CueList;
class CueListManager;
class CueListWindowManager;

/** The content of the "Cue Lists" dock panel: the project's cue lists by
    name, a double-click opens a list's window, and buttons add, rename and
    delete lists.  The lists belong to the cue list manager, their windows
    to the cue-list window manager; the list box follows the manager's
    change messages.  Message thread only. */
class CueListPanel : public PropertiesPanelBase,
                     public juce::ListBoxModel,
                     public juce::ChangeListener,
                     public juce::Button::Listener
{
public:
    CueListPanel (DataModule* dataModule, CueListWindowManager* windowManager);
    ~CueListPanel() override;

    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent& event) override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void buttonClicked (juce::Button* button) override;

    // The widgets, in the order they are built (open to the tests).
    CueListManager* const cueListManager; // the data module's, not owned
    CueListWindowManager* const cueListWindowManager; // not owned
    IconButton createButton { "createbutton", "Add new cue list" };
    IconButton renameButton { "renameButton", "Rename the selected cue list" };
    IconButton deleteButton { "deleteButton", "Delete the selected cue list" };
    LiquidButtonBar buttonBar;
    juce::ListBox list { "ListBox", this };

private:
    /** The selected row, -1 when none. */
    int getSelectedRow() const { return list.getSelectedRow(); }
    void showWindowOf (CueList* cueList);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueListPanel)
};
