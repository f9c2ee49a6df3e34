#pragma once

#include "ui/control/GlobalSnapshotTree.h"
#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;

/** The content of the "Global Snapshots" dock panel: the snapshot tree
    (component name "snapshotTree").  The button bar comes with the panel's
    own work.  Message thread only. */
class GlobalSnapshotsPanel : public juce::Component
{
public:
    explicit GlobalSnapshotsPanel (DataModule* dataModule);
    ~GlobalSnapshotsPanel() override;

    GlobalSnapshotTree& getSnapshotTree() noexcept { return snapshotTree; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    DataModule* dataModule;
    GlobalSnapshotTree snapshotTree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalSnapshotsPanel)
};
