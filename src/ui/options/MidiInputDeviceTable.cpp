/*
 * Adds the thru column to the shared device table and fills combo boxes with the usable inputs.
 * Cell texts of other columns come from MidiDeviceTable, and a chosen thru output ends in edited
 * like the other click edits.
 */
#include "ui/options/MidiInputDeviceTable.h"
#include "base/PromptService.h"
#include "engine/midi/MidiInputDeviceList.h"

MidiInputDeviceTable::MidiInputDeviceTable (MidiInputDeviceList& i) : MidiDeviceTable (i), inputs (i)
{
}

void MidiInputDeviceTable::fillDeviceComboBox (juce::ComboBox& box, const MidiInputDeviceList& inputs,
                                               bool withAllInputs)
{
    box.clear (juce::dontSendNotification);
    box.addItem ("No Device Selected", -1);

    for (int i = 0; i < inputs.size(); ++i)
    {
        auto* device = inputs.getDevice (i);
        // A ComboBox reserves id 0 for nothing selected, so a device with id 0 cannot be an item.
        if (device->isEnabled() && device->getLabel().isNotEmpty() && device->getDeviceId() != 0)
            box.addItem (device->getLabel(), (int) device->getDeviceId());
    }

    if (withAllInputs)
        box.addItem ("All input devices", allInputsId);
}

juce::PopupMenu MidiInputDeviceTable::createThruMenu (int) const
{
    auto& outputs = inputs.getOutputList();

    juce::PopupMenu menu;
    // The id is -1 rather than 0, since otherCellClicked takes 0 as no choice made.
    menu.addItem (-1, "Not Connected");

    for (int i = 0; i < outputs.size(); ++i)
    {
        auto* output = outputs.getDevice (i);
        if (output->isEnabled())
            menu.addItem ((int) output->getDeviceId(), output->getLabel());
    }
    return menu;
}

juce::String MidiInputDeviceTable::getCellText (int row, int columnId) const
{
    if (columnId == thruColumn)
        if (auto* device = inputs.getDevice (row))
            return device->getThruDeviceName();

    return MidiDeviceTable::getCellText (row, columnId);
}

void MidiInputDeviceTable::otherCellClicked (int row, int columnId)
{
    auto* device = inputs.getDevice (row);
    if (columnId != thruColumn || device == nullptr)
        return;

    if (const auto result = PromptService::get().showMenu (createThruMenu (row)); result != 0)
    {
        // The result is the output's device id, not its row, so the lookup goes by id; -1 from
        // "Not Connected" takes the same path.
        device->setThruDevice (inputs.getOutputList().findDeviceById (result), false);
        edited();
    }
}
