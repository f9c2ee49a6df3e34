#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ControllerMapTree;

/** One row of the controller map tree: a node of the manager's parameter
    tree (a group, a chain or plug-in, or one parameter), with the
    controllable id ("unknown" when the node has none) and the parameter id
    (-1 for groups and processors).

    A parameter row (a leaf with a parameter id of 0 or more) shows a "Map"
    box at its left and, while mapped, a "Transform" box at its right.
    Mapped means the active map binds the tree's current control to the
    row's target (for a group: to some row below it); used elsewhere means
    some control at all is bound to it.  Colours: mapped leaves green,
    mapped groups orange, rows only used elsewhere dark green, the rest the
    tree row grey (groups a little lighter).

    Clicks: at x < 56 from the row's left edge a group opens or closes and
    a parameter row's "Map" box binds or unbinds; a plain click moves the
    control's binding here, Shift or Ctrl (or the controllable's select
    mode) adds it to the others.  On a mapped row, a click in the right 96
    pixels of the tree opens the binding's transform.  Message thread
    only. */
class ControllerMapTreeItem : public juce::TreeViewItem
{
public:
    static constexpr int rowHeight = 24;
    static constexpr int mapBoxWidth = 53;
    static constexpr int mapClickWidth = 56;
    static constexpr int transformClickWidth = 96;

    ControllerMapTreeItem (ControllerMapTree& tree, const juce::ValueTree& node);

    bool mightContainSubItems() override { return getNumSubItems() > 0; }
    juce::String getUniqueName() const override;
    int getItemHeight() const override { return rowHeight; }
    std::unique_ptr<juce::Component> createItemComponent() override;
    void paintItem (juce::Graphics& g, int width, int height) override;
    void itemClicked (const juce::MouseEvent& event) override;

    const juce::ValueTree& getNode() const noexcept { return node; }
    const juce::String& getControllableId() const noexcept { return controllableId; }
    int getParameterId() const noexcept { return parameterId; }
    juce::String getParameterName() const;

    /** A leaf with a controllable and a parameter id of 0 or more. */
    bool hasMapBox() const;

    /** See the class comment; both false without an active map. */
    bool isMapped() const;
    bool isUsedElsewhere() const;

    /** The row's fill colour as painted now. */
    juce::Colour getFillColour() const;

private:
    void toggleMapping (const juce::ModifierKeys& mods);

    ControllerMapTree& tree;
    juce::ValueTree node;
    juce::String controllableId;
    int parameterId;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerMapTreeItem)
};
