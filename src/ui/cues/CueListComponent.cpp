/*
 * Puts together the parts of a cue list view and keeps them on the same list and mode. Selection
 * flows from the tree to the editor area, which is registered as its listener, while name and mode
 * arrive as change messages of the bound list. The status bar reads its state from the tree, so
 * the tree has to be updated first and the bar refreshed by hand afterwards. Binding a new list
 * moves the listener registration, then runs the same refresh path as a change message.
 */
#include "ui/cues/CueListComponent.h"
#include "cues/list/CueList.h"
#include "library/DataModule.h"
#include "ui/cues/CueEditorArea.h"
#include "ui/cues/CueListStatusBar.h"
#include "ui/cues/CueListUi.h"
#include "ui/cues/CueListWindow.h"
#include "ui/cues/CuelistToolbar.h"
#include "ui/look/ComponentSetup.h"

CueListComponent::CueListComponent (CueListManager& cueListManager, DataModule& dataModule)
{
    toolBar = std::make_unique<CuelistToolbar>();
    ComponentSetup::nameIt (*toolBar, "toolBar");
    addAndMakeVisible (*toolBar);

    editorArea = std::make_unique<CueEditorArea> (dataModule);
    ComponentSetup::nameIt (*editorArea, "cueEditorArea");
    addAndMakeVisible (*editorArea);

    tree = std::make_unique<CueListUi>();
    ComponentSetup::nameIt (*tree, "cueListUiComp");
    addAndMakeVisible (*tree);

    // The bar keeps a reference to the tree, so the tree has to exist by now and has to outlive
    // the bar.
    statusBar = std::make_unique<CueListStatusBar> (*tree, cueListManager, dataModule);
    ComponentSetup::nameIt (*statusBar, "statusBar");
    addAndMakeVisible (*statusBar);
    statusBar->setSize (600, statusBarHeight + 2);
    statusBar->changeListenerCallback (nullptr);

    // Tree, divider and editor: 70 % and 30 % of the space, the divider 6 px.
    layout.setItemLayout (0, 200.0, 1000.0, -0.7);
    // Equal minimum, maximum and preferred sizes keep the divider at 6 px while the items around
    // it stretch.
    layout.setItemLayout (1, dividerSize, dividerSize, dividerSize);
    layout.setItemLayout (2, 200.0, 4000.0, -0.3);
    divider = std::make_unique<juce::StretchableLayoutResizerBar> (&layout, 1, false);
    addAndMakeVisible (*divider);

    tree->addCueSelectionListener (editorArea.get());
    // Setting the size runs resized(), which uses every part made above, so it comes last.
    setSize (600, 750);
}

CueListComponent::~CueListComponent()
{
    if (auto* list = cueList.get())
        list->removeChangeListener (this);
    // Both the tree and the editor area must still exist here, so this precedes the resets. The
    // status bar then goes before the tree it refers to.
    tree->removeCueSelectionListener (editorArea.get());

    divider.reset();
    statusBar.reset();
    tree.reset();
    editorArea.reset();
    toolBar.reset();
}

CueList* CueListComponent::getCueList() const
{
    return cueList.get();
}

void CueListComponent::setCueList (juce::WeakReference<CueList> list)
{
    // Unregistering comes before the reference is replaced, or the old list would go on notifying
    // this view. A list that was deleted reads as null and is skipped.
    if (auto* previous = cueList.get())
        previous->removeChangeListener (this);

    cueList = list;
    if (auto* bound = cueList.get())
        bound->addChangeListener (this);

    tree->setCueList (cueList.get());
    tree->addCueSelectionListener (editorArea.get());
    // The rebuilt tree has no selection: the editor of a cue of the previous
    // list goes.
    tree->notifySelectionListeners();
    // The bar listens to the list manager, not to the bound list, so a new binding has to be
    // announced to it directly.
    statusBar->changeListenerCallback (nullptr);
    changeListenerCallback (nullptr);
}

void CueListComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
}

void CueListComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    toolBar->setBounds (0, 0, w, toolBarHeight);
    statusBar->setBounds (0, h - statusBarHeight - 1, w, statusBarHeight);

    juce::Component* items[] = { tree.get(), divider.get(), editorArea.get() };
    // At the initial height of 750 the three items share 750 - 30 - 30 = 690 px, starting at y =
    // 30 below the tool bar.
    layout.layOutComponents (items, 3, 0, toolBarHeight, w, h - toolBarHeight - statusBarHeight, true, true);

    // Show mode: the tree covers the space of the hidden parts.
    if (! toolBar->isVisible())
        tree->setBounds (0, 0, w, h - statusBarHeight);
}

// The title is set before the mode test, because a rename leaves the mode alone and would
// otherwise be lost in the early return. Without a list, title and layout stay as they are.
void CueListComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* list = cueList.get();

    if (auto* window = dynamic_cast<CueListWindow*> (getTopLevelComponent()))
        if (list != nullptr)
            window->setName (list->getDisplayName());

    if (list == nullptr || list->isShowMode() == appliedShowMode)
        return;

    appliedShowMode = list->isShowMode();
    // The tree takes the mode before the status bar is refreshed below, since the bar asks the
    // tree for it.
    tree->setShowMode (appliedShowMode);
    toolBar->setVisible (! appliedShowMode);
    editorArea->setVisible (! appliedShowMode);
    statusBar->changeListenerCallback (nullptr);
    divider->setVisible (! appliedShowMode);
    resized();
}
