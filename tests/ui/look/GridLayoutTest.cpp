#include "ui/look/GridLayout.h"
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
struct RecordingGrid : GridLayout
{
    void itemMoved (int oldIndex, int newIndex) override { moves.push_back ({ oldIndex, newIndex }); }
    std::vector<std::pair<int, int>> moves;
};

/** A grid with n named cells ("0", "1", ...), laid out 100 x 100, 6 per row. */
struct GridRig
{
    explicit GridRig (int n)
    {
        grid.setVisible (true);
        for (int i = 0; i < n; ++i)
        {
            cells.push_back (std::make_unique<juce::Component> (juce::String (i)));
            grid.addAndMakeVisible (*cells.back());
        }
        grid.setSize (600, 200);
    }

    juce::String order() const
    {
        juce::StringArray names;
        for (auto* c : grid.getChildren())
            names.add (c->getName());
        return names.joinIntoString (",");
    }

    /** Drops cell s on the middle of cell t. */
    void drop (juce::Component* source, int t, const juce::var& description = "GridDrag")
    {
        const auto at = grid.getChildComponent (t)->getBounds().getCentre();
        grid.itemDropped ({ description, source, at });
    }

    RecordingGrid grid;
    std::vector<std::unique_ptr<juce::Component>> cells;
};
} // namespace

TEST (GridLayout, LaysCellsOutRowByRowOrColumnByColumn)
{
    struct Case
    {
        int w, h, vertical, cellW, cellH, n;
        std::vector<juce::Point<int>> positions;
    };
    const Case cases[] = {
        { 350, 200, 0, 100, 100, 5, { { 1, 0 }, { 101, 0 }, { 201, 0 }, { 1, 100 }, { 101, 100 } } },
        { 50, 200, 0, 100, 100, 3, { { 1, 0 }, { 1, 100 }, { 1, 200 } } },
        { 400, 250, 1, 100, 100, 3, { { 0, 1 }, { 0, 101 }, { 100, 1 } } },
        { 400, 50, 1, 100, 100, 2, { { 0, 1 }, { 100, 1 } } },
        { 200, 100, 0, 96, 42, 3, { { 1, 0 }, { 97, 0 }, { 1, 42 } } },
        // Sizes of 0 or less are taken as 1 pixel.
        { 3, 100, 0, 0, 10, 4, { { 1, 0 }, { 2, 0 }, { 3, 0 }, { 1, 10 } } },
        { 100, 2, 1, 10, -5, 3, { { 0, 1 }, { 0, 2 }, { 10, 1 } } },
        // A grid of no width (height) still holds one cell a line.
        { 0, 200, 0, 100, 100, 2, { { 1, 0 }, { 1, 100 } } },
        { 400, 0, 1, 100, 100, 2, { { 0, 1 }, { 100, 1 } } },
    };
    for (auto& c : cases)
    {
        GridRig rig (c.n);
        rig.grid.vertical = c.vertical;
        rig.grid.cellWidth = c.cellW;
        rig.grid.cellHeight = c.cellH;
        rig.grid.setSize (c.w, c.h);
        rig.grid.resized();
        for (int i = 0; i < c.n; ++i)
        {
            const auto bounds = rig.grid.getChildComponent (i)->getBounds();
            EXPECT_EQ (bounds.getPosition(), c.positions[(size_t) i]) << c.w << "x" << c.h << " cell " << i;
            EXPECT_EQ (bounds.getWidth(), juce::jmax (1, c.cellW));
            EXPECT_EQ (bounds.getHeight(), juce::jmax (1, c.cellH));
        }
    }
}

// Hit tests and paint ranges at the sizes where the cells a line are
// worked out from a remainder, a floor of one cell, or a cell size of 1.
TEST (GridLayout, FindsCellPlacesAtPointsAndInAreasAtEdgeSizes)
{
    struct Hit
    {
        juce::Point<int> position;
        int index;
    };
    struct Case
    {
        int w, h, vertical, cellW, cellH;
        std::vector<Hit> hits;
        juce::Rectangle<int> area;
        juce::Range<int> range;
    };
    const Case cases[] = {
        // Three whole cells a row; the 50 pixels left over hold none.
        { 350, 200, 0, 100, 100,
          { { { 1, 0 }, 0 }, { { 300, 150 }, 5 }, { { 351, 50 }, -1 }, { { 0, 50 }, -1 }, { { 50, -1 }, -1 } },
          { 0, 100, 350, 100 }, { 3, 6 } },
        // Narrower than a cell, or no width at all: one cell a row.
        { 50, 200, 0, 100, 100,
          { { { 60, 150 }, 1 }, { { 100, 250 }, 2 }, { { 101, 0 }, -1 } },
          { 0, 150, 10, 100 }, { 1, 3 } },
        { 0, 200, 0, 100, 100,
          { { { 50, 150 }, 1 } },
          { 0, 150, 10, 100 }, { 1, 3 } },
        // A cell width of 0 is 1 pixel: three cells a row in 3 pixels.
        { 3, 100, 0, 0, 10,
          { { { 1, 0 }, 0 }, { { 3, 25 }, 8 }, { { 4, 0 }, -1 } },
          { 0, 10, 3, 20 }, { 3, 9 } },
        // Column by column, the same with rows and columns swapped.
        { 400, 250, 1, 100, 100,
          { { { 150, 101 }, 3 }, { { 50, 201 }, -1 }, { { -1, 50 }, -1 }, { { 50, 0 }, -1 } },
          { 100, 0, 100, 250 }, { 2, 4 } },
        { 400, 0, 1, 100, 100,
          { { { 150, 50 }, 1 } },
          { 150, 0, 100, 10 }, { 1, 3 } },
        { 100, 2, 1, 10, -5,
          { { { 25, 2 }, 5 }, { { 5, 3 }, -1 } },
          { 10, 0, 20, 5 }, { 2, 6 } },
    };
    for (auto& c : cases)
    {
        GridRig rig (0);
        rig.grid.vertical = c.vertical;
        rig.grid.cellWidth = c.cellW;
        rig.grid.cellHeight = c.cellH;
        rig.grid.setSize (c.w, c.h);
        const auto grid = juce::String (c.w) + "x" + juce::String (c.h) + (c.vertical == 0 ? " rows" : " columns");
        for (auto& hit : c.hits)
            EXPECT_EQ (rig.grid.getCellIndexAt (hit.position), hit.index) << grid << " at " << hit.position.toString();
        EXPECT_EQ (rig.grid.getCellRangeIn (c.area), c.range) << grid << " in " << c.area.toString();
    }
}

TEST (GridLayout, DroppingACellOnAnotherReordersTheCells)
{
    struct Case
    {
        int source, target;
        const char* order;
    };
    const Case cases[] = {
        { 4, 1, "0,4,1,2,3,5" }, // backwards: lands at the target's index
        { 1, 3, "0,2,3,1,4,5" }, // forwards: the target moves back by one
        { 1, 5, "0,2,3,4,1,5" }, // onto the last cell: just before it
        { 2, 2, "0,1,2,3,4,5" }, // onto itself: unchanged, still reported
        { 5, 0, "5,0,1,2,3,4" },
    };
    for (auto& c : cases)
    {
        GridRig rig (6);
        rig.drop (rig.cells[(size_t) c.source].get(), c.target);
        EXPECT_EQ (rig.order(), c.order) << c.source << " onto " << c.target;
        ASSERT_EQ (rig.grid.moves.size(), 1u);
        EXPECT_EQ (rig.grid.moves[0], std::make_pair (c.source, c.target));

        // The cells are laid out again in their new order.
        EXPECT_EQ (rig.grid.getChildComponent (1)->getPosition(), juce::Point<int> (101, 0));
    }
}

TEST (GridLayout, AcceptsOnlyGridDragsOfItsOwnCells)
{
    GridRig rig (4), other (2);
    using Details = juce::DragAndDropTarget::SourceDetails;
    EXPECT_TRUE (rig.grid.isInterestedInDragSource (Details ("GridDrag", rig.cells[0].get(), {})));
    EXPECT_FALSE (rig.grid.isInterestedInDragSource (Details ("ListFolder12", rig.cells[0].get(), {})));
    EXPECT_FALSE (rig.grid.isInterestedInDragSource (Details ({}, rig.cells[0].get(), {})));

    // A cell of another grid is accepted but changes nothing.
    EXPECT_TRUE (rig.grid.isInterestedInDragSource (Details ("GridDrag", other.cells[0].get(), {})));
    rig.drop (other.cells[0].get(), 1);
    rig.drop (nullptr, 1);

    // Nor does a drop beside the cells or onto a component inside a cell.
    rig.grid.itemDropped ({ "GridDrag", rig.cells[3].get(), { 590, 190 } });
    juce::Component inner;
    rig.cells[1]->addAndMakeVisible (inner);
    inner.setBounds (0, 0, 100, 100);
    rig.drop (rig.cells[3].get(), 1);

    EXPECT_EQ (rig.order(), "0,1,2,3");
    EXPECT_TRUE (rig.grid.moves.empty());
    EXPECT_EQ (other.order(), "0,1");

    GridRig empty (0);
    empty.grid.itemDropped ({ "GridDrag", rig.cells[0].get(), { 10, 10 } });
    EXPECT_TRUE (empty.grid.moves.empty());
}
