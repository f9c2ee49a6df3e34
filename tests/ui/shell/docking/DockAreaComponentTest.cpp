/*
 * Checks how a dock area stacks its panels, chooses its width, reorders them by drop height and
 * stores its state. The tests start from the rig's manager, 800 by 480, with panels 100 and 110 in
 * the left area and 600 and 610 in the right. Drags are not played with the mouse here: the tests
 * call the area's drag target methods in the order a drag would, with details made by dragOf.
 * Where a table runs several cases on one area, its order is first put back through restoreState,
 * so a case does not depend on the one before.
 */
#include "DockTestRig.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>

namespace
{
class DockAreaTest : public DockRigTest
{
protected:
    DockAreaComponent& left() { return manager().leftArea; }
    DockAreaComponent& right() { return manager().rightArea; }

    /** Drag details as the framework passes them to a target. */
    juce::DragAndDropTarget::SourceDetails dragOf (juce::Component* source, int y = 30)
    {
        // The target methods get these details directly and no hit test is made, so x can stay at
        // 20 even when the area is a strip 5 pixels wide.
        return { "DOCKPANEL:x", source, { 20, y } };
    }
};
} // namespace

TEST_F (DockAreaTest, ColumnStacksVisiblePanelsTwoPixelsApart)
{
    auto& a = panel (DockTestRig::audioId);
    auto& m = panel (DockTestRig::midiId);
    EXPECT_EQ (left().getBounds(), juce::Rectangle<int> (0, 0, 224, 480));
    // The top 20 pixels are kept for the expand button, which leaves 480 - 20 = 460 for the
    // viewport.
    EXPECT_EQ (left().getViewport().getBounds(), juce::Rectangle<int> (0, 20, 224, 460));
    EXPECT_EQ (left().getExpandButton().getBounds(), juce::Rectangle<int> (206, 4, 14, 10));
    EXPECT_EQ (right().getExpandButton().getBounds(), juce::Rectangle<int> (5, 4, 14, 10));
    EXPECT_EQ (a.getBounds(), juce::Rectangle<int> (0, 0, 224, 172));
    EXPECT_EQ (m.getBounds(), juce::Rectangle<int> (0, 174, 224, 172));
    // The gap is counted after the last panel too: 2 * (172 + 2) = 348.
    EXPECT_EQ (left().getColumn().getHeight(), 2 * 174);

    // Taller than the viewport: the scroll bar takes 15 pixels off the column.
    a.setSize (224, 300);
    // The column now needs 302 + 174 = 476 pixels and the viewport has 460.
    EXPECT_TRUE (left().getViewport().getVerticalScrollBar().isVisible());
    EXPECT_EQ (left().getColumn().getWidth(), 224 - 15);
    EXPECT_EQ (m.getBounds(), juce::Rectangle<int> (0, 302, 209, 172));
    // Given the narrowed width of 209 on purpose: once the column fits again at 348 pixels, the
    // layout itself must widen the panel back to 224.
    a.setSize (209, 172);
    EXPECT_FALSE (left().getViewport().getVerticalScrollBar().isVisible());
    EXPECT_EQ (a.getWidth(), 224);
}

TEST_F (DockAreaTest, WidthFollowsPanelsDragsAndExpansion)
{
    // All panels hidden: the area keeps its width.
    for (auto* p : left().panels)
        p->setVisible (false);
    left().relayout();
    // Forces a new layout, so the 224 below is a fresh result and not just left from before the
    // panels were hidden.
    manager().resized();
    EXPECT_EQ (left().getWidth(), 224);

    // Without panels it is a 5-pixel strip, which opens under a drag.
    manager().dockPanel (&panel (DockTestRig::audioId), 1);
    // Side 1 is the right area. With both panels gone from the left, that area is empty, which is
    // not the same as holding hidden panels.
    manager().dockPanel (&panel (DockTestRig::midiId), 1);
    EXPECT_EQ (left().getWidth(), 5);
    EXPECT_EQ (manager().rightArea.getX(), 800 - 224);

    // A plain component, not a panel: the strip opens for it, but a drop must not take it in.
    juce::Component stranger;
    left().itemDragEnter (dragOf (&stranger));
    left().itemDragMove (dragOf (&stranger));
    EXPECT_TRUE (left().dragHover);
    EXPECT_EQ (left().getWidth(), 224);
    left().itemDragExit (dragOf (&stranger));
    EXPECT_EQ (left().getWidth(), 5);

    // Something else than a panel dropped on it changes nothing.
    left().itemDragEnter (dragOf (&stranger));
    left().itemDragMove (dragOf (&stranger));
    // No itemDragExit follows a drop, so itemDropped has to clear the hover state and close the
    // strip by itself.
    left().itemDropped (dragOf (&stranger));
    EXPECT_FALSE (left().dragHover);
    EXPECT_TRUE (left().panels.isEmpty());
    EXPECT_EQ (left().getWidth(), 5);

    // Collapsed: 55 wide, the expand button's arrow turned.
    panel (DockTestRig::audioId).setVisible (false);
    EXPECT_FALSE (right().getExpandButton().getToggleState());
    // triggerClick only posts the click, so messages must run before the area changes.
    right().getExpandButton().triggerClick();
    TestHelpers::runMessageLoopUntil ([&] { return ! right().expanded; });
    EXPECT_EQ (right().getBounds(), juce::Rectangle<int> (800 - 55, 0, 55, 480));
    EXPECT_TRUE (right().getExpandButton().getToggleState());
    // The left area is still expanded, yet its toggle is on: the state gives the arrow's
    // direction, and the two sides use it the opposite way round.
    EXPECT_TRUE (left().getExpandButton().getToggleState());
    for (auto* p : right().panels)
        EXPECT_TRUE (p->iconView) << p->title;
    // Hidden panels become icons too, and take no room.
    EXPECT_TRUE (panel (DockTestRig::audioId).iconView);
    EXPECT_EQ (panel (DockTestRig::navigatorId).getBounds(), juce::Rectangle<int> (0, 0, 55, 55));
    EXPECT_EQ (panel (DockTestRig::cueListsId).getBounds(), juce::Rectangle<int> (0, 57, 55, 55));
    // Icons are 55 pixels high with gaps of 2, so the tops are 0, 57 and 114. The hidden audio
    // panel was docked before this one; if it took room, this top would be 171.
    EXPECT_EQ (panel (DockTestRig::midiId).getBounds(), juce::Rectangle<int> (0, 114, 55, 55));
}

TEST_F (DockAreaTest, DropHeightReordersTheColumn)
{
    // Four panels of 172 pixels in the left column: tops 0, 174, 348, 522.
    manager().dockPanel (&panel (DockTestRig::navigatorId), 0);
    manager().dockPanel (&panel (DockTestRig::cueListsId), 0);
    const std::vector<int> start { 100, 110, 600, 610 };

    struct Case
    {
        // The id of the panel to move and the top it is dropped at, in the column's coordinates.
        int moved, y;
        std::vector<int> expected;
        const char* what;
    };
    // Moving up, a panel passes its neighbour when its top is above the neighbour's middle: panel
    // 600 spans 348 to 520 with its middle at 434, so 435 changes nothing and 433 swaps. Moving
    // down, the neighbour's top decides: for panel 100 that is 174, so 174 stays and 175 swaps.
    const Case cases[] = {
        { 610, 522, start, "exactly at its own top" },
        { 610, 348 + 87, start, "below the middle of the one above" },
        { 610, 348 + 85, { 100, 110, 610, 600 }, "above the middle of the one above" },
        { 610, 10, { 610, 100, 110, 600 }, "above everything" },
        { 100, 174, start, "at the top edge of the one below" },
        { 100, 175, { 110, 100, 600, 610 }, "just below the top of the one below" },
        { 100, 2000, { 110, 600, 610, 100 }, "below everything" },
    };
    for (auto& c : cases)
    {
        // Back to the start order.
        juce::ValueTree state ("LeftArea");
        juce::ValueTree order ("PanelOrder");
        for (size_t i = 0; i < start.size(); ++i)
            order.setProperty ("Index" + juce::String ((int) i), start[i], nullptr);
        state.appendChild (order, nullptr);
        left().restoreState (state);
        // Stops the test if the start order is wrong, since the expected orders only hold from
        // there.
        ASSERT_EQ (DockTestRig::order (left()), start);

        left().movePanel (&panel (c.moved), c.y);
        EXPECT_EQ (DockTestRig::order (left()), c.expected) << c.what;
    }
}

TEST_F (DockAreaTest, DroppedPanelFromTheOtherAreaGoesToTheBottom)
{
    auto& n = panel (DockTestRig::navigatorId);
    // A height of 25 would put one of the area's own panels near the top. For a panel from the
    // other area the height does not count, and it ends at 2 * 174 = 348.
    left().itemDragEnter (dragOf (&n, 25));
    left().itemDropped (dragOf (&n, 25));
    EXPECT_EQ (DockTestRig::order (left()), (std::vector<int> { 100, 110, 600 }));
    EXPECT_EQ (DockTestRig::order (right()), (std::vector<int> { 610 }));
    // The width is read from the column because three panels need 522 pixels and bring up the
    // scroll bar, which narrows it.
    EXPECT_EQ (n.getBounds(), juce::Rectangle<int> (0, 348, left().getColumn().getWidth(), 172));
    EXPECT_EQ (panel (DockTestRig::cueListsId).getY(), 0);
    EXPECT_FALSE (left().dragHover);
}

TEST_F (DockAreaTest, StateStoresOrderAndExpansion)
{
    manager().dockPanel (&panel (DockTestRig::navigatorId), 0);
    panel (DockTestRig::midiId).setVisible (false);
    // Collapsed before saving, so the stored flag is false and differs from what an absent one
    // means.
    left().setExpanded (false);

    juce::ValueTree saved ("LeftArea");
    left().saveState (saved);
    ASSERT_EQ (saved.getNumChildren(), 1);
    const auto order = saved.getChild (0);
    EXPECT_TRUE (order.hasType ("PanelOrder"));
    EXPECT_EQ (order.getNumProperties(), 3); // the hidden panel too
    EXPECT_EQ ((int) order["Index0"], 100);
    EXPECT_EQ ((int) order["Index1"], 110);
    EXPECT_EQ ((int) order["Index2"], 600);
    EXPECT_FALSE ((bool) saved["DockAreaExpanded"]);

    struct Case
    {
        std::vector<std::pair<const char*, int>> indices; // empty: no "PanelOrder" child
        std::vector<int> expected;
        const char* what;
    };
    // The indices are applied in turn to 100, 110, 600. In the third row 610 is not in this area
    // and is skipped, but 600 still goes to position 1, giving 100, 600, 110. In the fourth,
    // "Index1" is absent and reads as id 0, which no panel has, and "Index7" lies beyond the
    // number of entries, so only 600 moves.
    const Case cases[] = {
        { { { "Index0", 600 }, { "Index1", 100 }, { "Index2", 110 } }, { 600, 100, 110 }, "all named" },
        { { { "Index0", 110 }, { "Index1", 110 } }, { 100, 110, 600 }, "an id twice: the later position wins" },
        { { { "Index0", 610 }, { "Index1", 600 } }, { 100, 600, 110 }, "an id without a panel is skipped" },
        { { { "Index0", 600 }, { "Index7", 100 } }, { 600, 100, 110 }, "a gap reads as id 0" },
        { {}, { 100, 110, 600 }, "no order at all" },
    };
    for (auto& c : cases)
    {
        juce::ValueTree reset ("LeftArea");
        juce::ValueTree startOrder ("PanelOrder");
        startOrder.setProperty ("Index0", 100, nullptr);
        startOrder.setProperty ("Index1", 110, nullptr);
        startOrder.setProperty ("Index2", 600, nullptr);
        reset.appendChild (startOrder, nullptr);
        // Collapsed first, so that the expanded state checked at the end must come from the second
        // restore.
        reset.setProperty ("DockAreaExpanded", false, nullptr);
        left().restoreState (reset);
        ASSERT_FALSE (left().expanded);

        juce::ValueTree state ("LeftArea");
        if (! c.indices.empty())
        {
            juce::ValueTree o ("PanelOrder");
            for (auto [name, id] : c.indices)
                o.setProperty (name, id, nullptr);
            state.appendChild (o, nullptr);
        }
        left().restoreState (state);
        EXPECT_EQ (DockTestRig::order (left()), c.expected) << c.what;
        EXPECT_TRUE (left().expanded) << c.what; // missing means expanded
    }
}
