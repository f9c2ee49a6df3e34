/*
 * Tests an editable label that lives in a table cell, first alone and then inside a real
 * juce::TableListBox. LabelTableModel creates or reuses the labels and gives them their row and
 * column; an edit comes back through labelTextChanged, which uses the row stored in the label to
 * find the text to update. Presses are sent to the label by hand, and the table's selection and
 * the model's click list show whether they got through to the row.
 */
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"
#include "ui/look/tableEditLabel.h"
#include <gtest/gtest.h>

namespace
{
// A table whose label column holds tableEditLabels, as the device lists do.
struct LabelTableModel : public juce::TableListBoxModel, public juce::Label::Listener
{
    int getNumRows() override { return (int) texts.size(); }
    void paintRowBackground (juce::Graphics&, int, int, int, bool) override {}
    void paintCell (juce::Graphics&, int, int, int, int, bool) override {}

    // The table passes in the cell's previous component and takes ownership of the returned one,
    // so a component that is not returned has to be deleted here.
    juce::Component* refreshComponentForCell (int row, int columnId, bool, juce::Component* existing) override
    {
        if (columnId != 2)
        {
            delete existing;
            return nullptr;
        }
        auto* label = dynamic_cast<tableEditLabel*> (existing);
        if (label == nullptr)
        {
            delete existing;
            label = new tableEditLabel();
            // Added once at creation; a reused label already has the listener.
            label->addListener (this);
        }
        // Needed on reuse as well, since the table can give a component to another row, and
        // labelTextChanged would then write to the old one.
        label->setRowAndColumn (row, columnId);
        // A notification here would be taken for an edit by the user.
        label->setText (texts[(size_t) row], juce::dontSendNotification);
        return label;
    }

    void cellClicked (int row, int columnId, const juce::MouseEvent&) override { clicked.push_back ({ row, columnId }); }

    void labelTextChanged (juce::Label* label) override
    {
        auto* cell = dynamic_cast<tableEditLabel*> (label);
        texts[(size_t) cell->getRow()] = label->getText();
    }

    std::vector<juce::String> texts { "one", "two", "three" };
    std::vector<std::pair<int, int>> clicked;
};

juce::MouseEvent pressAt (juce::Component& component, juce::Point<float> position, int clicks)
{
    return UiTestSupport::mouseEventAt (component, position, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                        clicks);
}
} // namespace

TEST (tableEditLabel, StartsAsATableCellEditedByDoubleClick)
{
    tableEditLabel label;
    EXPECT_EQ (label.getText(), "");
    EXPECT_EQ (label.getName(), "");
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 13.0f);
    EXPECT_FALSE (label.isEditableOnSingleClick());
    EXPECT_TRUE (label.isEditableOnDoubleClick());
    EXPECT_FALSE (label.doesLossOfFocusDiscardChanges());
    EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colours::white);
    EXPECT_EQ (label.findColour (juce::TextEditor::textColourId), juce::Colours::black);
    EXPECT_EQ (label.findColour (juce::TextEditor::highlightColourId), juce::Colours::white);
    EXPECT_EQ (label.findColour (juce::TextEditor::focusedOutlineColourId), juce::Colour (0xff808080));
    EXPECT_EQ (label.getRow(), -1);

    // Without a parent a press goes nowhere and changes nothing.
    label.mouseDown (pressAt (label, { 2, 2 }, 1));
    EXPECT_FALSE (label.isBeingEdited());
}

TEST (tableEditLabel, APressSelectsTheRowAndADoubleClickEditsTheCell)
{
    if (! TestHelpers::hasDisplay())
        GTEST_SKIP() << "needs a display";

    // Declared before the table, which keeps a pointer to it, so that the model is destroyed last.
    LabelTableModel model;
    juce::TableListBox table ("table", &model);
    table.getHeader().addColumn ("use", 1, 40);
    table.getHeader().addColumn ("label", 2, 150);
    table.setBounds (0, 0, 300, 200);
    table.addToDesktop (0);
    table.setVisible (true);
    table.updateContent();
    TestHelpers::runMessageLoopFor (50);

    // The arguments are column id 2, then row 1, the reverse of the order in the click list.
    auto* cell = dynamic_cast<tableEditLabel*> (table.getCellComponent (2, 1));
    ASSERT_NE (cell, nullptr);
    EXPECT_EQ (cell->getRow(), 1);
    EXPECT_EQ (cell->getColumnId(), 2);
    EXPECT_EQ (cell->getText(), "two");

    // A single press reaches the row, which selects itself and reports the click.
    cell->mouseDown (pressAt (*cell, { 5, 5 }, 1));
    EXPECT_EQ (table.getSelectedRow(), 1);
    ASSERT_EQ (model.clicked.size(), 1u);
    EXPECT_EQ (model.clicked[0], std::make_pair (1, 2));
    EXPECT_FALSE (cell->isBeingEdited());

    // A double click opens the editor; leaving it keeps the typed text.
    static_cast<juce::Component*> (cell)->mouseDoubleClick (pressAt (*cell, { 5, 5 }, 2));
    ASSERT_TRUE (cell->isBeingEdited());
    cell->getCurrentTextEditor()->setText ("renamed", false);
    // false keeps the changes; the label then notifies the model, which stores them at row 1.
    cell->hideEditor (false);
    EXPECT_EQ (model.texts[1], "renamed");

    table.removeFromDesktop();
}
