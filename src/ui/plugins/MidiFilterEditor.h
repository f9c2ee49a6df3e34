#pragma once

#include "engine/processors/VrProcessorBaseMidiProperties.h"
#include <juce_gui_basics/juce_gui_basics.h>

/** Edits the entries of one MIDI message filter: a list of the entries
    on the right, and on the left the type, mode and numbers of the selected
    entry, "Add New", "Remove" and "Ok".  It works on the live entries, so
    every change applies at once; each change also sends the change message
    of the filter's owner, so that the project knows it changed.

    Entries are added and removed only through MidiMessageFilter, which
    hands the audio thread a new list and frees a removed entry only once no
    block can read it; the numbers of an entry are edited in place (each
    written whole).

    The filter's MIDI properties are held weakly and the selected entry is
    looked for in the filter again before each use, by its index while no
    entry was removed or replaced since it was selected (a new entry may
    take a freed one's address): a cue or the user may
    delete the processor or cue they belong to, or replace the entries,
    while the editor is open (a modal dialog).  It then shows nothing and
    edits nothing.  Message thread only. */
class MidiFilterEditor : public juce::Component,
                         public juce::ListBoxModel,
                         public juce::Button::Listener,
                         public juce::ComboBox::Listener,
                         public juce::Slider::Listener
{
public:
    MidiFilterEditor();
    ~MidiFilterEditor() override;

    /** Edits that filter (null for none); nothing selected. */
    void setFilter (MidiMessageFilter* newFilter);

    /** Shows the selected entry in the controls (or disables them). */
    void updateControls();
    /** The type toggles, mode, sliders and "Remove". */
    void setEntryControlsEnabled (bool shouldBeEnabled);

    /** The text of a row: "Note On Number 60", "Controller Message between
        1 and 7", "All Pitch Wheel messages"... */
    juce::String getRowText (int row) const;

    /** The edited filter; null without one or once its owner is gone. */
    MidiMessageFilter* getFilter() const noexcept;

    /** The selected entry while the filter still holds it, else null. */
    MidiFilterEntry* getSelectedEntry() const noexcept;

    void paint (juce::Graphics& g) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void selectedRowsChanged (int lastRowSelected) override;

    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* comboBox) override;
    void sliderValueChanged (juce::Slider* slider) override;

    juce::ListBox listBox { "listBox", this };
    juce::ToggleButton toggleNoteOn { "toggleNoteOn" }, toggleNoteOff { "toggleNoteOff" },
        toggleNoteOnOff { "toggleNoteOnOff" }, toggleController { "toggleController" },
        toggleProgram { "toggleProgram" }, togglePitch { "togglePitch" }, toggleAfterTouch { "toggleAfterTouch" },
        toggleActiveSense { "toggleActiveSense" };
    juce::Label labelMsgType { "labelMsgType" }, labelMode { "labelMode" }, labelRange { "labelRange" },
        labelTo { "labelTo" }, labelMessageNr { "labelMessageNr" };
    juce::TextButton addButton { "AddButton" }, removeButton { "RemoveButton" }, okButton { "okButton" };
    juce::ComboBox modeCombo { "modeCombo" };
    juce::Slider sliderMessageNr { "sliderMessageNr" }, sliderFrom { "sliderFrom" }, sliderTo { "sliderTo" };

private:
    /** The toggle of a message type, null outside 0..7. */
    juce::ToggleButton* toggleForType (int type) noexcept;
    /** Tells the filter's owner that its rules changed. */
    void sendChangeMessage();
    void updateList();

    juce::WeakReference<VrProcessorBase::MidiProperties> properties; // the filter's owner
    /** The selected entry: its index, valid while the filter's removal
        count is the one it was selected at (-1: none). */
    int selectedIndex = -1;
    juce::uint32 selectedAtRemovals = 0;
    void selectEntry (int index);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiFilterEditor)
};
