/*
 * Holds the two limits of a key zone so that the lower never ends above the upper: the limit set
 * last wins and pushes the other along, whether a caller or a learned note sets it.
 */
#include "engine/processors/VrProcessorBaseMidiKeyZone.h"
#include "engine/processors/VrProcessorBaseMidiProperties.h"

VrProcessorBase::MidiKeyZone::~MidiKeyZone() = default;

void VrProcessorBase::MidiKeyZone::setLowerNote (int note) noexcept
{
    note = juce::jlimit (0, 127, note);
    lowerNote.store (note);

    // With a zone of 40..50, a lower note of 60 moves the upper to 60, leaving one note.
    if (upperNote.load() < note)
        upperNote.store (note);
}

void VrProcessorBase::MidiKeyZone::setUpperNote (int note) noexcept
{
    note = juce::jlimit (0, 127, note);
    upperNote.store (note);

    if (lowerNote.load() > note)
        lowerNote.store (note);
}

void VrProcessorBase::MidiKeyZone::midiLearned (const juce::MidiMessage& message, int type)
{
    if (! acceptsMidiMessage (message))
        return;

    if (type == learnLowerNote)
        setLowerNote (message.getNoteNumber());
    else if (type == learnUpperNote)
        setUpperNote (message.getNoteNumber());

    owner.sendChangeMessage();
}

bool VrProcessorBase::MidiKeyZone::acceptsMidiMessage (const juce::MidiMessage& message)
{
    const auto* data = message.getRawData();
    return message.getRawDataSize() >= 1 && (data[0] & 0xe0) == 0x80;
}
