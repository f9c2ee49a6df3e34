#include "engine/midi/MidiDeviceList.h"
#include "base/PromptService.h"

namespace
{
// The property of a label editor that holds the row it edits; only editors
// this list made carry it.
const juce::Identifier editedRowProperty ("midiDeviceListRow");
} // namespace

MidiDeviceList::~MidiDeviceList() = default;

void MidiDeviceList::setTable (juce::TableListBox* newTable, MidiDeviceTableLook* newLook)
{
    table = newTable;
    look = newLook;
}

MidiDeviceTableLook& MidiDeviceList::getLook() const noexcept
{
    static MidiDeviceTableLook plain;
    return look != nullptr ? *look : plain;
}

MidiDeviceProcessor* MidiDeviceList::findDeviceProcessorById (int id) const
{
    for (auto* device : devices)
        if ((juce::int64) device->getDeviceId() == (juce::int64) id)
            return device;
    return nullptr;
}

void MidiDeviceList::appendDevice (MidiDeviceProcessor* device)
{
    if (device != nullptr)
        devices.add (device);
}

void MidiDeviceList::removeDeviceProcessor (MidiDeviceProcessor* device)
{
    devices.removeAllInstancesOf (device);
}

void MidiDeviceList::removeDeviceAt (int index)
{
    devices.remove (index);
}

juce::PopupMenu MidiDeviceList::createHardwareMenu (int row) const
{
    juce::PopupMenu menu;
    menu.addItem (1, "No Device");

    const auto names = getPortNames();
    for (int port = 0; port < names.size(); ++port)
    {
        bool usedByAnother = false;
        for (int other = 0; other < devices.size(); ++other)
            if (other != row && devices.getUnchecked (other)->getHardwareIndex() == port)
                usedByAnother = true;

        if (! usedByAnother)
            menu.addItem (port + 2, names[port], true,
                          juce::isPositiveAndBelow (row, devices.size())
                              && devices.getUnchecked (row)->getHardwareIndex() == port);
    }
    return menu;
}

void MidiDeviceList::paintRowBackground (juce::Graphics& g, int, int width, int height, bool rowIsSelected)
{
    getLook().paintRowBackground (g, width, height, rowIsSelected);
}

juce::String MidiDeviceList::getCellText (int row, int columnId) const
{
    if (auto* device = devices[row]; device != nullptr && columnId == portColumn)
        return device->getHardwareName();
    return {};
}

void MidiDeviceList::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool rowIsSelected)
{
    getLook().setCellTextStyle (g, rowIsSelected);

    auto* device = devices[row];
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

juce::Component* MidiDeviceList::refreshComponentForCell (int row, int columnId, bool isRowSelected,
                                                          juce::Component* existingComponentToUpdate)
{
    auto* device = devices[row];
    if (columnId != labelColumn || device == nullptr)
    {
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

    label->getProperties().set (editedRowProperty, row);
    label->setText (device->getLabel(), juce::dontSendNotification);
    getLook().showLabelEditorCell (*label, row, columnId, isRowSelected);
    return label;
}

void MidiDeviceList::cellClicked (int row, int columnId, const juce::MouseEvent&)
{
    auto* device = devices[row];
    if (device == nullptr)
        return;

    if (columnId == useColumn)
    {
        device->setEnabled (! device->isEnabled());
        edited();
    }
    else if (columnId == portColumn)
    {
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

void MidiDeviceList::labelTextChanged (juce::Label* label)
{
    const auto* row = label->getProperties().getVarPointer (editedRowProperty);
    if (row == nullptr)
        return;

    if (auto* device = devices[(int) *row])
    {
        device->setLabel (label->getText());
        sendChangeMessage();
    }
}

void MidiDeviceList::edited()
{
    if (auto* t = table.getComponent())
        t->repaint();
    sendChangeMessage();
}
