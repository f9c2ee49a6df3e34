#pragma once

#include "ui/look/IconButton.h"
#include <juce_gui_basics/juce_gui_basics.h>

class GlobalSnapshot;
class GlobalSnapshotTree;

/** The buttons of a global snapshot's row: "filterButton" opens the filter
    dialog, "Midi" the trigger editor in a call-out, "options" the row's
    menu.  Clicks elsewhere on the row go through to the tree (selection,
    drag, double-click).  Message thread only. */
class GlobalSnapItemContent : public juce::Component,
                              public juce::Button::Listener
{
public:
    /** The options menu's item ids. */
    enum MenuItem
    {
        renameItem = 1,
        copyFilterItem,
        pasteFilterItem,
        updateItem,
        recallItem,
        deleteItem
    };

    GlobalSnapItemContent (GlobalSnapshot* snapshot, GlobalSnapshotTree& tree);
    ~GlobalSnapItemContent() override;

    /** Runs one item of the options menu. */
    void performMenuItem (int itemId);
    /** The options menu as it would be shown now. */
    juce::PopupMenu createOptionsMenu() const;

    void buttonClicked (juce::Button* button) override;
    void resized() override;

    IconButton& getFilterButton() noexcept { return filterButton; }
    IconButton& getOptionsButton() noexcept { return optionsButton; }
    IconButton& getMidiButton() noexcept { return midiButton; }
    juce::CallOutBox* getTriggerCallOut() const noexcept { return triggerCallOut.getComponent(); }

private:
    juce::WeakReference<GlobalSnapshot> snapshot;
    GlobalSnapshotTree& tree;
    IconButton filterButton { "filter", {} }, optionsButton { "options", {} }, midiButton { "MIDI", {} };
    juce::Component::SafePointer<juce::CallOutBox> triggerCallOut;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalSnapItemContent)
};
