#pragma once

#include "engine/midi/MidiDeviceList.h"
#include "engine/midi/MidiInputDevice.h"
#include "engine/midi/MidiOutputDeviceList.h"

/** The MIDI input devices in order, and the model of the inputs table, whose
    column 4 chooses each input's MIDI thru output among the enabled outputs
    of the output list. */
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

    /** Fills a device chooser: "No Device Selected" (id -1), every enabled
        input with a label and an id, by label with its device id, and, with
        withAllInputs, "All input devices" (id 10001). */
    void fillDeviceComboBox (juce::ComboBox* box, bool withAllInputs) const;

    /** The item id of "All input devices". */
    static constexpr int allInputsId = 10001;

    /** The menu of a row's thru cell: "Not Connected" (result -1), then every
        enabled output by its label, with its device id as result. */
    juce::PopupMenu createThruMenu (int row) const;

    juce::String getCellText (int row, int columnId) const override;

protected:
    juce::StringArray getPortNames() const override;
    void otherCellClicked (int row, int columnId) override;

private:
    MidiOutputDeviceList& outputs;
};
