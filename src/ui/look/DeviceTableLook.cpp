/*
 * Passes row and text painting on to the shared table painters, centres the tick, and makes the
 * label cells that are later given their row and colour.
 */
#include "ui/look/DeviceTableLook.h"
#include "look/EmbeddedImages.h"
#include "ui/look/RowPainters.h"
#include "ui/look/tableEditLabel.h"

void DeviceTableLook::paintRowBackground (juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    paintTableRowBackground (g, width, height, rowIsSelected);
}

void DeviceTableLook::setCellTextStyle (juce::Graphics& g, bool rowIsSelected)
{
    setTableCellTextStyle (g, rowIsSelected);
}

void DeviceTableLook::paintTick (juce::Graphics& g, int width, int height)
{
    const auto tick = EmbeddedImages::TickImage.getImage();
    // A tick 16 px wide in a 40 px cell starts at x = (40 - 16) / 2 = 12.
    g.drawImageAt (tick, (width - tick.getWidth()) / 2, (height - tick.getHeight()) / 2);
}

std::unique_ptr<juce::Label> DeviceTableLook::createLabelEditor()
{
    return std::make_unique<tableEditLabel>();
}

void DeviceTableLook::showLabelEditorCell (juce::Label& editor, int row, int columnId, bool rowIsSelected)
{
    // A label of another type gets no row, only the colour below.
    if (auto* cell = dynamic_cast<tableEditLabel*> (&editor))
        cell->setRowAndColumn (row, columnId);
    editor.setColour (juce::Label::textColourId, rowIsSelected ? juce::Colours::black : juce::Colours::white);
}
