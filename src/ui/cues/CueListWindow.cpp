/*
 * Hosts a cue list view in a floating window and carries the window's place and the tree's open
 * groups to and from the list. The state lives in the list, not in the window, so it has to be
 * saved before the window is deleted and can be restored into a new one. Saving and restoring do
 * nothing once the view has no list.
 */
#include "ui/cues/CueListWindow.h"
#include "base/XmlFileReader.h"
#include "cues/list/CueList.h"
#include "ui/cues/CueListComponent.h"
#include "ui/cues/CueListUi.h"
#include "ui/cues/CueListWindowManager.h"
#include "ui/commands/CommandManager.h"
#include "cues/list/CueIds.h"

namespace
{
const juce::Identifier windowStateProperty { "WindowState" };
const juce::Identifier opennessStateProperty { "CueListOpennessState" };
} // namespace

CueListWindow::CueListWindow (CueListWindowManager& owner, CueListManager& cueListManager, DataModule& dataModule,
                              CueList& list)
    : ToolBoxStyleWindow ("Cue List"), manager (owner)
{
    setResizeLimits (minimumSize, minimumSize, std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
    view = std::make_unique<CueListComponent> (cueListManager, dataModule);
    setContentNonOwned (view.get(), true);
    setResizable (true, false);
    addKeyListener (CommandManager::get().getKeyMappings());
    // Binding renames the window after the list.
    view->setCueList (&list);
}

CueListWindow::~CueListWindow()
{
    // The window merely borrows its content, so the view is detached while it still exists and
    // then deleted through its owning pointer.
    clearContentComponent();
    view.reset();
}

CueList* CueListWindow::getCueList() const
{
    return view->getCueList();
}

void CueListWindow::saveWindowState()
{
    auto* list = getCueList();
    if (list == nullptr)
        return;

    // Built anew on each save: when the tree gives no openness, the property is simply absent.
    juce::ValueTree state (CueIds::CueListWindowState);
    state.setProperty (windowStateProperty, getWindowStateAsString(), nullptr);
    if (auto openness = view->getTree().getOpennessState (true))
        state.setProperty (opennessStateProperty, openness->toString(), nullptr);
    list->setWindowState (state);
}

void CueListWindow::restoreWindowState()
{
    auto* list = getCueList();
    if (list == nullptr)
        return;

    const auto& state = list->getWindowState();
    const auto place = state[windowStateProperty].toString();
    // An empty or unreadable place falls back to centring at the present size.
    if (place.isEmpty() || ! restoreWindowStateFromString (place))
        centreWithSize (getWidth(), getHeight());

    // A damaged openness text leaves the tree as it is.
    const auto openness = state[opennessStateProperty].toString();
    std::unique_ptr<juce::XmlElement> xml;
    if (openness.isNotEmpty() && XmlFileReader::readText (openness, xml).wasOk() && xml != nullptr)
        view->getTree().restoreOpennessState (*xml, true);
}

void CueListWindow::closeButtonPressed()
{
    // Has to come first: closeWindow() deletes this window, so no member may be touched after it.
    saveWindowState();
    manager.closeWindow (this);
}
