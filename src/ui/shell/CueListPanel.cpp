/*
 * Shows the manager's cue lists as rows and turns clicks into calls on it or on the window
 * manager. No names are copied: the row count and each text are read from the manager when the
 * list box asks, and a change message makes it ask again. The manager must outlive the panel,
 * which unregisters from it on destruction.
 */
#include "ui/shell/CueListPanel.h"

#include "cues/list/CueListManager.h"
#include "library/DataModule.h"
#include "ui/cues/CueListWindowManager.h"
#include "look/EmbeddedImages.h"
#include "ui/look/RowPainters.h"

namespace
{
void setImage (IconButton& button, const EmbeddedImage& image)
{
    auto drawable = image.createDrawable();
    button.setImages (drawable.get(), nullptr, nullptr);
}
} // namespace

CueListPanel::CueListPanel (DataModule* dm, CueListWindowManager* windowManager)
    : PropertiesPanelBase (dm), cueListManager (&dm->getCueListManager()), cueListWindowManager (windowManager)
{
    setImage (createButton, EmbeddedImages::PlussSymbolGreen);
    setImage (renameButton, EmbeddedImages::RenameIcon);
    setImage (deleteButton, EmbeddedImages::DeleteIcon);

    buttonBar.setName ("buttonBar");
    for (auto* button : { &createButton, &renameButton, &deleteButton })
    {
        button->addListener (this);
        buttonBar.addAndMakeVisible (button);
    }
    addAndMakeVisible (buttonBar);

    list.setName ("cueListBox");
    addAndMakeVisible (list);

    cueListManager->addChangeListener (this);
    setSize (200, 200);
}

CueListPanel::~CueListPanel()
{
    cueListManager->removeChangeListener (this);
}

void CueListPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    // At the initial 200 by 200 the list covers y 2 to 168 and the bar y 169 to 198, which leaves
    // a one-pixel gap.
    list.setBounds (2, 2, w - 4, h - 34);
    buttonBar.setBounds (2, h - 31, w - 4, 29);
}

int CueListPanel::getNumRows()
{
    return cueListManager->getNumCueLists();
}

void CueListPanel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // A row can be painted after its list was removed but before the change message arrives, so
    // the index is checked against the current count.
    auto* cueList = juce::isPositiveAndBelow (row, cueListManager->getNumCueLists()) ? cueListManager->getCueList (row)
                                                                                      : nullptr;
    const auto text = cueList != nullptr ? cueList->getDisplayName() : juce::String ("*error*");
    paintListRow (text, g, width, height, rowIsSelected, juce::Colour (0x00000000), juce::Colour (0x00000000), 3);
}

void CueListPanel::listBoxItemDoubleClicked (int, const juce::MouseEvent&)
{
    // Uses the selection rather than the row passed in; with nothing selected it is -1, which the
    // range check turns into no action.
    const int row = getSelectedRow();
    if (auto* cueList = juce::isPositiveAndBelow (row, cueListManager->getNumCueLists())
                            ? cueListManager->getCueList (row)
                            : nullptr)
        showWindowOf (cueList);
}

void CueListPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    list.updateContent();
}

void CueListPanel::buttonClicked (juce::Button* button)
{
    if (button == &createButton)
    {
        if (auto* cueList = cueListManager->addNewCueList())
            showWindowOf (cueList);
    }
    else if (button == &renameButton)
    {
        const int row = getSelectedRow();
        cueListManager->renameCueListWithDialog (row);
        list.repaintRow (row);
    }
    else if (button == &deleteButton)
    {
        cueListManager->removeCueList (getSelectedRow(), true);
    }
}

void CueListPanel::showWindowOf (CueList* cueList)
{
    // Without a window manager the panel still lists and edits, but opens no windows.
    if (cueListWindowManager != nullptr)
        cueListWindowManager->showCueListWindow (cueList);
}
