#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GsFilterTree;

/** One row of the functions tree of the filter editor: a single aspect
    (key = the aspect's key) or a group of aspects (key = the group name,
    with the aspects as sub-rows).  Message thread only. */
class GsFilterTreeItem : public juce::TreeViewItem
{
public:
    GsFilterTreeItem (GsFilterTree& owner, const juce::String& label, const juce::String& key);

    const juce::String& getLabel() const noexcept { return label; }
    bool isGroup() const { return getNumSubItems() > 0; }

    /** The colour the row is filled with for the tree's filter. */
    juce::Colour getStateColour() const;

    bool mightContainSubItems() override { return getNumSubItems() > 0; }
    void paintItem (juce::Graphics& g, int width, int height) override;
    void itemClicked (const juce::MouseEvent& event) override;

private:
    GsFilterTree& tree;
    juce::String label, key;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GsFilterTreeItem)
};
