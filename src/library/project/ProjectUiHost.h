#pragma once

#include <juce_data_structures/juce_data_structures.h>

class SnapshotUiHost;

/** What the project needs of the root user-interface component while it
    saves, closes and loads: the progress overlay, disabling the interface
    during a close, the processor selection, the view sets, the meter timer,
    and the children of the project file that the interface owns
    ("WindowManager", "Workspaces", "WireView", "uiComp").  The root
    component implements it and hands itself to the project; without one
    (null) none of this happens, and those children of a loaded file are
    kept and written back unchanged, so no file loses them.  Message thread
    only. */
class ProjectUiHost
{
public:
    virtual ~ProjectUiHost() = default;

    /** What global snapshots need of the interface; may be null. */
    virtual SnapshotUiHost* getSnapshotUiHost() = 0;

    /** The progress overlay with this status text, over the main window. */
    virtual void showProgress (const juce::String& statusText) = 0;
    virtual void hideProgress() = 0;

    /** The root component is disabled while a close tears the rig down. */
    virtual void setInterfaceEnabled (bool enabled) = 0;

    /** Every processor leaves the plug-in selection. */
    virtual void deselectAllProcessors() = 0;

    /** The plug-in window manager's view sets go back to their empty start. */
    virtual void resetViewSets() = 0;

    /** The shared meter update timer, stopped while a project loads. */
    virtual void stopMeterUpdates() = 0;
    virtual void startMeterUpdates() = 0;

    /** Fills the child of that type (created empty by the project, which
        appends it); false when the interface keeps no such part, so the
        project writes back the child it loaded. */
    virtual bool writeProjectChild (juce::ValueTree& child) = 0;

    /** Restores the part from the child of that type (invalid when the file
        has none); false when the interface keeps no such part, so the
        project keeps the child to write it back. */
    virtual bool readProjectChild (const juce::Identifier& type, const juce::ValueTree& child) = 0;
};
