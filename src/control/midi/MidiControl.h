#pragma once

#include "control/VrControl.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <optional>

/** One control of a MIDI controller: it answers to the MIDI message it has
    learned and sends its feedback values out as messages shaped like that
    one.

    A new control holds the empty system-exclusive message F0 F7, which
    matches nothing useful until a real message is learned.

    Control tree: the base control's properties, then "MidiData", the raw
    bytes of the learned message.  Message thread only. */
class MidiControl : public VrControl
{
public:
    explicit MidiControl (VrController* owner);
    ~MidiControl() override;

    void saveToTree (juce::ValueTree& tree) override;

    /** The base loading, then "MidiData" when it is binary data: fewer than
        2 bytes, or bytes that are not one whole MIDI message (a damaged
        file), give the empty message; otherwise the bytes become the
        learned message.  Without "MidiData" the learned message stays. */
    void loadFromTree (const juce::ValueTree& tree) override;

    const juce::MidiMessage& getLearnedMessage() const noexcept { return learnedMessage; }

    /** The learned message for an editor that writes it in place.  It is
        the same object for the control's whole life (learning and loading
        assign into it), so the reference stays valid while the control
        lives. */
    juce::MidiMessage& getEditableMessage() noexcept { return learnedMessage; }

    /** Stores a copy of the message as the learned one and marks the
        project changed. */
    void setLearnedMessage (const juce::MidiMessage& message)
    {
        learnedMessage = message;
        markEdited();
    }

    /** The learning step for one incoming message: when the learn flag is
        set and the message is not timing or system noise, the message is
        learned, the flag cleared, a button learned from a program change
        becomes a toggle, a button learned from a note-on takes its velocity
        as the top of its input range; the project is marked changed, then a
        change message.  True when it learned. */
    bool learnFrom (const juce::MidiMessage& incoming);

    /** The input value that an incoming message gives this control, or
        nothing when the message does not match the learned one (loosely:
        the same kind, channel and note or controller number) or is a
        program change that a button does not answer to. */
    std::optional<float> inputValueFor (const juce::MidiMessage& incoming);

    /** The feedback message for an output value (taken in 0..1):
        controller change, note (velocity), program change or pitch bend as
        learned, on the learned channel; the empty message for anything
        else. */
    juce::MidiMessage createOutputMessage (float value) const;

    /** The empty system-exclusive message F0 F7. */
    static juce::MidiMessage emptyMessage();

    /** Whether the message is the empty system-exclusive message F0 F7. */
    static bool isEmptyMessage (const juce::MidiMessage& message);

private:
    juce::MidiMessage learnedMessage;

    JUCE_DECLARE_NON_COPYABLE (MidiControl)
};
