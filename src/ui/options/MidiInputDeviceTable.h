#pragma once

#include "ui/options/MidiDeviceTable.h"

class MidiInputDeviceList;

/** The model of the MIDI inputs table, whose column 4 chooses each input's
    MIDI thru output among the enabled outputs of the input list's output
    list. */
class MidiInputDeviceTable : public MidiDeviceTable
{
public:
    /** The list must outlive the model. */
    explicit MidiInputDeviceTable (MidiInputDeviceList& inputs);

    /** The menu of a row's thru cell: "Not Connected" (result -1), then every
        enabled output by its label, with its device id as result. */
    juce::PopupMenu createThruMenu (int row) const;

    juce::String getCellText (int row, int columnId) const override;

    /** Fills a device chooser: "No Device Selected" (id -1), every enabled
        input with a label and an id, by label with its device id, and, with
        withAllInputs, "All input devices" (id 10001). */
    static void fillDeviceComboBox (juce::ComboBox& box, const MidiInputDeviceList& inputs, bool withAllInputs);

    /** The item id of "All input devices". */
    static constexpr int allInputsId = 10001;

protected:
    void otherCellClicked (int row, int columnId) override;

private:
    MidiInputDeviceList& inputs;
};
