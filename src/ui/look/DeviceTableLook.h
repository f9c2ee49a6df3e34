#pragma once

#include "ui/look/MidiDeviceTableLook.h"

/** The look of the device tables of the options pages: dark rows with a
    bottom line (RowPainters), the green tick picture of an enabled device,
    and tableEditLabels as label editors, which know their row and whose text
    is black on a selected row and white otherwise.  The MIDI options page
    hands it to the device lists with their tables. */
class DeviceTableLook : public MidiDeviceTableLook
{
public:
    DeviceTableLook() = default;

    void paintRowBackground (juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void setCellTextStyle (juce::Graphics& g, bool rowIsSelected) override;
    void paintTick (juce::Graphics& g, int width, int height) override;
    std::unique_ptr<juce::Label> createLabelEditor() override;
    void showLabelEditorCell (juce::Label& editor, int row, int columnId, bool rowIsSelected) override;
};
