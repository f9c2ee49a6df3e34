#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Lays its children out in a grid of equal cells, in the order of its
    child list, and lets the user reorder them by dragging one cell onto
    another.

    Row by row (vertical 0), cell i of a grid W pixels wide sits at column
    i mod (W / cellWidth) and row i div (W / cellWidth), one pixel in from
    the left; column by column (vertical not 0) the same with rows and
    columns swapped, one pixel down.  The grid neither resizes itself nor
    clips: its owner sizes it to show all cells.

    A cell becomes draggable by starting, in its own mouse-drag handler, a
    drag on this grid (as juce::DragAndDropContainer) with the description
    DragDescriptions::GridDrag and itself as source.  A drop moves the
    dragged cell in front of the cell it was dropped on (behind it when
    dragged forwards), tells itemMoved and lays the grid out again.
    Message thread only. */
class GridLayout : public juce::Component,
                   public juce::DragAndDropContainer,
                   public juce::DragAndDropTarget
{
public:
    GridLayout();

    /** Cell size in pixels; set it, then lay the grid out again.  A value
        of 0 or less is taken as 1. */
    int cellWidth = 100;
    int cellHeight = 100;
    /** 0 fills the grid row by row, anything else column by column. */
    int vertical = 0;

    /** After a drop reordered the children: the dragged cell's old index
        and the index of the cell it was dropped on. */
    virtual void itemMoved (int oldIndex, int newIndex);

    /** Where cell i sits by the rule above, at the grid's present size,
        whether or not there is a child for it. */
    juce::Rectangle<int> getCellBounds (int index) const;

    /** The index of the cell place holding the point (which may be past
        the last cell), or -1 when the point is in no cell place: left of
        or above the grid, or beyond its last whole column (row by row) or
        row (column by column). */
    int getCellIndexAt (juce::Point<int> position) const;

    /** The indices of the cell places whose rows (row by row) or columns
        (column by column) the area crosses, which may run past the last
        cell; a cell in the range may still lie beside the area. */
    juce::Range<int> getCellRangeIn (juce::Rectangle<int> area) const;

    void paint (juce::Graphics&) override {}
    void resized() override;
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

private:
    /** The cell size (0 or less taken as 1) and how many cells fill a row
        (row by row) or a column (column by column) at the present size:
        as many whole cells as fit, at least one. */
    struct Cells
    {
        int width, height, perLine;
    };
    Cells getCells() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GridLayout)
};
