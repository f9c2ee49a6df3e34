#pragma once

#include "engine/midi/MidiDeviceList.h"
#include "engine/midi/MidiOutputDevice.h"

/** The MIDI output devices in order. */
class MidiOutputDeviceList : public MidiDeviceList
{
public:
    MidiOutputDeviceList() = default;

    void add (MidiOutputDevice* device) { appendDevice (device); }
    /** Removes every occurrence of the device. */
    void remove (MidiOutputDevice* device) { removeDeviceProcessor (device); }
    void removeAt (int index) { removeDeviceAt (index); }

    /** The device at that index; null outside the list. */
    MidiOutputDevice* getDevice (int index) const noexcept;

    /** The first output with that id; null when none. */
    MidiOutputDevice* findDeviceById (int id) const;

    juce::StringArray getPortNames() const override;
};
