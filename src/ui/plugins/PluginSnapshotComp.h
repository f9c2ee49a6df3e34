#pragma once

#include "ui/look/DraggableListBoxItem.h"
#include "ui/look/IconButton.h"
#include "ui/look/LiquidButtonBar.h"
#include "ui/plugins/PluginEditorBase.h"

class DataModule;
class PluginContainer;
class PluginSnapshot;
class PluginWindowManager;

/** The content of the "Plugin Snapshots" dock panel: the snapshots of the
    selected plug-in, the active one marked blue and those of another kind
    of plug-in pink.  The buttons and menus act on the first selected row
    through the plug-in's PluginSnapshotList, which asks its own questions
    and broadcasts every change; the panel follows those broadcasts.
    Chains and other processors show the empty state.  Message thread only. */
class PluginSnapshotComp : public PluginEditorBase,
                           public juce::Component,
                           public juce::ListBoxModel,
                           public juce::Button::Listener
{
public:
    PluginSnapshotComp (PluginWindowManager* windowManager, DataModule* dataModule);
    ~PluginSnapshotComp() override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void updateContent() override;
    void showEmpty() override;
    void processorAttached() override;
    void processorDetached() override;
    void processorChanged (VrProcessorBase*) override {}

    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics&) override {}
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    void listBoxItemClicked (int row, const juce::MouseEvent& event) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent& event) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;
    void mouseUp (const juce::MouseEvent& event) override;
    juce::Component* refreshComponentForRow (int row, bool isRowSelected, juce::Component* existing) override;

    /** Saves the snapshot of the selected row to a file the user picks;
        nothing without a valid selected row. */
    void saveSelectedToFile();

    /** The drop of a snapshot row (a snapshotListItem, the drag source)
        onto the header of the target plug-in's window: a snapshot of
        another plug-in type is refused with "Wrong Snapshot Type"; one of
        the target's own list is left alone; otherwise a copy is appended
        to the target's list.  Returns the copy, or null. */
    static PluginSnapshot* dropSnapshotOnto (juce::Component* dragSource, PluginContainer& target);

    /** A row of the snapshot list, dragged as "PluginSnapshotListItem":
        drop targets read the plug-in and the snapshot of the row from it.
        Both are held weakly. */
    class snapshotListItem : public DraggableListBoxItem
    {
    public:
        snapshotListItem (PluginContainer* plugin, PluginSnapshot* snapshot, juce::ListBox* owner = nullptr);
        ~snapshotListItem() override;

        static constexpr const char* dragDescription = "PluginSnapshotListItem";

        juce::String getRowText() override;
        juce::String getDragDescription() override { return dragDescription; }

        PluginContainer* getPlugin() const;
        PluginSnapshot* getSnapshot() const;
        void bind (PluginContainer* plugin, PluginSnapshot* snapshot);

    private:
        juce::WeakReference<PluginContainer> plugin;
        juce::WeakReference<PluginSnapshot> snapshot;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (snapshotListItem)
    };

    juce::ListBox& getListBox() noexcept { return listBox; }
    juce::Label& getActiveLabel() noexcept { return labelActive; }

private:
    int getSelectedRow() const { return listBox.getSelectedRow (0); }

    juce::ListBox listBox { "listBox", this };
    juce::Label labelActive { "labelActive" };
    LiquidButtonBar buttonBar;
    IconButton createButton { "createbutton", TRANS ("Create a new plugin snapshot") };
    IconButton updateButton { "updateButton", TRANS ("Update the selected snapshot with the current plugin settings") };
    IconButton recallButton { "recallButton", TRANS ("Recall the selected snapshot") };
    IconButton renameButton { "renameButton", TRANS ("Rename the selected snapshot") };
    IconButton deleteButton { "deleteButton", TRANS ("Delete selected snapshots") };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginSnapshotComp)
};
