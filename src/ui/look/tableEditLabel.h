#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editable text cell of a table list box: a double click edits it, while
    a single press goes to the row (its parent), which selects the row as if
    the label were not there.  It remembers the row and column it shows, so
    that the table's model knows which item an edit belongs to. */
class tableEditLabel : public juce::Label
{
public:
    tableEditLabel();

    void setRowAndColumn (int newRow, int newColumnId) noexcept;
    int getRow() const noexcept { return row; }
    int getColumnId() const noexcept { return columnId; }

    /** Hands the press to the parent (nothing happens without one). */
    void mouseDown (const juce::MouseEvent& event) override;

private:
    int row = -1, columnId = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (tableEditLabel)
};
