/*
 * Narrows the general device list to inputs: lookups run in the base class and come back cast to
 * the input type, with a null result staying null.
 */
#include "engine/midi/MidiInputDeviceList.h"
#include "engine/midi/MidiPortSystem.h"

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

juce::StringArray MidiInputDeviceList::getPortNames() const
{
    return MidiPortSystem::get().getInputNames();
}
