/*
 * Keeps device pointers in order and finds them by a linear scan; removal never deletes the
 * device.
 */
#include "engine/midi/MidiDeviceList.h"

MidiDeviceList::~MidiDeviceList() = default;

MidiDeviceProcessor* MidiDeviceList::findDeviceProcessorById (int id) const
{
    // Both ids widen to 64 bits, so looking for -1 cannot match the unsigned id 4294967295.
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
