#pragma once

#include "ui/look/MidiDeviceTableLook.h"
#include <juce_gui_basics/juce_gui_basics.h>

class MidiDeviceList;

/** The model of a table in which the MIDI options page shows and edits one
    device list (MIDI inputs or MIDI outputs).  Every edit made in the table
    sends the list's change message, which the MIDI handler passes on (so
    the project learns of it).

    Columns by id: 1 use (enabled), 2 label, 3 hardware port; the input
    table adds 4, MIDI thru (MidiInputDeviceTable).  Menus go through the
    PromptService.  What the table looks like (row background, text style,
    tick, label editor) comes from the look handed over with the table;
    without one the model draws plainly.  Message thread only. */
class MidiDeviceTable : public juce::TableListBoxModel,
                        public juce::Label::Listener
{
public:
    enum ColumnIds
    {
        useColumn = 1,
        labelColumn = 2,
        portColumn = 3,
        thruColumn = 4
    };

    /** The list must outlive the model. */
    explicit MidiDeviceTable (MidiDeviceList& list);
    ~MidiDeviceTable() override;

    /** The table that shows this model (null for none), and the look in
        which it is drawn (null for the plain one).  The look is not owned
        and must outlive its use here. */
    void setTable (juce::TableListBox* table, MidiDeviceTableLook* look = nullptr);

    /** The menu of a row's hardware port cell: "No Device" (result 1), then
        every system port of this direction that no other device of the list
        uses, by its system name, with the port's index + 2 as result. */
    juce::PopupMenu createHardwareMenu (int row) const;

    /** The text painted in a cell: column 3 the device's port name or
        "No Device", the input table's column 4 its thru output's name. */
    virtual juce::String getCellText (int row, int columnId) const;

    // juce::TableListBoxModel
    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForCell (int row, int columnId, bool isRowSelected,
                                              juce::Component* existingComponentToUpdate) override;
    void cellClicked (int row, int columnId, const juce::MouseEvent&) override;

    // juce::Label::Listener: the label cell was edited
    void labelTextChanged (juce::Label* label) override;

protected:
    /** A click on a column other than the three common ones. */
    virtual void otherCellClicked (int row, int columnId) {}

    /** After an edit: repaints the table and sends the list's change message. */
    void edited();

    MidiDeviceList& list;

private:
    MidiDeviceTableLook& getLook() const noexcept;

    juce::Component::SafePointer<juce::TableListBox> table;
    MidiDeviceTableLook* look = nullptr;

    JUCE_DECLARE_NON_COPYABLE (MidiDeviceTable)
};
