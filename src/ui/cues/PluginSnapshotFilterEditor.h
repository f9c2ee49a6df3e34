#pragma once

#include "ui/cues/CueEditorContentBase.h"

class PluginContainer;
class PluginSnapshot;
class PluginSnapshotCue;

/** The "Snapshot Filter" page of a plug-in snapshot cue: one row per
    parameter of the cue's plug-in, pink (0xffff097a) for a parameter the
    recall leaves out, green (0xff99eb3f) for one it recalls.  A click on a
    row moves its parameter from one to the other; "Clear" recalls every
    parameter again and "Filter All" leaves out every parameter the snapshot
    stores.

    The plug-in (loaded plug-ins only, not chains) and the snapshot are
    looked up by id at each refresh and held weakly: rows are listed only
    while both still exist.  Message thread only. */
class PluginSnapshotFilterEditor : public CueEditorContentBase,
                                   public juce::ListBoxModel,
                                   public juce::Button::Listener
{
public:
    static inline const juce::Colour dontRecallColour { 0xffff097a };
    static inline const juce::Colour recallColour { 0xff99eb3f };

    PluginSnapshotFilterEditor (Cue& cue, DataModule& dataModule);
    ~PluginSnapshotFilterEditor() override;

    void refreshFromCue() override;
    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& event) override;

    juce::ListBox& getList() noexcept { return list; }
    juce::TextButton& getClearButton() noexcept { return clearButton; }
    juce::TextButton& getFilterAllButton() noexcept { return filterAllButton; }

private:
    PluginSnapshotCue* getSnapshotCue() const;

    juce::ListBox list;
    juce::Label caption;
    juce::TextButton clearButton, filterAllButton;
    juce::Label dontRecallLegend, recallLegend;

    juce::WeakReference<PluginContainer> plugin;
    juce::WeakReference<PluginSnapshot> snapshot;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginSnapshotFilterEditor)
};
