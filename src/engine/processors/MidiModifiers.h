#pragma once

#include "engine/processors/VrProcessorBase.h"

/** Transpose and channel change of a processor's MIDI rules.

    The message thread writes the fields, the audio thread reads each of
    them whole at its next block.  transpose is any number of semitones
    (the note wraps modulo 128); channelChange is 0 (keep the channel) or
    1..16 (set it), other values are taken as the nearest of these. */
class MidiModifiers
{
public:
    explicit MidiModifiers (VrProcessorBase::MidiProperties& owner) noexcept : owner (owner) {}

    VrProcessorBase::MidiProperties& owner;
    std::atomic<bool> modifiersEnabled { false };
    std::atomic<int> transpose { 0 };
    std::atomic<int> channelChange { 0 };

private:
    JUCE_DECLARE_NON_COPYABLE (MidiModifiers)
};
