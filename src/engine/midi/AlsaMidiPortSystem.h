#pragma once

#include "engine/midi/MidiPortSystem.h"

/** The system's MIDI ports through JUCE's ALSA sequencer support.  Without a
    sequencer both lists are empty and nothing opens.

    JUCE delivers every input on one "JUCE MIDI Input" thread under one lock;
    deleting an input port takes that lock, so no callback runs into a port
    being deleted. */
class AlsaMidiPortSystem : public MidiPortSystem
{
public:
    juce::StringArray getInputNames() override;
    juce::StringArray getOutputNames() override;
    std::unique_ptr<MidiInputPort> openInput (int index, juce::MidiInputCallback& callback) override;
    std::unique_ptr<MidiOutputPort> openOutput (int index) override;
};
