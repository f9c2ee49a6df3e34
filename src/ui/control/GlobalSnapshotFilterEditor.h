#pragma once

#include "ui/control/GSFilterProcessorsTree.h"
#include "ui/control/GsFilterTree.h"
#include "ui/look/IconButton.h"
#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;
class GlobalSnapshot;
class GlobalSnapshotList;
class SnapshotFilter;

/** The editor of one global snapshot's recall filter: the functions tree
    and the plug-ins tree side by side, "All" and "None", and the presets
    menu, which saves and loads whole filters and sets the filter every new
    snapshot starts with.

    The presets and the default filter are kept in "filterPresets.xml" in
    the application-support folder: read once when the editor is built and
    written again after each change of them.  Its root holds one
    "GlobalSnapshotFilter" entry for the default filter, then one per
    preset; an entry whose first child is not a "SnapshotFilter" tree is
    skipped (a bad first entry leaves the default filter as it is).  In
    the file a processor's flag is named "processor" + its decimal id (an
    XML name cannot start with a digit); the form of earlier versions, with
    the bare id, is read too.  A file that cannot be read is kept aside as
    "filterPresets.xml.bad" and the user is told.

    The snapshot is held weakly; without one the editor is disabled (set
    again with setSnapshot) and nothing changes.  Message thread only. */
class GlobalSnapshotFilterEditor : public juce::Component,
                                   public juce::Button::Listener
{
public:
    explicit GlobalSnapshotFilterEditor (DataModule* dataModule);
    ~GlobalSnapshotFilterEditor() override;

    void setSnapshot (GlobalSnapshot* snapshot);
    GlobalSnapshot* getSnapshot() const noexcept { return snapshot.get(); }

    static juce::File getPresetsFile();

    /** The presets in menu order. */
    const juce::OwnedArray<SnapshotFilter>& getPresets() const noexcept { return presets; }

    /** The presets menu's item ids: loading preset i is loadPresetId (i),
        deleting it deletePresetId (i); the two ranges never meet. */
    static constexpr int useAsDefaultId = 1, saveNewPresetId = 2;
    static int loadPresetId (int index) noexcept { return 100 + index; }
    int deletePresetId (int index) const noexcept;

    /** Runs one item of the presets menu (what a pick in showPresetsMenu does). */
    void performPresetsMenuItem (int itemId);

    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    GsFilterTree& getFunctionsTree() noexcept { return functionsTree; }
    GSFilterProcessorsTree& getProcessorsTree() noexcept { return processorsTree; }
    juce::TextButton& getAllButton() noexcept { return allButton; }
    juce::TextButton& getNoneButton() noexcept { return noneButton; }
    IconButton& getPresetsButton() noexcept { return presetsButton; }

private:
    GlobalSnapshotList* getList() const;
    void readPresets();
    void writePresets() const;
    void showPresetsMenu();
    void setEverything (bool filtered);
    void repaintTrees();

    DataModule* dataModule;
    juce::WeakReference<GlobalSnapshot> snapshot;
    juce::OwnedArray<SnapshotFilter> presets;

    juce::Label functionsLabel, pluginsLabel, headerLabel, recalledLabel, notRecalledLabel;
    GSFilterProcessorsTree processorsTree;
    GsFilterTree functionsTree;
    IconButton presetsButton { "Presets", "Filter Presets" };
    juce::TextButton allButton { "All" }, noneButton { "None" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalSnapshotFilterEditor)
};
