#pragma once

#include "engine/midi/MidiDeviceProcessor.h"
#include <juce_events/juce_events.h>

/** The devices of one direction (MIDI inputs or MIDI outputs) in their
    order.  The list holds the devices without owning them: they belong to
    the audio graph.  Whoever edits a device of the list (the MIDI options
    page's table) sends the list's change message, which the MIDI handler
    passes on (so the project learns of it).  Message thread only. */
class MidiDeviceList : public juce::ChangeBroadcaster
{
public:
    ~MidiDeviceList() override;

    int size() const noexcept { return devices.size(); }

    /** The device in that row; null outside the list. */
    MidiDeviceProcessor* getDeviceProcessor (int row) const noexcept { return devices[row]; }

    /** The first device with that id; null when none. */
    MidiDeviceProcessor* findDeviceProcessorById (int id) const;

    /** The names of this direction's system ports, in the system's order. */
    virtual juce::StringArray getPortNames() const = 0;

protected:
    MidiDeviceList() = default;

    void appendDevice (MidiDeviceProcessor* device);
    void removeDeviceProcessor (MidiDeviceProcessor* device);
    void removeDeviceAt (int index);

    juce::Array<MidiDeviceProcessor*> devices;

private:
    JUCE_DECLARE_NON_COPYABLE (MidiDeviceList)
};
