#include "ui/cues/CueListWindow.h"
#include "cues/CueList.h"
#include "ui/cues/CueListWindowManager.h"
#include "ui/shell/CommandManager.h"

namespace
{
const juce::Identifier windowStateType { "CueListWindowState" };
const juce::Identifier windowStateProperty { "WindowState" };
} // namespace

CueListWindow::CueListWindow (CueListWindowManager& owner, CueList& list)
    : ToolBoxStyleWindow ("Cue List"), manager (owner), cueList (&list), view ("Cue List")
{
    view.setSize (600, 750);
    setContentNonOwned (&view, true);
    setResizable (true, false);
    setResizeLimits (minimumSize, minimumSize, std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
    addKeyListener (CommandManager::get().getKeyMappings());
    setName (list.getDisplayName());
}

CueListWindow::~CueListWindow()
{
    clearContentComponent();
}

CueList* CueListWindow::getCueList() const
{
    return cueList.get();
}

void CueListWindow::saveWindowState()
{
    if (auto* list = getCueList())
    {
        juce::ValueTree state (windowStateType);
        state.setProperty (windowStateProperty, getWindowStateAsString(), nullptr);
        list->setWindowState (state);
    }
}

void CueListWindow::restoreWindowState()
{
    auto* list = getCueList();
    if (list == nullptr)
        return;
    const auto stored = list->getWindowState()[windowStateProperty].toString();
    if (stored.isEmpty() || ! restoreWindowStateFromString (stored))
        centreWithSize (getWidth(), getHeight());
}

void CueListWindow::closeButtonPressed()
{
    saveWindowState();
    manager.closeWindow (this);
}
