/*
 * Turns a MidiDeviceList into table rows and writes the user's edits back to the devices. Painted
 * cells read the device afresh, the label column holds real editors that the table recycles
 * between rows, and clicks toggle the device or open the port menu. Click edits end in edited,
 * while a label edit sends the change message itself. Rows are list indexes, so the device is
 * looked up again on each call.
 */
#include "ui/options/MidiDeviceTable.h"
#include "base/PromptService.h"
#include "engine/midi/MidiDeviceList.h"

namespace
{
// The property of a label editor that holds the row it edits; only editors
// this model made carry it.
const juce::Identifier editedRowProperty ("midiDeviceListRow");
} // namespace

MidiDeviceTable::MidiDeviceTable (MidiDeviceList& l) : list (l)
{
}

MidiDeviceTable::~MidiDeviceTable() = default;

void MidiDeviceTable::setTable (juce::TableListBox* newTable, MidiDeviceTableLook* newLook)
{
    table = newTable;
    look = newLook;
}

MidiDeviceTableLook& MidiDeviceTable::getLook() const noexcept
{
    // One plain look serves all models that were given none, so callers need no null check.
    static MidiDeviceTableLook plain;
    return look != nullptr ? *look : plain;
}

juce::PopupMenu MidiDeviceTable::createHardwareMenu (int row) const
{
    juce::PopupMenu menu;
    menu.addItem (1, "No Device");

    const auto names = list.getPortNames();
    for (int port = 0; port < names.size(); ++port)
    {
        // A port held by another device is left out, while the row's own port stays and is ticked.
        // With three ports, the second of them taken by another row, the results on offer are 1
        // (No Device), 2 and 4.
        bool usedByAnother = false;
        for (int other = 0; other < list.size(); ++other)
            if (other != row && list.getDeviceProcessor (other)->getHardwareIndex() == port)
                usedByAnother = true;

        if (! usedByAnother)
            menu.addItem (port + 2, names[port], true,
                          juce::isPositiveAndBelow (row, list.size())
                              && list.getDeviceProcessor (row)->getHardwareIndex() == port);
    }
    return menu;
}

int MidiDeviceTable::getNumRows()
{
    return list.size();
}

void MidiDeviceTable::paintRowBackground (juce::Graphics& g, int, int width, int height, bool rowIsSelected)
{
    getLook().paintRowBackground (g, width, height, rowIsSelected);
}

juce::String MidiDeviceTable::getCellText (int row, int columnId) const
{
    if (auto* device = list.getDeviceProcessor (row); device != nullptr && columnId == portColumn)
        return device->getHardwareName();
    return {};
}

void MidiDeviceTable::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool rowIsSelected)
{
    getLook().setCellTextStyle (g, rowIsSelected);

    auto* device = list.getDeviceProcessor (row);
    if (device == nullptr)
        return;

    if (columnId == useColumn)
    {
        if (device->isEnabled())
            getLook().paintTick (g, width, height);
        return;
    }

    g.drawText (getCellText (row, columnId), 2, 0, width - 4, height, juce::Justification::centredLeft, true);
}

juce::Component* MidiDeviceTable::refreshComponentForCell (int row, int columnId, bool isRowSelected,
                                                          juce::Component* existingComponentToUpdate)
{
    auto* device = list.getDeviceProcessor (row);
    if (columnId != labelColumn || device == nullptr)
    {
        // The table hands over the old component here: it must be either returned or deleted.
        delete existingComponentToUpdate;
        return nullptr;
    }

    auto* label = dynamic_cast<juce::Label*> (existingComponentToUpdate);
    if (label == nullptr || ! label->getProperties().contains (editedRowProperty))
    {
        delete existingComponentToUpdate;
        label = getLook().createLabelEditor().release();
        label->addListener (this);
    }

    // A reused editor may have served another row, so its row is written again. The silent setText
    // keeps a refresh from counting as an edit in labelTextChanged.
    label->getProperties().set (editedRowProperty, row);
    label->setText (device->getLabel(), juce::dontSendNotification);
    getLook().showLabelEditorCell (*label, row, columnId, isRowSelected);
    return label;
}

void MidiDeviceTable::cellClicked (int row, int columnId, const juce::MouseEvent&)
{
    auto* device = list.getDeviceProcessor (row);
    if (device == nullptr)
        return;

    if (columnId == useColumn)
    {
        device->setEnabled (! device->isEnabled());
        edited();
    }
    else if (columnId == portColumn)
    {
        // A result of 0 means that nothing was chosen. Otherwise result - 2 is the port: 1 (No
        // Device) becomes -1 and 2 becomes port 0.
        if (const auto result = PromptService::get().showMenu (createHardwareMenu (row)); result != 0)
        {
            device->setHardwareIndex (result - 2);
            edited();
        }
    }
    else if (columnId != labelColumn)
    {
        otherCellClicked (row, columnId);
    }
}

void MidiDeviceTable::labelTextChanged (juce::Label* label)
{
    const auto* row = label->getProperties().getVarPointer (editedRowProperty);
    if (row == nullptr)
        return;

    // If the list has no device for the row any more, the text is dropped and no change is
    // announced.
    if (auto* device = list.getDeviceProcessor ((int) *row))
    {
        device->setLabel (label->getText());
        list.sendChangeMessage();
    }
}

void MidiDeviceTable::edited()
{
    // The pointer turns null once the table is deleted; the change message goes out all the same.
    if (auto* t = table.getComponent())
        t->repaint();
    list.sendChangeMessage();
}
