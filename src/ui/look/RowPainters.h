#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*  The shared painters of list rows and table rows, so that every list of the
    program looks the same.  Message thread only; they keep nothing between
    calls. */

/** Paints one list-box row: background, selection and one line of text.
    Transparent black (0x00000000) as background or text colour means "none
    given": no background is filled, and unselected text is white.  A selected
    row is filled with colourRowSelected (at half alpha over a given
    background) and its text drawn in black.  The text starts at xIndent and is
    squeezed to 80 % of its width before it is shortened with an ellipsis. */
void paintListRow (const juce::String& text, juce::Graphics& g, int width, int height, bool isSelected,
                   const juce::Colour& backgroundColour, const juce::Colour& textColour, int xIndent);

/** The row background of a table list box: colourRowSelected or colourRowDark,
    with a black line along the bottom edge; leaves colourWhite current. */
void paintTableRowBackground (juce::Graphics& g, int width, int height, bool isSelected);

/** The text style of a table cell: font height 13, black on a selected row,
    colourWhite otherwise. */
void setTableCellTextStyle (juce::Graphics& g, bool isSelected);
