#pragma once

#include "engine/midi/MidiDeviceProcessor.h"
#include "engine/midi/MidiDeviceTableLook.h"
#include <juce_gui_basics/juce_gui_basics.h>

/** The devices of one direction (MIDI inputs or MIDI outputs) in their order,
    and the model of the table in which the MIDI options page shows and edits
    them.  The list holds the devices without owning them: they belong to the
    audio graph.  Every edit made in the table sends a change message, which
    the MIDI handler passes on (so the project learns of it).

    Columns by id: 1 use (enabled), 2 label, 3 hardware port; the input list
    adds 4, MIDI thru.  Menus go through the PromptService.  What the table
    looks like (row background, text style, tick, label editor) comes from the
    look handed over with the table; without one the list draws plainly. */
class MidiDeviceList : public juce::TableListBoxModel,
                       public juce::Label::Listener,
                       public juce::ChangeBroadcaster
{
public:
    enum ColumnIds
    {
        useColumn = 1,
        labelColumn = 2,
        portColumn = 3,
        thruColumn = 4
    };

    ~MidiDeviceList() override;

    /** The table that shows this list (null for none), and the look in which
        it is drawn (null for the plain one).  The look is not owned and must
        outlive its use here (give null, or another table, before it goes). */
    void setTable (juce::TableListBox* table, MidiDeviceTableLook* look = nullptr);

    int size() const noexcept { return devices.size(); }

    /** The device in that row; null outside the list. */
    MidiDeviceProcessor* getDeviceProcessor (int row) const noexcept { return devices[row]; }

    /** The first device with that id; null when none. */
    MidiDeviceProcessor* findDeviceProcessorById (int id) const;

    /** The menu of a row's hardware port cell: "No Device" (result 1), then
        every system port of this direction that no other device of the list
        uses, by its system name, with the port's index + 2 as result. */
    juce::PopupMenu createHardwareMenu (int row) const;

    /** The text painted in a cell: column 3 the device's port name or
        "No Device", the input list's column 4 its thru output's name. */
    virtual juce::String getCellText (int row, int columnId) const;

    // juce::TableListBoxModel
    int getNumRows() override { return devices.size(); }
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForCell (int row, int columnId, bool isRowSelected,
                                              juce::Component* existingComponentToUpdate) override;
    void cellClicked (int row, int columnId, const juce::MouseEvent&) override;

    // juce::Label::Listener: the label cell was edited
    void labelTextChanged (juce::Label* label) override;

protected:
    MidiDeviceList() = default;

    void appendDevice (MidiDeviceProcessor* device);
    void removeDeviceProcessor (MidiDeviceProcessor* device);
    void removeDeviceAt (int index);

    /** The names of this direction's system ports, in the system's order. */
    virtual juce::StringArray getPortNames() const = 0;

    /** A click on a column other than the three common ones. */
    virtual void otherCellClicked (int row, int columnId) {}

    /** After an edit: repaints the table and sends a change message. */
    void edited();

    juce::Array<MidiDeviceProcessor*> devices;

private:
    MidiDeviceTableLook& getLook() const noexcept;

    juce::Component::SafePointer<juce::TableListBox> table;
    MidiDeviceTableLook* look = nullptr;

    JUCE_DECLARE_NON_COPYABLE (MidiDeviceList)
};
