#include "ui/shell/workspaces/Workspace.h"

#include "ui/shell/workspaces/DockLayoutIds.h"
#include "engine/ids/ProjectIds.h"
#include "ui/cues/CueListWindowManager.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/commands/CommandManager.h"
#include "ui/shell/UiComponent.h"
#include "ui/shell/docking/VRPanelManager.h"

namespace
{
/** A 32-bit id as the file keeps it: its bits read as unsigned. */
juce::var toStored (int value)
{
    return (juce::int64) (juce::uint32) value;
}

/** Back to the 32-bit id: the low 32 bits of the stored number. */
int fromStored (const juce::var& stored)
{
    return (int) (juce::uint32) (juce::int64) stored;
}

/** Empties a layout tree for a new store; one that a read left invalid is
    made anew with its type, so it can be stored and written again. */
void renew (juce::ValueTree& tree, const juce::Identifier& type)
{
    if (! tree.isValid())
    {
        tree = juce::ValueTree (type);
        return;
    }
    tree.removeAllChildren (nullptr);
    tree.removeAllProperties (nullptr);
}
} // namespace

Workspace::Workspace (UiComponent* ownerToUse)
    : owner (ownerToUse),
      id (juce::Random::getSystemRandom().nextInt()),
      dockLayout (DockLayoutIds::DockablePanelLayout),
      cueListWindows (ProjectIds::CueListWindows),
      storedViewSet (ProjectIds::storedViewSet)
{
}

Workspace::~Workspace()
{
    masterReference.clear();
}

//==============================================================================
void Workspace::storeCurrentLayout()
{
    if (owner == nullptr)
        return;

    auto& windows = owner->getPluginWindowManager();
    auto* activeSet = windows.getActiveViewSet();

    storedViewSetId = activeSet != nullptr ? activeSet->ViewSetId : -1;
    viewMode = owner->getViewMode();

    renew (dockLayout, DockLayoutIds::DockablePanelLayout);
    owner->getPanelManager().saveLayout (dockLayout);

    if (activeSet != nullptr)
    {
        renew (storedViewSet, ProjectIds::storedViewSet);
        activeSet->writeToValueTree (storedViewSet);
    }

    renew (cueListWindows, ProjectIds::CueListWindows);
    owner->getCueListWindowManager().saveState (cueListWindows);
}

void Workspace::recall (bool restoreViewSet)
{
    if (owner == nullptr)
        return;

    // A layout stored while no view set was active has no view set to
    // bring back: the plug-in windows stay as they are.  Nor does a stored
    // tree without a view set in it (a damaged file) overwrite the active
    // set's name and id.
    if (restoreViewSet && storedViewSetId != -1)
    {
        auto& windows = owner->getPluginWindowManager();
        windows.recallViewSetById (storedViewSetId);
        if (auto* activeSet = windows.getActiveViewSet();
            activeSet != nullptr && storedViewSet.hasProperty (ProjectIds::storedViewSetId))
            activeSet->restoreFromValueTree (storedViewSet, true, true);
        windows.sendChangeMessage();
    }

    if (viewMode >= 1 && viewMode <= 4)
        owner->setViewMode (viewMode);

    owner->getPanelManager().restoreLayout (dockLayout);

    if (cueListWindows.isValid())
        owner->getCueListWindowManager().restoreState (cueListWindows);

    CommandManager::get().commandStatusChanged();
}

//==============================================================================
void Workspace::writeToValueTree (juce::ValueTree& out) const
{
    if (! out.isValid())
        return;

    out.setProperty (ProjectIds::WorkspaceId, toStored (id), nullptr);
    out.setProperty (ProjectIds::WorkspaceName, name, nullptr);
    out.setProperty (ProjectIds::storedViewSetId, toStored (storedViewSetId), nullptr);
    out.setProperty (ProjectIds::ViewMode, viewMode, nullptr);

    for (auto* tree : { &dockLayout, &cueListWindows, &storedViewSet })
        if (tree->isValid())
            out.appendChild (tree->createCopy(), nullptr);
}

void Workspace::readFromValueTree (const juce::ValueTree& in)
{
    id = fromStored (in.getProperty (ProjectIds::WorkspaceId, 0));
    name = in.getProperty (ProjectIds::WorkspaceName).toString();
    storedViewSetId = fromStored (in.getProperty (ProjectIds::storedViewSetId, 0));
    viewMode = (int) in.getProperty (ProjectIds::ViewMode, 0);

    dockLayout = in.getChildWithName (DockLayoutIds::DockablePanelLayout).createCopy();
    cueListWindows = in.getChildWithName (ProjectIds::CueListWindows).createCopy();
    storedViewSet = in.getChildWithName (ProjectIds::storedViewSet).createCopy();
}
