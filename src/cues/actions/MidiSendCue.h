#pragma once

#include "cues/actions/CueAction.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>
#include <memory>

/** Sends one MIDI message, then any number of further ones, to a MIDI
    output device of the graph: they are pushed into the device node's MIDI
    queue, and the graph delivers them at sample 0 of the node's next block.

    The node is looked up by its id at every firing and held by a counted
    reference while the messages are pushed, so a node that the message
    thread removes from the graph meanwhile is never touched after its
    deletion.

    The messages are sent by the cue list's pass on its own thread, so
    every change of them on the message thread (setMidiData,
    setExtraMessage, clearExtraMessages) is made under the list's lock
    (CueListLock::ScopedEdit), which excludes a pass.  Editors never write
    midiData or the extra messages directly. */
class MidiSendCue : public CueAction
{
public:
    static constexpr int typeId = 23;

    MidiSendCue();

    Cue* createCopy() const override;
    void saveToTree (juce::ValueTree& tree) const override;
    void loadFromTree (const juce::ValueTree& tree, bool asNewCue) override;
    void updateDefaultName() override;
    bool perform (CueListHost& host, DataModule& dataModule) override;

    /** The message replaces the extra message at index; an index at or past
        the end appends it; a negative index only deletes it. */
    void setExtraMessage (std::unique_ptr<juce::MidiMessage> message, int index);
    /** Replaces the main message. */
    void setMidiData (const juce::MidiMessage& message);
    /** Deletes every extra message. */
    void clearExtraMessages();
    const juce::OwnedArray<juce::MidiMessage>& getExtraMessages() const noexcept { return extraMessages; }

    /** The forms of the editor that compose the messages. */
    enum MessageFormat
    {
        standardFormat = 0,
        rawFormat = 1,
        patchBankFormat = 2
    };
    /** Which form of the editor composes the messages (a MessageFormat);
        stored, not used when sending. */
    int messageFormat = 0;
    /** The main message; an empty system exclusive message (F0 F7) by
        default. */
    juce::MidiMessage midiData;
    /** The graph node id of the MIDI output device; 0 = none.  Atomic: the
        pass reads it while an editor may set it. */
    std::atomic<int> outputId { 0 };

private:
    juce::OwnedArray<juce::MidiMessage> extraMessages;
};
