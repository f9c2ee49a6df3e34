#pragma once

#include "library/snapshots/SnapshotWorkspace.h"
#include <juce_data_structures/juce_data_structures.h>

class UiComponent;

/** One stored window layout of the main window: the page shown (view
    mode), the dock arrangement, the floating cue-list windows, and a copy
    of the active view set (which plug-in windows are shown where).  The
    workspace manager keeps the project's workspaces; every global snapshot
    keeps one of its own.

    The "Workspace" tree: "WorkspaceId" and "storedViewSetId" as 64-bit
    numbers of their unsigned 32 bits (so -1, "no view set", is written as
    4294967295 and read back as -1), "WorkspaceName", "ViewMode", then
    copies of the three layout trees "DockablePanelLayout", "CueListWindows"
    and "storedViewSet".  A tree missing from the file read stays invalid
    and is left out when written, until the next store makes it anew.

    A recall with the view set makes the stored view set active by its id
    and writes the stored copy into whichever set is active then (so a
    deleted set comes back in its place); a layout stored while no view set
    was active leaves the view sets alone.  A workspace neither stored nor
    read recalls no view set and no page (view mode 0).

    Without an owner (tests, a snapshot made without a user interface) a
    store or recall does nothing.  Message thread only; a workspace cue
    recalls from the cue timer thread holding the message-thread lock. */
class Workspace : public SnapshotWorkspace
{
public:
    /** A random id, an empty name, empty layout trees. */
    explicit Workspace (UiComponent* owner);
    ~Workspace() override;

    int getId() const noexcept { return id; }
    const juce::String& getName() const noexcept { return name; }
    void setName (const juce::String& newName) { name = newName; }
    int getViewMode() const noexcept { return viewMode; }

    const juce::ValueTree& getDockLayout() const noexcept { return dockLayout; }
    const juce::ValueTree& getCueListWindows() const noexcept { return cueListWindows; }
    const juce::ValueTree& getStoredViewSet() const noexcept { return storedViewSet; }

    // SnapshotWorkspace
    /** Captures the owner's current layout; a layout tree that a read left
        invalid is made anew first. */
    void storeCurrentLayout() override;
    /** Applies the stored layout; the view set only with restoreViewSet. */
    void recall (bool restoreViewSet) override;
    int getStoredViewSetId() const override { return storedViewSetId; }
    /** Nothing for an invalid tree. */
    void writeToValueTree (juce::ValueTree& out) const override;
    void readFromValueTree (const juce::ValueTree& in) override;

private:
    UiComponent* owner; // not owned
    int id;
    juce::String name;
    juce::ValueTree dockLayout;
    juce::ValueTree cueListWindows;
    int storedViewSetId = -1;
    int viewMode = 0;
    juce::ValueTree storedViewSet;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Workspace)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Workspace)
};
