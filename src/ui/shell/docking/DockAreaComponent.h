#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DockablePanelComponent;

/** One of the two dock columns of the main window (side 0 at the left edge,
    side 1 at the right).  Under a 20-pixel header with an expand button it
    stacks its docked panels top to bottom, 2 pixels apart, in a vertically
    scrolling column.  Expanded the area is 224 pixels wide and shows the
    panels open; collapsed it is 55 wide and shows each panel as a 55 x 55
    icon.  An area without panels is a 5-pixel strip in the manager's layout
    unless a drag hovers over it (hidden panels count as panels).

    The area is the drop target of dragged panels: a panel dropped on its own
    area is reordered by the drop height (movePanel), one from elsewhere goes
    to the end of the column.  As a drag container it runs its panels' drags.

    The area expects its parent to be the dock manager, which computes its
    width from dragHover, the number of panels and expanded, and asks it to
    lay out again after width or list changes.  The dock manager owns the
    panels; the list holds them in column order.  Message thread only. */
class DockAreaComponent : public juce::Component,
                          public juce::DragAndDropTarget,
                          public juce::DragAndDropContainer,
                          public juce::Button::Listener,
                          public juce::ComponentListener
{
public:
    explicit DockAreaComponent (int side);
    ~DockAreaComponent() override;

    static constexpr int headerHeight = 20;
    static constexpr int panelGap = 2;
    static constexpr int scrollBarThickness = 15;
    static constexpr int emptyWidth = 5;

    /** Docks a panel at the end of the column (a panel already in the list
        keeps its place). */
    void attachPanel (DockablePanelComponent*);
    /** Moves a listed panel up or down to where a drop at height y (in the
        area's coordinates) asks for; only reorders the list. */
    void movePanel (DockablePanelComponent*, int y);
    void relayout();
    void setExpanded (bool shouldBeExpanded);

    /** Appends a "PanelOrder" child (Index0, Index1, ... = panel ids in
        column order) and sets "DockAreaExpanded". */
    void saveState (juce::ValueTree& out) const;
    void restoreState (const juce::ValueTree& in);

    juce::Button& getExpandButton() noexcept { return expandButton; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::Component& getColumn() noexcept { return column; }

    void paint (juce::Graphics&) override;
    void resized() override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    void buttonClicked (juce::Button*) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    const int side;
    juce::Array<DockablePanelComponent*> panels; // not owned, top first; hidden panels stay listed
    bool dragHover = false;
    bool expanded = true;
    const int expandedWidth = 224;
    const int collapsedSize = 55;

private:
    void layOutParent();
    void removePanel (DockablePanelComponent*);

    juce::Component column;
    juce::Viewport viewport { "ViewPort" };
    juce::ImageButton expandButton { "expandButton" };
    bool layingOut = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DockAreaComponent)
};
