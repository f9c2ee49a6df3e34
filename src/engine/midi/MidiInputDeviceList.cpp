#include "engine/midi/MidiInputDeviceList.h"
#include "engine/midi/MidiPortSystem.h"
#include "base/PromptService.h"

MidiInputDeviceList::MidiInputDeviceList (MidiOutputDeviceList& o) : outputs (o)
{
}

MidiInputDevice* MidiInputDeviceList::getDevice (int index) const noexcept
{
    return static_cast<MidiInputDevice*> (getDeviceProcessor (index));
}

MidiInputDevice* MidiInputDeviceList::findDeviceById (int id) const
{
    return static_cast<MidiInputDevice*> (findDeviceProcessorById (id));
}

void MidiInputDeviceList::fillDeviceComboBox (juce::ComboBox* box, bool withAllInputs) const
{
    if (box == nullptr)
        return;

    box->clear (juce::dontSendNotification);
    box->addItem ("No Device Selected", -1);

    for (int i = 0; i < size(); ++i)
    {
        auto* device = getDevice (i);
        if (device->isEnabled() && device->getLabel().isNotEmpty() && device->getDeviceId() != 0)
            box->addItem (device->getLabel(), (int) device->getDeviceId());
    }

    if (withAllInputs)
        box->addItem ("All input devices", allInputsId);
}

juce::PopupMenu MidiInputDeviceList::createThruMenu (int) const
{
    juce::PopupMenu menu;
    menu.addItem (-1, "Not Connected");

    for (int i = 0; i < outputs.size(); ++i)
    {
        auto* output = outputs.getDevice (i);
        if (output->isEnabled())
            menu.addItem ((int) output->getDeviceId(), output->getLabel());
    }
    return menu;
}

juce::StringArray MidiInputDeviceList::getPortNames() const
{
    return MidiPortSystem::get().getInputNames();
}

juce::String MidiInputDeviceList::getCellText (int row, int columnId) const
{
    if (columnId == thruColumn)
        if (auto* device = getDevice (row))
            return device->getThruDeviceName();

    return MidiDeviceList::getCellText (row, columnId);
}

void MidiInputDeviceList::otherCellClicked (int row, int columnId)
{
    auto* device = getDevice (row);
    if (columnId != thruColumn || device == nullptr)
        return;

    if (const auto result = PromptService::get().showMenu (createThruMenu (row)); result != 0)
    {
        device->setThruDevice (outputs.findDeviceById (result), false);
        edited();
    }
}
