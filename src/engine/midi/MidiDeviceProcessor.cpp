/*
 * Stores the label that getName and getProgramName report for the device.
 */
#include "engine/midi/MidiDeviceProcessor.h"

MidiDeviceProcessor::MidiDeviceProcessor() = default;
MidiDeviceProcessor::~MidiDeviceProcessor() = default;

void MidiDeviceProcessor::setLabel (const juce::String& newLabel)
{
    label = newLabel;
}
