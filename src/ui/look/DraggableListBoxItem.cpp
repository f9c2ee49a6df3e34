/*
 * Turns mouse events on a row into selection, model calls and drags, and paints the row from its
 * public flags; without a list box, presses do nothing.
 */
#include "ui/look/DraggableListBoxItem.h"
#include "look/ColourPalette.h"
#include "ui/look/RowPainters.h"

void DraggableListBoxItem::mouseDown (const juce::MouseEvent& event)
{
    if (listBox == nullptr)
        return;

    // False marks a press: a row already in a multiple selection keeps the others selected, so
    // they can be dragged together.
    listBox->selectRowsBasedOnModifierKeys (rowNumber, event.mods, false);
    if (auto* model = getModel())
        model->listBoxItemClicked (rowNumber, event);
}

void DraggableListBoxItem::mouseUp (const juce::MouseEvent& event)
{
    if (listBox != nullptr)
        listBox->selectRowsBasedOnModifierKeys (rowNumber, event.mods, true);
}

void DraggableListBoxItem::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (auto* model = getModel())
        model->listBoxItemDoubleClicked (rowNumber, event);
}

void DraggableListBoxItem::mouseDrag (const juce::MouseEvent&)
{
    // Drag events keep coming during one drag; only the first may start it.
    if (! isDragAndDropActive())
        startDragging (getDragDescription(), this, juce::ScaledImage(), true);
}

void DraggableListBoxItem::paint (juce::Graphics& g)
{
    // The warning wins: a row both flagged and current is pink.
    const auto background = isFlagged  ? colourWarningPink
                            : isCurrent ? colourSelectedBlue
                                        : juce::Colours::transparentBlack;
    paintListRow (getRowText(), g, getWidth(), getHeight(), isSelected, background, juce::Colours::transparentBlack,
                  3);
}
