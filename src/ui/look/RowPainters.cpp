/*
 * Paints rows in layers, ground first and text last. Each painter sets the colours it uses, and
 * setTableCellTextStyle only prepares the context for the caller's own drawing.
 */
#include "ui/look/RowPainters.h"
#include "look/ColourPalette.h"

using namespace juce;

namespace
{
// Only 0x00000000 means none: 0x00ffffff is just as transparent but counts as given.
bool isGiven (const Colour& colour) { return colour.getARGB() != 0; }
} // namespace

void paintListRow (const String& text, Graphics& g, int width, int height, bool isSelected,
                   const Colour& backgroundColour, const Colour& textColour, int xIndent)
{
    const bool hasBackground = isGiven (backgroundColour);
    if (hasBackground)
        g.fillAll (backgroundColour);

    Colour ink;
    if (isSelected)
    {
        // Half alpha lets the row's own background, filled just before, show through the
        // selection.
        g.fillAll (hasBackground ? colourRowSelected.withAlpha (0.5f) : colourRowSelected);
        ink = Colours::black;
    }
    else
    {
        ink = isGiven (textColour) ? textColour : Colours::white;
    }

    g.setColour (ink);
    g.setFont (Font (15.0f));
    // The text keeps 3 pixels free on the right: width 200 and indent 5 leave 192.
    g.drawFittedText (text, xIndent, 0, width - 3 - xIndent, height, Justification::centredLeft, 1, 0.8f);
}

void paintTableRowBackground (Graphics& g, int width, int height, bool isSelected)
{
    g.fillAll (isSelected ? colourRowSelected : colourRowDark);
    g.setColour (Colours::black);
    // The line is centred on y = height, so only its upper half falls within the row.
    g.drawLine (0.0f, (float) height, (float) width, (float) height, 1.0f);
    g.setColour (colourWhite);
}

void setTableCellTextStyle (Graphics& g, bool isSelected)
{
    g.setFont (Font (13.0f));
    g.setColour (isSelected ? Colours::black : colourWhite);
}
