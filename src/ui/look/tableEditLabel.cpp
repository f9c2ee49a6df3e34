/*
 * Keeps the cell's row and column beside its text and passes presses up in the parent's
 * coordinates, so that they land on the right spot there.
 */
#include "ui/look/tableEditLabel.h"

tableEditLabel::tableEditLabel()
{
    setFont (juce::Font (13.0f));
    // Editing starts on double click only; the last false keeps the typed text when the focus
    // leaves.
    setEditable (false, true, false);
    setColour (juce::Label::textColourId, juce::Colours::white);
    setColour (juce::TextEditor::textColourId, juce::Colours::black);
    setColour (juce::TextEditor::highlightColourId, juce::Colours::white);
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff808080));
}

void tableEditLabel::setRowAndColumn (int newRow, int newColumnId) noexcept
{
    row = newRow;
    columnId = newColumnId;
}

void tableEditLabel::mouseDown (const juce::MouseEvent& event)
{
    if (auto* parent = getParentComponent())
        parent->mouseDown (event.getEventRelativeTo (parent));
}
