/*
 * Narrows the base class's lookups to MidiOutputDevice; the static casts rely on the list holding
 * output devices, the one type that add accepts.
 */
#include "engine/midi/MidiOutputDeviceList.h"
#include "engine/midi/MidiPortSystem.h"

MidiOutputDevice* MidiOutputDeviceList::getDevice (int index) const noexcept
{
    return static_cast<MidiOutputDevice*> (getDeviceProcessor (index));
}

MidiOutputDevice* MidiOutputDeviceList::findDeviceById (int id) const
{
    return static_cast<MidiOutputDevice*> (findDeviceProcessorById (id));
}

juce::StringArray MidiOutputDeviceList::getPortNames() const
{
    return MidiPortSystem::get().getOutputNames();
}
