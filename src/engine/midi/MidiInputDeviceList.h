#pragma once

#include "engine/midi/MidiDeviceList.h"
#include "engine/midi/MidiInputDevice.h"
#include "engine/midi/MidiOutputDeviceList.h"

/** The MIDI input devices in order; each input's MIDI thru output is one of
    the output list's devices. */
class MidiInputDeviceList : public MidiDeviceList
{
public:
    explicit MidiInputDeviceList (MidiOutputDeviceList& outputs);

    void add (MidiInputDevice* device) { appendDevice (device); }
    /** Removes every occurrence of the device. */
    void remove (MidiInputDevice* device) { removeDeviceProcessor (device); }
    void removeAt (int index) { removeDeviceAt (index); }

    /** The device at that index; null outside the list. */
    MidiInputDevice* getDevice (int index) const noexcept;

    /** The first input with that id; null when none. */
    MidiInputDevice* findDeviceById (int id) const;

    /** The outputs that the inputs' thru links point at. */
    MidiOutputDeviceList& getOutputList() const noexcept { return outputs; }

    juce::StringArray getPortNames() const override;

private:
    MidiOutputDeviceList& outputs;
};
