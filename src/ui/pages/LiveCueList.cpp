/*
 * Keeps the cue list on the page in step with the combo box, the cue list manager and the window
 * manager's live list id. Switching lists goes through showCueList, which binds the view, hides it
 * when there is no list and writes the id back. A broadcast from either manager ends in
 * refreshListNames, which refills the box and selects by id with an asynchronous notification.
 * comboBoxChanged therefore runs later, turns the selected id back into a list and confirms or
 * replaces what is shown.
 */
#include "ui/pages/LiveCueList.h"
#include "cues/list/CueList.h"
#include "cues/list/CueListManager.h"
#include "library/DataModule.h"
#include "ui/cues/CueListWindowManager.h"
#include "look/EmbeddedImages.h"

// The list manager and the data module are dereferenced here and must not be null; the window
// manager may be null and is tested before each use.
LiveCueList::LiveCueList (CueListWindowManager* windows, CueListManager* lists, DataModule* module)
    : cueUi (*lists, *module), windowManager (windows), cueListManager (lists)
{
    comboList.setName ("comboList");
    comboList.setComponentID ("comboList");
    comboList.setEditableText (false);
    comboList.setJustificationType (juce::Justification::centredLeft);
    comboList.setTextWhenNothingSelected ({});
    comboList.setTextWhenNoChoicesAvailable (TRANS ("(no choices)"));
    comboList.addListener (this);

    activeListLabel.setName ("new label");
    activeListLabel.setComponentID ("new label");
    activeListLabel.setText (TRANS ("Active Cue List:"), juce::dontSendNotification);
    activeListLabel.setFont (juce::Font (15.0f, juce::Font::plain));
    activeListLabel.setJustificationType (juce::Justification::centredLeft);
    activeListLabel.setEditable (false, false, false);

    cueUi.setName ("cueUi");
    cueUi.setComponentID ("cueUi");

    addButton.setComponentID ("addButton");
    {
        auto plus = EmbeddedImages::PlussSymbolGreen.createDrawable();
        addButton.setImages (plus.get(), plus.get(), nullptr);
    }
    addButton.addListener (this);

    addAndMakeVisible (comboList);
    addAndMakeVisible (activeListLabel);
    addAndMakeVisible (cueUi);
    addAndMakeVisible (addButton);

    cueListManager->addChangeListener (this);
    if (windowManager != nullptr)
        windowManager->addChangeListener (this);

    refreshListNames();
    // Starts without a list: hides the view and writes 0 as the live list id, so an id set before
    // the page was built is not kept.
    showCueList (nullptr);
    setSize (600, 400);
}

LiveCueList::~LiveCueList()
{
    cueListManager->removeChangeListener (this);
    if (windowManager != nullptr)
        windowManager->removeChangeListener (this);
    comboList.removeListener (this);
}

void LiveCueList::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff242424));
}

void LiveCueList::resized()
{
    const int w = getWidth(), h = getHeight();
    comboList.setBounds (w - 221, 2, 182, 24);
    activeListLabel.setBounds (w - 341, 2, 120, 24);
    addButton.setBounds (w - 34, 2, 30, 24);
    cueUi.setBounds (0, 27, w, h - 28);
}

void LiveCueList::visibilityChanged() { showAListWhenEmptyOnScreen(); }

void LiveCueList::parentHierarchyChanged() { showAListWhenEmptyOnScreen(); }

void LiveCueList::showAListWhenEmptyOnScreen()
{
    // isShowing() needs visible parents and a window as well as the page's own flag, which is why
    // both hooks above lead here. The last test skips the refresh when the box has nothing to
    // offer.
    if (isShowing() && cueUi.getCueList() == nullptr && findListToShowInstead() != -1)
        refreshListNames();
}

int LiveCueList::findListToShowInstead() const
{
    // Looks in the box rather than in the manager, so the answer is only as fresh as the last
    // fill; refreshListNames calls this after adding the items.
    const auto offers = [this] (int id) { return id != 0 && comboList.indexOfItemId (id) >= 0; };

    if (auto* armed = cueListManager->getArmedList(); armed != nullptr && offers ((int) armed->getCueUid()))
        return (int) armed->getCueUid();

    return comboList.getNumItems() > 0 ? comboList.getItemId (0) : -1;
}

CueList* LiveCueList::findList (int cueUid) const
{
    for (int i = 0; i < cueListManager->getNumCueLists(); ++i)
        if (auto* list = cueListManager->getCueList (i); list != nullptr && (int) list->getCueUid() == cueUid)
            return list;
    return nullptr;
}

void LiveCueList::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &comboList)
        return;

    // The box reports 0 when the id it was given has no item, as with the -1 from a refresh.
    auto* list = findList (comboList.getSelectedId());
    // Nothing selected comes only from a refresh.  A shown list that still
    // exists was only left out of the box (its name was erased, perhaps
    // while it is being typed again): it stays on the page.
    if (list == nullptr)
        if (auto* shown = cueUi.getCueList(); shown != nullptr && cueListManager->indexOfCueList (shown) >= 0)
            return;
    showCueList (list);
}

void LiveCueList::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The id must be applied before the refresh, which selects whatever the view shows at that
    // moment. An id that matches no list empties the page first; on screen, the refresh then picks
    // a list to show instead.
    if (windowManager != nullptr && source == windowManager)
        showCueList (findList (windowManager->selectedLiveListId));
    refreshListNames();
}

void LiveCueList::buttonClicked (juce::Button* button)
{
    // Leaves the box alone: its selection moves to the new list at the next refresh.
    if (button == &addButton)
        showCueList (cueListManager->addNewCueList());
}

void LiveCueList::showCueList (CueList* list)
{
    // Binding the list it already shows again would rebuild the tree and
    // lose its open groups, selection and editor at every refresh.
    if (list == nullptr || list != cueUi.getCueList())
        cueUi.setCueList (list);

    cueUi.setVisible (list != nullptr);
    if (windowManager != nullptr)
        windowManager->selectedLiveListId = list != nullptr ? (int) list->getCueUid() : 0;
}

void LiveCueList::refreshListNames()
{
    // Read before the box is cleared. The -1 stands for no list and matches no item.
    const auto* shown = cueUi.getCueList();
    int remembered = shown != nullptr ? (int) shown->getCueUid() : -1;

    comboList.clear (juce::dontSendNotification);
    for (int i = 0; i < cueListManager->getNumCueLists(); ++i)
    {
        auto* list = cueListManager->getCueList (i);
        // A combo box uses 0 for "nothing selected", so a list with that id could not be told
        // apart from an empty choice.
        if (list == nullptr || list->getCueUid() == 0)
            continue;
        const auto name = list->getDisplayName();
        if (name.isNotEmpty())
            comboList.addItem (name, (int) list->getCueUid());
    }

    // An empty page on screen shows a list of the project.
    if (shown == nullptr && isShowing())
        remembered = findListToShowInstead();

    // Clearing left nothing selected, so this counts as a change: the list
    // is shown again once the notification arrives, or none when it went.
    comboList.setSelectedId (remembered, juce::sendNotificationAsync);
}
