#pragma once

#include "engine/midi/MidiLearnerObject.h"
#include "engine/processors/VrProcessorBase.h"

/** The note range that passes a processor's MIDI rules.  Its limits can
    be learned from incoming notes: learn type 1 sets the lower note, 2 the
    upper note.

    The message thread writes the fields, the audio thread reads each of
    them whole at its next block; notes outside 0..127 are taken as the
    nearest of these. */
class VrProcessorBase::MidiKeyZone : public MidiLearnerObject
{
public:
    enum LearnType
    {
        learnLowerNote = 1,
        learnUpperNote = 2
    };

    explicit MidiKeyZone (MidiProperties& owner) noexcept : owner (owner) {}
    ~MidiKeyZone() override;

    /** Sets the lower note (clamped to 0..127), raising the upper note to
        it when the upper note is lower. */
    void setLowerNote (int note) noexcept;

    /** Sets the upper note (clamped to 0..127), lowering the lower note to
        it when the lower note is higher. */
    void setUpperNote (int note) noexcept;

    /** For a note on or note off: type 1 sets the lower note, type 2 the
        upper note, as the setters do; then the owner sends its change
        message. */
    void midiLearned (const juce::MidiMessage& message, int learnType) override;

    /** Only note on and note off messages (status 0x80..0x9F). */
    bool acceptsMidiMessage (const juce::MidiMessage& message) override;

    MidiProperties& owner;
    std::atomic<bool> keyZoneEnabled { false };
    std::atomic<int> lowerNote { 0 };
    std::atomic<int> upperNote { 127 };

private:
    JUCE_DECLARE_NON_COPYABLE (MidiKeyZone)
};
