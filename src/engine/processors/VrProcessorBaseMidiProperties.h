#pragma once

#include "engine/midi/MidiLearnerSender.h"
#include "engine/processors/MidiMessageFilter.h"
#include "engine/processors/MidiModifiers.h"
#include "engine/processors/VrProcessorBase.h"
#include "engine/processors/VrProcessorBaseMidiKeyZone.h"

/** The rules that shape the MIDI reaching a processor: channel selection,
    MIDI mute, message filters, key zone, transpose and channel change, and
    the memory of held notes, so that no mute, disable, bypass or thru-off
    leaves a note hanging.

    Nor does a change of the rules while a note sounds: for every incoming
    note held (per channel and note number) the rules remember the channel
    and note it went out as, and its release goes out there, past every
    rule, whatever the rules are by then.

    Message side: the flags and numbers are written directly (each whole);
    the channel list and the filter entries change only through the
    operations here and in MidiMessageFilter, which hand a new immutable set
    of them to the audio thread.  It sends a change message when its rules
    are edited through setChannel, copyFrom (with notify) and a key-zone
    learn.

    Audio side: processMidiBuffer (or the two calls around a processor's
    own processing, processIncomingMidi and finishOutgoingMidi) runs on the
    audio thread or a graph worker, one block at a time per processor.  It
    neither allocates nor waits, as long as a block holds no more events
    than the working buffers have room for (see prepareToPlay) and the
    caller's MIDI buffer has room for what the block gives back.

    The properties belong to a processor or to a MIDI route cue, either of
    which a cue, a controller or the user can delete while an editor shows
    them: editors hold them by weak reference (message thread only). */
class VrProcessorBase::MidiProperties : public juce::ChangeBroadcaster
{
public:
    MidiProperties();
    ~MidiProperties() override;

    //==========================================================================
    /** Runs the rules over the block in place, in this order: the learn
        sender sees the block as it arrived; channels; MIDI mute; filter;
        key zone; transpose and channel change; the held-note memory follows
        the block, and note offs for notes released by releaseAllHeldNotes
        go out first, past every rule.  The release of an incoming note that
        went out (a note off, or a note on with velocity 0) skips the rules
        and goes out as that note, on that channel; a second note on of a
        held incoming note that now goes out elsewhere first releases where
        the first one went. */
    void processMidiBuffer (juce::MidiBuffer& buffer) noexcept;

    /** Audio thread, before the processor's own processing.  With the
        thru-off flush set (thruReleased), every held note is released: the
        note offs go to the front of this block and become the whole
        outgoing MIDI of this block (so the notes that thru sent on do not
        hang downstream); the flush and a pending all-notes-off are cleared.
        Otherwise a pending all-notes-off releases every held note (their
        note offs go to the front of this block).  Then the rules run; with
        thru on a copy of the result is kept for finishOutgoingMidi. */
    void processIncomingMidi (juce::MidiBuffer& buffer) noexcept;

    /** Audio thread, after the processor's own processing: in a flush block
        the outgoing MIDI is the note offs of the released notes; otherwise
        with thru on it is the copy kept by processIncomingMidi; otherwise
        what the processor left. */
    void finishOutgoingMidi (juce::MidiBuffer& buffer) noexcept;

    /** Audio thread: releases every held note in the key state; their note
        offs go out at the front of the next processed block.  Incoming notes
        count as released from then on. */
    void releaseAllHeldNotes() noexcept;

    /** Message thread: makes room in the working buffers for blocks of this
        size (they start with room for a busy block of any usual size). */
    void prepareToPlay (int maximumExpectedSamplesPerBlock);

    //==========================================================================
    /** Channel 99 empties the list (all channels); with exclusive the list
        is emptied first; any other channel in 1..16 is added once (other
        numbers change nothing).  With notify a change message is sent. */
    void setChannel (int channel, bool exclusive, bool notify);

    /** The channels (1..16) that pass; empty = all channels. */
    const juce::Array<int>& getChannels() const noexcept { return midiChannels; }

    /** "All", the channel, the channels each followed by a space (two to
        four), or "Multiple". */
    juce::String getChannelsText() const;

    /** Copies the channels, MIDI mute, thru, modifiers, filter (with copies
        of its entries) and key zone; not the pending flags, the key state or
        the learn sender.  With notify a change message is sent. */
    void copyFrom (const MidiProperties& other, bool notify);

    /** Writes "midiMute", "midiThru" and the children "midiChannels",
        "modifiers", "keyzone" and "filter" into tree (nothing for an
        invalid tree). */
    void writeToValueTree (juce::ValueTree& tree) const;

    /** Reads what writeToValueTree writes.  A missing child leaves its part
        unchanged; a missing property reads as false or 0.  Channels are
        taken into 1..16, notes into 0..127, the channel change into 0..16.
        No change message. */
    void readFromValueTree (const juce::ValueTree& tree);

    //==========================================================================
    juce::MidiKeyboardState keyState;         // held notes as the MIDI left the rules
    std::atomic<bool> midiMute { false };
    std::atomic<bool> allNotesOffPending { false }; // the next block releases every held note
    std::atomic<bool> thruReleased { false };       // thru was switched off: the next block flushes
    MidiModifiers modifiers { *this };
    MidiKeyZone keyZone { *this };
    MidiMessageFilter filter { *this };
    MidiLearnerSender learnSender;            // the key zone learns from the processor's MIDI
    std::atomic<bool> midiThru { false };     // outgoing MIDI = incoming MIDI after these rules

private:
    friend class MidiMessageFilter;

    /** The channel list and filter entries as one block of the audio thread
        sees them.  Never changed once published. */
    struct Rules
    {
        juce::uint32 channelMask = 0; // bit (channel - 1); 0 = all channels
        std::vector<const MidiFilterEntry*> entries;
        std::vector<std::unique_ptr<MidiFilterEntry>> retiredEntries; // freed with these rules
    };

    /** Message thread: publishes the current channel list and entries;
        removed entries are freed once no block can read them. */
    void publishRules (std::vector<std::unique_ptr<MidiFilterEntry>> removedEntries = {});
    void freeRetiredRules();
    const Rules* acquireRules() noexcept;
    void releaseRules() noexcept;

    juce::Array<int> midiChannels;
    std::atomic<Rules*> currentRules { nullptr };
    std::atomic<const Rules*> rulesInUse { nullptr }; // the set the audio thread reads right now
    std::vector<std::unique_ptr<Rules>> retiredRules;

    // Where each held incoming note went out, by incoming channel (0..15)
    // and note: the outgoing channel (0..15) * 128 + note, or notSent.
    // Audio thread only; not copied with the rules.
    static constexpr juce::uint16 notSent = 0xffff;
    juce::uint16 sentAs[16][128];

    /** Forgets where every incoming note went. */
    void forgetSentNotes() noexcept;

    /** The blocks with MIDI or a release to serve, and those that finish
        with a flush, thru or MIDI out: the inline calls handle the rest. */
    void processIncomingEvents (juce::MidiBuffer& buffer) noexcept;
    void finishOutgoingEvents (juce::MidiBuffer& buffer) noexcept;

    // Working buffers of the audio thread, kept between blocks.
    juce::MidiBuffer work, keyEvents, releasedNotes, thruCopy, flushOut;
    bool flushThisBlock = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiProperties)
    JUCE_DECLARE_NON_COPYABLE (MidiProperties)
};

inline void VrProcessorBase::MidiProperties::processIncomingMidi (juce::MidiBuffer& buffer) noexcept
{
    // The common block: no MIDI and nothing to release.  Plain loads cost
    // nothing next to the exchanges of a block with work; a flag set after
    // them is seen, as it would be anyway, by the next block.
    if (hasNoEvents (buffer) && hasNoEvents (releasedNotes) && ! thruReleased.load (std::memory_order_relaxed)
        && ! allNotesOffPending.load (std::memory_order_relaxed))
    {
        flushThisBlock = false;
        if (! hasNoEvents (thruCopy))
            thruCopy.clear(); // an earlier block's copy that nobody finished
        return;
    }

    processIncomingEvents (buffer);
}

inline void VrProcessorBase::MidiProperties::finishOutgoingMidi (juce::MidiBuffer& buffer) noexcept
{
    // No flush, no copy and no MIDI out: thru on or off, the block leaves
    // with no MIDI.
    if (! flushThisBlock && hasNoEvents (thruCopy) && hasNoEvents (buffer))
        return;

    finishOutgoingEvents (buffer);
}
