/*
 * Checks how a draggable row paints its state and how it passes mouse events on to its list box.
 * The painting test sets the three state flags on a fresh row for each case and samples the fill
 * and the text colour. The mouse test sends events straight to a row that holds a pointer to a
 * list, then reads the list's selection and the rows its model recorded.
 */
#include "ui/UiTestSupport.h"
#include "look/ColourPalette.h"
#include "ui/look/DraggableListBoxItem.h"
#include "look/HalvendorLookAndFeel.h"
#include <gtest/gtest.h>

using namespace UiTestSupport;
using juce::Colour;

namespace
{
// Painted under the row, so the case with no flag set can show that such a row leaves its
// background unfilled.
const Colour background (0xff808080);

// Supplies the text and drag description; the inherited constructors allow a row with or without a
// list.
struct SnapshotRow : DraggableListBoxItem
{
    using DraggableListBoxItem::DraggableListBoxItem;
    juce::String getRowText() override { return "Snapshot 1"; }
    juce::String getDragDescription() override { return "PluginSnapshotListItem"; }
};

// Records the row number of each click and double click. Its five rows make 2 and 4 valid row
// numbers.
struct RecordingModel : juce::ListBoxModel
{
    int getNumRows() override { return 5; }
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    void listBoxItemClicked (int row, const juce::MouseEvent&) override { clicked.add (row); }
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override { doubleClicked.add (row); }
    juce::Array<int> clicked, doubleClicked;
};
} // namespace

TEST (DraggableListBoxItem, PaintsFlaggedAndCurrentRowsUnderTheSelection)
{
    ScopedDefaultLook<HalvendorLookAndFeel> look;

    struct Case
    {
        bool selected, current, flagged;
        Colour fill, ink;
    };
    // The expected fill when the selection lies half transparent over a row that already has a
    // colour.
    const auto selectedOver = [] (Colour c) { return c.overlaidWith (colourRowSelected.withAlpha (0.5f)); };
    // The flagged colour wins over the current one. Selection blends with a coloured row, but on a
    // plain row it is the full selection colour.
    const Case cases[] = {
        { false, false, false, background, juce::Colours::white },
        { false, true, false, colourSelectedBlue, juce::Colours::white },
        { false, true, true, colourWarningPink, juce::Colours::white },
        { true, true, true, selectedOver (colourWarningPink), juce::Colours::black },
        { true, false, false, colourRowSelected, juce::Colours::black },
    };
    for (auto& c : cases)
    {
        SnapshotRow row;
        row.isSelected = c.selected;
        row.isCurrent = c.current;
        row.isFlagged = c.flagged;
        row.setSize (200, 22);
        auto image = paintImage (200, 22, [&] (juce::Graphics& g) { row.paint (g); }, background);
        // The point (190, 2) is near the right end, clear of the short text.
        EXPECT_TRUE (pixelIs (image, 190, 2, c.fill, 2)) << c.selected << c.current << c.flagged;
        EXPECT_GT (countPixels (image, { 3, 0, 80, 22 }, c.ink, 40), 5) << c.selected << c.current << c.flagged;
        EXPECT_EQ (countPixels (image, { 0, 0, 3, 22 }, c.ink, 40), 0) << "text indented by 3";
    }
}

TEST (DraggableListBoxItem, PressesSelectRowsAndReachTheModel)
{
    RecordingModel model;
    juce::ListBox list ("list", &model);
    list.setMultipleSelectionEnabled (true);
    list.setBounds (0, 0, 200, 200);
    // Makes the list read the model's row count, without which it has no rows to select.
    list.updateContent();

    SnapshotRow row (&list);
    // The row finds its place in the list by this number alone; the mouse positions are relative
    // to the row itself.
    row.rowNumber = 2;
    row.setSize (200, 22);
    row.mouseDown (mouseEventAt (row, { 5, 5 }));
    row.mouseUp (mouseEventAt (row, { 5, 5 }));
    EXPECT_EQ (list.getSelectedRow(), 2);
    EXPECT_EQ (model.clicked, juce::Array<int> ({ 2 }));

    // Shift extends the selection, as in the list box itself.
    row.rowNumber = 4;
    const juce::ModifierKeys shift (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    row.mouseDown (mouseEventAt (row, { 5, 5 }, shift));
    row.mouseUp (mouseEventAt (row, { 5, 5 }, shift));
    // Row 2 is the anchor and row 4 the end, so rows 2, 3 and 4 are selected.
    EXPECT_EQ (list.getNumSelectedRows(), 3);

    row.mouseDoubleClick (mouseEventAt (row, { 5, 5 }, {}, 2));
    EXPECT_EQ (model.doubleClicked, juce::Array<int> ({ 4 }));

    // A row that has not been given its list box does nothing.
    SnapshotRow loose;
    loose.setSize (200, 22);
    loose.mouseDown (mouseEventAt (loose, { 5, 5 }));
    loose.mouseUp (mouseEventAt (loose, { 5, 5 }));
    loose.mouseDoubleClick (mouseEventAt (loose, { 5, 5 }, {}, 2));
    // The two clicks are those on rows 2 and 4; the loose row added none.
    EXPECT_EQ (model.clicked.size(), 2);
}
