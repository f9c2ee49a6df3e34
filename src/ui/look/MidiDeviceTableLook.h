#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

/** What the tables of MIDI devices look like: the row background, the text
    style of a cell, the tick of an enabled device and the editor of the label
    cells.  The tables' models (MidiDeviceTable) ask their look for these;
    the MIDI options page hands its own look to a model together with the
    table (MidiDeviceTable::setTable).

    This base is the plain look a model uses when it is given none: JUCE's
    default colours, a drawn tick and a plain juce::Label.  Message thread
    only; a look keeps nothing between calls. */
class MidiDeviceTableLook
{
public:
    MidiDeviceTableLook() = default;
    virtual ~MidiDeviceTableLook() = default;

    /** Paints the background of a row of width x height pixels. */
    virtual void paintRowBackground (juce::Graphics& g, int width, int height, bool rowIsSelected);

    /** Sets the font and colour in which a cell's text is drawn. */
    virtual void setCellTextStyle (juce::Graphics& g, bool rowIsSelected);

    /** Paints the tick of an enabled device in a cell of width x height pixels. */
    virtual void paintTick (juce::Graphics& g, int width, int height);

    /** A new editor for a label cell (the list listens to it and sets its text). */
    virtual std::unique_ptr<juce::Label> createLabelEditor();

    /** Called each time an editor made by createLabelEditor is given a cell to
        show, new or reused: lets the look mark its row and colour its text. */
    virtual void showLabelEditorCell (juce::Label& editor, int row, int columnId, bool rowIsSelected);

private:
    JUCE_DECLARE_NON_COPYABLE (MidiDeviceTableLook)
};
