#include "engine/support/AudioThreadAllocations.h"
#include "engine/support/ProcessorTestSupport.h"
#include "engine/ids/ProjectIds.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>
#include <atomic>
#include <functional>
#include <thread>

using namespace MidiTest;
using Rules = VrProcessorBase::MidiProperties;

namespace
{
const Event midiClock { { 0xf8 }, 0 };
const Event activeSensing { { 0xfe }, 0 };
const Event sysex { { 0xf0, 0x43, 0x10, 0x01, 0xf7 }, 0 };

Event programChange (int channel, int program) { return { { 0xc0 | (channel - 1), program }, 0 }; }
Event pitchBend (int channel, int lsb, int msb) { return { { 0xe0 | (channel - 1), lsb, msb }, 0 }; }
Event polyAftertouch (int channel, int note, int value) { return { { 0xa0 | (channel - 1), note, value }, 0 }; }
Event channelPressure (int channel, int value) { return { { 0xd0 | (channel - 1), value }, 0 }; }

// One message through the rules: kept or dropped.
bool passes (Rules& rules, const Event& event)
{
    return ! run (rules, { event }).empty();
}

struct CountingChangeListener : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};
} // namespace

TEST (MidiRules, ChannelSelectionPassesOnlyListedChannelMessages)
{
    Rules rules;
    struct Case
    {
        const char* what;
        Event event;
        bool passesAll, passesChannel2;
    };

    const Case cases[] = {
        { "note on channel 2", noteOn (2, 60), true, true },
        { "note on channel 3", noteOn (3, 60), true, false },
        { "controller channel 2", cc (2, 7, 100), true, true },
        { "program change channel 1", programChange (1, 3), true, false },
        { "clock", midiClock, true, false },
        { "system exclusive", sysex, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        rules.setChannel (99, false, false);
        EXPECT_EQ (passes (rules, c.event), c.passesAll);
        rules.setChannel (2, true, false);
        EXPECT_EQ (passes (rules, c.event), c.passesChannel2);
    }
}

TEST (MidiRules, MidiMuteLetsOnlyReleasesThrough)
{
    Rules rules;
    rules.midiMute = true;

    struct Case
    {
        const char* what;
        Event event;
        bool passes;
    };

    const Case cases[] = {
        { "note off", noteOff (1, 60), true },
        { "note on velocity 0", noteOn (1, 60, 0), true },
        { "sustain release 0", cc (1, 64, 0), true },
        { "sustain release 63", cc (1, 64, 63), true },
        { "sustain press 64", cc (1, 64, 64), false },
        { "sustain press 127", cc (1, 64, 127), false },
        { "sostenuto release", cc (1, 66, 10), true },
        { "sostenuto press", cc (1, 66, 100), false },
        { "volume", cc (1, 7, 0), false },
        { "note on", noteOn (1, 60), false },
        { "pitch bend", pitchBend (1, 0, 64), false },
        { "clock", midiClock, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (passes (rules, c.event), c.passes) << c.what;

    rules.midiMute = false;
    EXPECT_TRUE (passes (rules, noteOn (1, 60)));
}

TEST (MidiRules, FilterEntriesRemoveWhatTheyMatch)
{
    struct Case
    {
        const char* what;
        MidiFilterEntry entry;
        Event event;
        bool removed;
    };

    const Case cases[] = {
        { "program 1 removes the first program", { 4, 0, 0, 0, 1 }, programChange (1, 0), true },
        { "program 1 keeps the second program", { 4, 0, 0, 0, 1 }, programChange (1, 1), false },
        { "note offs 60..72: note off 60", { 1, 1, 60, 72, 0 }, noteOff (1, 60), true },
        { "note offs 60..72: note on velocity 0 at 72", { 1, 1, 60, 72, 0 }, noteOn (1, 72, 0), true },
        { "note offs 60..72: note on 65", { 1, 1, 60, 72, 0 }, noteOn (1, 65), false },
        { "note offs 60..72: note off 73", { 1, 1, 60, 72, 0 }, noteOff (1, 73), false },
        { "note offs 60..72: note off 59", { 1, 1, 60, 72, 0 }, noteOff (1, 59), false },
        { "all note ons: note on", { 0, 2, 0, 0, 0 }, noteOn (5, 1), true },
        { "all note ons: note off", { 0, 2, 0, 0, 0 }, noteOff (5, 1), false },
        { "all note ons: velocity 0", { 0, 2, 0, 0, 0 }, noteOn (5, 1, 0), false },
        { "note 64 on or off: on", { 2, 0, 0, 0, 64 }, noteOn (1, 64), true },
        { "note 64 on or off: off", { 2, 0, 0, 0, 64 }, noteOff (1, 64), true },
        { "note 64 on or off: note 65", { 2, 0, 0, 0, 64 }, noteOn (1, 65), false },
        { "controllers 1..7: volume", { 3, 1, 1, 7, 0 }, cc (1, 7, 100), true },
        { "controllers 1..7: balance", { 3, 1, 1, 7, 0 }, cc (1, 8, 100), false },
        { "controllers 1..7: a note", { 3, 1, 1, 7, 0 }, noteOn (1, 5), false },
        { "pitch bend low byte 0", { 5, 0, 0, 0, 0 }, pitchBend (1, 0, 64), true },
        { "pitch bend low byte 5", { 5, 0, 0, 0, 0 }, pitchBend (1, 5, 64), false },
        { "aftertouch: polyphonic", { 6, 2, 0, 0, 0 }, polyAftertouch (1, 60, 20), true },
        { "aftertouch: channel pressure", { 6, 2, 0, 0, 0 }, channelPressure (1, 20), false },
        { "active sensing, any mode", { 7, 9, 0, 0, 0 }, activeSensing, true },
        { "active sensing keeps midiClock", { 7, 2, 0, 0, 0 }, midiClock, false },
        { "unknown type", { 8, 2, 0, 0, 0 }, noteOn (1, 60), false },
        { "unknown mode", { 0, 3, 0, 127, 60 }, noteOn (1, 60), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Rules rules;
        rules.filter.addEntry (c.entry);

        EXPECT_TRUE (passes (rules, c.event)); // the filter is off
        rules.filter.filterEnabled = true;
        EXPECT_EQ (! passes (rules, c.event), c.removed);
    }
}

TEST (MidiRules, FilterEntriesAreCopiedEditableAndRemovable)
{
    Rules rules;
    rules.filter.filterEnabled = true;

    MidiFilterEntry entry (3, 0, 0, 0, 7);
    auto* added = rules.filter.addEntry (entry);
    ASSERT_NE (added, &entry);
    rules.filter.addEntry ({ 3, 0, 0, 0, 10 });
    EXPECT_FALSE (passes (rules, cc (1, 7, 1)));
    EXPECT_FALSE (passes (rules, cc (1, 10, 1)));

    // An edit of a live entry applies from the next message.
    added->msgNumber = 8;
    EXPECT_TRUE (passes (rules, cc (1, 7, 1)));
    EXPECT_FALSE (passes (rules, cc (1, 8, 1)));

    rules.filter.removeEntry (0);
    rules.filter.removeEntry (5);
    ASSERT_EQ (rules.filter.getNumEntries(), 1);
    EXPECT_TRUE (passes (rules, cc (1, 8, 1)));
    EXPECT_FALSE (passes (rules, cc (1, 10, 1)));

    rules.filter.clearEntries();
    EXPECT_TRUE (passes (rules, cc (1, 10, 1)));
}

TEST (MidiRules, KeyZoneDropsNotesOutsideUnlessTheyAreStillSounding)
{
    Rules rules;
    rules.keyZone.keyZoneEnabled = true;
    rules.keyZone.setLowerNote (48);
    rules.keyZone.setUpperNote (60);

    EXPECT_FALSE (passes (rules, noteOn (1, 72)));
    EXPECT_FALSE (passes (rules, noteOff (1, 72))); // not held
    EXPECT_TRUE (passes (rules, noteOn (1, 48)));
    EXPECT_TRUE (passes (rules, noteOn (1, 60)));
    EXPECT_TRUE (passes (rules, cc (1, 1, 64)));    // no note: not the zone's business

    // A note played before the zone moved away from it still gets its note
    // off, as a zero-velocity note on too, and wherever it is held.
    rules.keyZone.keyZoneEnabled = false;
    run (rules, { noteOn (1, 72), noteOn (3, 73) });
    rules.keyZone.keyZoneEnabled = true;
    EXPECT_TRUE (passes (rules, noteOff (2, 72))); // held on channel 1 only
    EXPECT_EQ (run (rules, { noteOff (1, 72), noteOn (3, 73, 0, 5) }),
               (std::vector<Event> { noteOff (1, 72), noteOn (3, 73, 0, 5) }));

    // Released now: another note off is dropped.
    EXPECT_FALSE (passes (rules, noteOff (1, 72)));
}

TEST (MidiRules, TransposeWrapsAndChannelChangeMovesEveryChannelMessage)
{
    struct Case
    {
        const char* what;
        int transpose, channelChange;
        Event in, out;
    };

    const Case cases[] = {
        { "+12 on 120 wraps to 4", 12, 0, noteOn (1, 120), noteOn (1, 4) },
        { "+12 on note off 120", 12, 0, noteOff (1, 120), noteOff (1, 4) },
        { "-13 on 5 wraps to 120", -13, 0, noteOn (1, 5), noteOn (1, 120) },
        { "+300 is +44", 300, 0, noteOn (1, 10), noteOn (1, 54) },
        { "transpose leaves controllers", 12, 0, cc (1, 10, 10), cc (1, 10, 10) },
        { "transpose leaves aftertouch", 12, 0, polyAftertouch (1, 60, 5), polyAftertouch (1, 60, 5) },
        { "channel 3 on a note", 0, 3, noteOn (1, 60), noteOn (3, 60) },
        { "channel 16 on a controller", 0, 16, cc (2, 7, 1), cc (16, 7, 1) },
        { "channel 3 on a program change", 0, 3, programChange (9, 4), programChange (3, 4) },
        { "channel 3 on pitch bend", 0, 3, pitchBend (1, 1, 2), pitchBend (3, 1, 2) },
        { "channel change leaves midiClock", 0, 3, midiClock, midiClock },
        { "channel change leaves system exclusive", 0, 3, sysex, sysex },
        { "both", 1, 2, noteOn (1, 127), noteOn (2, 0) },
        { "a channel change out of range is the nearest", 0, 40, cc (1, 1, 1), cc (16, 1, 1) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Rules rules;
        rules.modifiers.transpose = c.transpose;
        rules.modifiers.channelChange = c.channelChange;

        EXPECT_EQ (run (rules, { c.in }), (std::vector<Event> { c.in })); // modifiers off

        // Fresh rules: the same note played again while the first still
        // sounds elsewhere would release that one first.
        Rules modified;
        modified.copyFrom (rules, false);
        modified.modifiers.modifiersEnabled = true;
        const auto out = run (modified, { c.in });
        EXPECT_EQ (out, (std::vector<Event> { c.out })) << describe (out);
    }
}

// A note whose transpose wraps past 127 must still get its note off once a
// key zone has moved away from the note: the held-note test looks for the
// same wrapped note that went out.
TEST (MidiRules, KeyZoneWithAWrappingTransposeKeepsTheNoteOff)
{
    struct Case
    {
        int transpose, played, sounding;
    };

    for (const auto& c : { Case { 12, 120, 4 }, Case { -12, 5, 121 }, Case { 140, 125, 9 } })
    {
        SCOPED_TRACE ("transpose " + std::to_string (c.transpose) + " on " + std::to_string (c.played));
        Rules rules;
        rules.modifiers.modifiersEnabled = true;
        rules.modifiers.transpose = c.transpose;
        rules.keyZone.keyZoneEnabled = true;

        EXPECT_EQ (run (rules, { noteOn (1, c.played) }), (std::vector<Event> { noteOn (1, c.sounding) }));
        EXPECT_TRUE (rules.keyState.isNoteOn (1, c.sounding));

        // The zone moves away from the played note.
        rules.keyZone.setLowerNote (c.played < 64 ? 100 : 0);
        rules.keyZone.setUpperNote (c.played < 64 ? 110 : 10);
        ASSERT_TRUE (c.played < rules.keyZone.lowerNote.load() || c.played > rules.keyZone.upperNote.load());

        EXPECT_EQ (run (rules, { noteOff (1, c.played) }), (std::vector<Event> { noteOff (1, c.sounding) }));
        EXPECT_FALSE (rules.keyState.isNoteOn (1, c.sounding));
    }
}

// A note whose rules change while it sounds ends where it went: its release
// (note off or zero-velocity note on) goes out as the note and channel its
// note on went out as, past every rule, whatever the rules are by then.
TEST (MidiRules, ANoteEndsWhereItWentWhateverTheRulesBecome)
{
    struct Case
    {
        const char* what;
        std::function<void (Rules&)> change;
    };

    const Case cases[] = {
        { "transpose changed", [] (Rules& r) { r.modifiers.transpose = -5; } },
        { "channel change changed", [] (Rules& r) { r.modifiers.channelChange = 7; } },
        { "channel change off", [] (Rules& r) { r.modifiers.channelChange = 0; } },
        { "modifiers switched off", [] (Rules& r) { r.modifiers.modifiersEnabled = false; } },
        { "another channel selected", [] (Rules& r) { r.setChannel (2, true, false); } },
        { "note offs filtered",
          [] (Rules& r)
          {
              r.filter.filterEnabled = true;
              r.filter.addEntry ({ MidiFilterType::noteOff, MidiFilterMode::all, 0, 0, 0 });
          } },
        { "key zone moved away",
          [] (Rules& r)
          {
              r.keyZone.keyZoneEnabled = true;
              r.keyZone.setLowerNote (0);
              r.keyZone.setUpperNote (10);
          } },
        { "rules read from a tree",
          [] (Rules& r)
          {
              Rules other;
              other.modifiers.modifiersEnabled = true;
              other.modifiers.transpose = 2;
              other.modifiers.channelChange = 9;
              juce::ValueTree tree ("midi");
              other.writeToValueTree (tree);
              r.readFromValueTree (tree);
          } },
        { "rules copied",
          [] (Rules& r)
          {
              Rules other;
              other.modifiers.modifiersEnabled = true;
              other.modifiers.transpose = 24;
              r.copyFrom (other, false);
          } },
    };

    for (const auto& c : cases)
        for (const bool asZeroVelocity : { false, true })
        {
            SCOPED_TRACE (std::string (c.what) + (asZeroVelocity ? ", released by a note on of velocity 0" : ""));
            Rules rules;
            rules.modifiers.modifiersEnabled = true;
            rules.modifiers.transpose = 12;
            rules.modifiers.channelChange = 3;

            EXPECT_EQ (run (rules, { noteOn (1, 60) }), (std::vector<Event> { noteOn (3, 72) }));
            c.change (rules);

            const auto release = asZeroVelocity ? noteOn (1, 60, 0, 4) : noteOff (1, 60, 4);
            const auto sentRelease = asZeroVelocity ? noteOn (3, 72, 0, 4) : noteOff (3, 72, 4);
            const auto out = run (rules, { release });
            EXPECT_EQ (out, (std::vector<Event> { sentRelease })) << describe (out);
            EXPECT_FALSE (rules.keyState.isNoteOn (3, 72));
        }
}

// The same note played again before its release while the rules send it
// elsewhere: the first one is released where it went, then the new one
// sounds and is released where it went.
TEST (MidiRules, ANotePlayedAgainElsewhereReleasesTheFirst)
{
    Rules rules;
    rules.modifiers.modifiersEnabled = true;
    rules.modifiers.transpose = 12;

    EXPECT_EQ (run (rules, { noteOn (1, 60) }), (std::vector<Event> { noteOn (1, 72) }));
    EXPECT_EQ (run (rules, { noteOn (1, 60, 90, 2) }), (std::vector<Event> { noteOn (1, 72, 90, 2) })) << "same place";

    rules.modifiers.transpose = 0;
    auto out = run (rules, { noteOn (1, 60, 100, 5) });
    EXPECT_EQ (out, (std::vector<Event> { noteOff (1, 72, 5), noteOn (1, 60, 100, 5) })) << describe (out);

    rules.modifiers.channelChange = 2;
    out = run (rules, { noteOff (1, 60) });
    EXPECT_EQ (out, (std::vector<Event> { noteOff (1, 60) })) << describe (out);
    EXPECT_FALSE (rules.keyState.isNoteOnForChannels (0xffff, 60));
    EXPECT_FALSE (rules.keyState.isNoteOnForChannels (0xffff, 72));

    // Released now: a second release goes by the rules of the moment.
    EXPECT_EQ (run (rules, { noteOff (1, 60) }), (std::vector<Event> { noteOff (2, 60) }));
}

TEST (MidiRules, StagesRunInOrderOverOneBlock)
{
    Rules rules;
    rules.setChannel (1, false, false);
    rules.setChannel (2, false, false);
    rules.filter.filterEnabled = true;
    rules.filter.addEntry ({ MidiFilterType::noteOn, MidiFilterMode::single, 0, 0, 61 });
    rules.keyZone.keyZoneEnabled = true;
    rules.keyZone.setLowerNote (60);
    rules.keyZone.setUpperNote (64);
    rules.modifiers.modifiersEnabled = true;
    rules.modifiers.transpose = 12;
    rules.modifiers.channelChange = 5;

    const auto out = run (rules, { noteOn (1, 60, 100, 0),  // passes everything
                                   noteOn (3, 62, 100, 1),  // not a listed channel
                                   noteOn (2, 61, 100, 2),  // filtered (before the transpose)
                                   noteOn (2, 70, 100, 3),  // outside the zone (before the transpose)
                                   cc (2, 7, 90, 4),        // moved to channel 5
                                   midiClock });                // a system message: not a listed channel
    EXPECT_EQ (out, (std::vector<Event> { noteOn (5, 72, 100, 0), cc (5, 7, 90, 4) })) << describe (out);
    EXPECT_TRUE (rules.keyState.isNoteOn (5, 72));
}

TEST (MidiRules, HeldNotesAreReleasedPastEveryRule)
{
    TestProcessor processor;
    auto& rules = processor.getMidiProperties();
    juce::AudioBuffer<float> audio (2, 64);

    auto process = [&] (std::vector<Event> events)
    {
        auto midi = makeBlock (events);
        audio.clear();
        processor.processBlock (audio, midi);
        return eventsOf (midi);
    };

    process ({ noteOn (1, 60), noteOn (2, 64), noteOn (3, 67), cc (3, 123, 0, 10) });
    EXPECT_TRUE (rules.keyState.isNoteOn (1, 60));
    EXPECT_FALSE (rules.keyState.isNoteOn (3, 67)); // all notes off of channel 3 released it

    // Disabled while MIDI-muted and listening to another channel only: the
    // next block still releases both held notes, first, at the time of the
    // block's first event; a note played in the same block survives them.
    processor.setMidiMuted (true, false);
    rules.setChannel (9, true, false);
    processor.setProcessingEnabled (false, false);
    processor.setMidiMuted (false, false);
    rules.setChannel (99, false, false);

    const auto out = process ({ noteOn (1, 60, 100, 7) });
    EXPECT_EQ (out, (std::vector<Event> { noteOff (1, 60, 7), noteOff (2, 64, 7), noteOn (1, 60, 100, 7) }))
        << describe (out);
    EXPECT_TRUE (rules.keyState.isNoteOn (1, 60));
    EXPECT_FALSE (rules.keyState.isNoteOn (2, 64));
    EXPECT_FALSE (rules.allNotesOffPending.load());

    // Bypassing does the same; an empty block carries the note offs at 0.
    processor.setBypassed (true, false);
    EXPECT_EQ (process ({}), (std::vector<Event> { noteOff (1, 60, 0) }));
    EXPECT_EQ (process ({}), (std::vector<Event> {}));
}

TEST (MidiRules, ThruSendsOnTheIncomingMidiAndSwitchingItOffReleasesWhatItSent)
{
    TestProcessor processor;
    auto& rules = processor.getMidiProperties();
    processor.produced = makeBlock ({ cc (1, 20, 20) });
    juce::AudioBuffer<float> audio (2, 64);

    auto process = [&] (std::vector<Event> events)
    {
        auto midi = makeBlock (events);
        processor.processBlock (audio, midi);
        return eventsOf (midi);
    };

    // Without thru the processor's own MIDI goes out.
    EXPECT_EQ (process ({ noteOn (1, 50) }), (std::vector<Event> { cc (1, 20, 20) }));

    // With thru the incoming MIDI after the rules.
    rules.midiThru = true;
    rules.modifiers.modifiersEnabled = true;
    rules.modifiers.transpose = 1;
    EXPECT_EQ (process ({ noteOn (1, 60) }), (std::vector<Event> { noteOn (1, 61) }));

    // Thru switched off (with a release asked for as well): the flush block
    // sends only the note offs of what thru had sent on, and the processor
    // gets them in front of its block; the note played now reaches the
    // processor only.
    rules.thruReleased = true;
    rules.midiThru = false;
    rules.allNotesOffPending = true;
    auto out = process ({ noteOn (1, 70, 100, 9) });
    EXPECT_EQ (out, (std::vector<Event> { noteOff (1, 50, 0), noteOff (1, 61, 0) })) << describe (out);
    EXPECT_FALSE (rules.thruReleased.load());
    EXPECT_FALSE (rules.allNotesOffPending.load());
    EXPECT_FALSE (rules.keyState.isNoteOn (1, 50));
    EXPECT_FALSE (rules.keyState.isNoteOn (1, 61));
    EXPECT_TRUE (rules.keyState.isNoteOn (1, 71));

    // From then on the processor's own MIDI goes out.
    out = process ({ noteOff (1, 70) });
    EXPECT_EQ (out, (std::vector<Event> { cc (1, 20, 20) })) << describe (out);
    EXPECT_FALSE (rules.keyState.isNoteOn (1, 71));
}

// Blocks without MIDI take a short way through the rules: what must still
// happen in them does.
TEST (MidiRules, AnEmptyBlockStillFlushesThruAndServesAPendingRelease)
{
    TestProcessor processor;
    auto& rules = processor.getMidiProperties();
    juce::AudioBuffer<float> audio (2, 64);

    auto process = [&] (std::vector<Event> events)
    {
        auto midi = makeBlock (events);
        processor.processBlock (audio, midi);
        return eventsOf (midi);
    };

    rules.midiThru = true;
    EXPECT_EQ (process ({ noteOn (1, 60, 100, 5) }), (std::vector<Event> { noteOn (1, 60, 100, 5) }));
    processor.produced = makeBlock ({ cc (1, 20, 20) });
    EXPECT_EQ (process ({}), (std::vector<Event> {})); // thru: the processor's own MIDI stays in

    // Thru switched off: an empty block sends the note off of what thru sent.
    rules.thruReleased = true;
    rules.midiThru = false;
    EXPECT_EQ (process ({}), (std::vector<Event> { noteOff (1, 60, 0) }));
    EXPECT_FALSE (rules.thruReleased.load());
    EXPECT_EQ (process ({}), (std::vector<Event> { cc (1, 20, 20) }));

    // A release asked for between blocks is served by the next empty one.
    processor.produced.clear();
    process ({ noteOn (2, 64) });
    rules.allNotesOffPending = true;
    EXPECT_EQ (process ({}), (std::vector<Event> { noteOff (2, 64, 0) }));
    EXPECT_FALSE (rules.allNotesOffPending.load());
    EXPECT_FALSE (rules.keyState.isNoteOn (2, 64));
}

TEST (MidiRules, KeyZoneLearnsFromTheProcessorsOwnMidi)
{
    Rules rules;
    CountingChangeListener changes;
    rules.addChangeListener (&changes);
    rules.midiMute = true; // the learn sees the block as it arrived

    rules.keyZone.startLearning (&rules.learnSender, VrProcessorBase::MidiKeyZone::learnLowerNote, nullptr);

    // A block that starts with a clock byte leaves the learn waiting.
    run (rules, { midiClock, noteOn (1, 40, 100, 1) });
    TestHelpers::runMessageLoopFor (50);
    EXPECT_TRUE (rules.keyZone.isLearning());
    EXPECT_EQ (rules.keyZone.lowerNote.load(), 0);

    run (rules, { noteOn (1, 40) });
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! rules.keyZone.isLearning(); }));
    EXPECT_EQ (rules.keyZone.lowerNote.load(), 40);
    EXPECT_EQ (rules.keyZone.upperNote.load(), 127);
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return changes.count == 1; }));

    // The upper limit below the lower one pulls the lower one down with it.
    rules.keyZone.startLearning (&rules.learnSender, VrProcessorBase::MidiKeyZone::learnUpperNote, nullptr);
    run (rules, { noteOff (1, 30) });
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! rules.keyZone.isLearning(); }));
    EXPECT_EQ (rules.keyZone.upperNote.load(), 30);
    EXPECT_EQ (rules.keyZone.lowerNote.load(), 30);

    // Only notes are learned; other learn types change nothing.
    EXPECT_FALSE (rules.keyZone.acceptsMidiMessage (juce::MidiMessage::controllerEvent (1, 1, 1)));
    EXPECT_TRUE (rules.keyZone.acceptsMidiMessage (juce::MidiMessage::noteOff (16, 1)));
    rules.keyZone.midiLearned (juce::MidiMessage::controllerEvent (1, 90, 1), 1);
    rules.keyZone.midiLearned (juce::MidiMessage::noteOn (1, 90, 1.0f), 5);
    EXPECT_EQ (rules.keyZone.upperNote.load(), 30);
    EXPECT_EQ (rules.keyZone.lowerNote.load(), 30);

    rules.removeChangeListener (&changes);
}

TEST (MidiRules, ChannelListAndItsText)
{
    Rules rules;
    CountingChangeListener changes;
    rules.addChangeListener (&changes);

    struct Case
    {
        std::vector<int> channels;
        const char* text;
    };

    const Case cases[] = { { {}, "All" },
                           { { 5 }, "5" },
                           { { 1, 12 }, "1 12 " },
                           { { 4, 3, 2, 1 }, "4 3 2 1 " },
                           { { 1, 2, 3, 4, 5 }, "Multiple" } };

    for (const auto& c : cases)
    {
        rules.setChannel (99, false, false);
        for (auto channel : c.channels)
            rules.setChannel (channel, false, false);
        EXPECT_EQ (rules.getChannelsText(), c.text);
    }

    rules.setChannel (3, true, false); // exclusive: only 3
    rules.setChannel (3, false, false); // already there
    rules.setChannel (0, false, false); // not a channel
    rules.setChannel (17, true, false);
    EXPECT_EQ (rules.getChannels(), juce::Array<int> { 3 });

    TestHelpers::runMessageLoopFor (20);
    EXPECT_EQ (changes.count, 0);
    rules.setChannel (99, false, true);
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return changes.count == 1; }));
    EXPECT_TRUE (rules.getChannels().isEmpty());

    rules.removeChangeListener (&changes);
}

TEST (MidiRules, TreeHoldsEveryRuleUnderItsNameAndReadsBack)
{
    Rules rules;
    rules.midiMute = true;
    rules.midiThru = true;
    rules.setChannel (10, false, false);
    rules.setChannel (2, false, false);
    rules.modifiers.modifiersEnabled = true;
    rules.modifiers.transpose = -7;
    rules.modifiers.channelChange = 4;
    rules.keyZone.keyZoneEnabled = true;
    rules.keyZone.setLowerNote (36);
    rules.keyZone.setUpperNote (84);
    rules.filter.filterEnabled = true;
    rules.filter.addEntry ({ 3, 1, 10, 20, 0 });
    rules.filter.addEntry ({ 4, 0, 0, 0, 9 });

    juce::ValueTree tree (ProjectIds::midi);
    rules.writeToValueTree (tree);

    const auto xml = tree.toXmlString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    EXPECT_EQ (xml,
               "<midi midiMute=\"1\" midiThru=\"1\">"
               "<midiChannels index0=\"10\" index1=\"2\"/>"
               "<modifiers modifiersEnabled=\"1\" transpose=\"-7\" channelChange=\"4\"/>"
               "<keyzone keyZoneEnabled=\"1\" upperNote=\"84\" lowerNote=\"36\"/>"
               "<filter filterEnabled=\"1\">"
               "<filterEntry messageType=\"3\" filterMode=\"1\" rangeStart=\"10\" rangeEnd=\"20\" msgNumber=\"0\"/>"
               "<filterEntry messageType=\"4\" filterMode=\"0\" rangeStart=\"0\" rangeEnd=\"0\" msgNumber=\"9\"/>"
               "</filter></midi>")
        << xml;
    EXPECT_TRUE (tree.getChildWithName (ProjectIds::midiChannels)[ "index0" ].isInt());
    EXPECT_TRUE (tree[ProjectIds::midiMute].isBool());

    Rules copy;
    CountingChangeListener changes;
    copy.addChangeListener (&changes);
    copy.readFromValueTree (tree);
    copy.midiMute = false;
    juce::ValueTree again (ProjectIds::midi);
    copy.writeToValueTree (again);
    again.setProperty (ProjectIds::midiMute, true, nullptr);
    EXPECT_TRUE (again.isEquivalentTo (tree));
    EXPECT_FALSE (copy.thruReleased.load());
    EXPECT_FALSE (passes (copy, cc (2, 15, 1)));          // the read filter works at once
    EXPECT_TRUE (passes (copy, cc (10, 21, 1)));
    TestHelpers::runMessageLoopFor (20);
    EXPECT_EQ (changes.count, 0);
    copy.removeChangeListener (&changes);

    juce::ValueTree invalid;
    rules.writeToValueTree (invalid);
    EXPECT_FALSE (invalid.isValid());
}

TEST (MidiRules, ReadingTakesDamagedValuesIntoRangeAndKeepsWhatIsMissing)
{
    Rules rules;
    rules.setChannel (5, false, false);
    rules.filter.addEntry ({ 0, 2, 0, 0, 0 });
    rules.modifiers.transpose = 3;

    // Only a key zone, with notes out of range and the upper below the lower.
    auto zoneOnly = juce::ValueTree::fromXml ("<midi><keyzone keyZoneEnabled=\"1\" lowerNote=\"-20\" upperNote=\"300\"/></midi>");
    rules.readFromValueTree (zoneOnly);
    EXPECT_EQ (rules.keyZone.lowerNote.load(), 0);
    EXPECT_EQ (rules.keyZone.upperNote.load(), 127);
    EXPECT_EQ (rules.getChannels(), juce::Array<int> { 5 });  // no child: unchanged
    EXPECT_EQ (rules.filter.getNumEntries(), 1);
    EXPECT_EQ (rules.modifiers.transpose.load(), 3);
    EXPECT_FALSE (rules.midiMute.load());                    // missing property: false

    auto crossed = juce::ValueTree::fromXml ("<midi><keyzone lowerNote=\"90\" upperNote=\"80\"/></midi>");
    rules.readFromValueTree (crossed);
    EXPECT_EQ (rules.keyZone.lowerNote.load(), 80);
    EXPECT_EQ (rules.keyZone.upperNote.load(), 80);
    EXPECT_FALSE (rules.keyZone.keyZoneEnabled.load());

    auto damaged = juce::ValueTree::fromXml (
        "<midi>"
        "<midiChannels index0=\"0\" index1=\"17\" index2=\"99\" index3=\"16\" other=\"4\"/>"
        "<modifiers modifiersEnabled=\"1\" transpose=\"1000\" channelChange=\"-3\"/>"
        "<keyzone/>"
        "<filter filterEnabled=\"1\"><filterEntry messageType=\"3\" filterMode=\"2\"/><somethingElse/></filter>"
        "</midi>");
    rules.readFromValueTree (damaged);
    EXPECT_EQ (rules.getChannels(), (juce::Array<int> { 1, 16 }));
    EXPECT_EQ (rules.modifiers.channelChange.load(), 0);
    EXPECT_EQ (rules.modifiers.transpose.load(), 1000); // kept: it wraps when used
    EXPECT_EQ (rules.keyZone.lowerNote.load(), 0);      // missing: 0
    EXPECT_EQ (rules.keyZone.upperNote.load(), 0);
    ASSERT_EQ (rules.filter.getNumEntries(), 1);
    EXPECT_EQ (rules.filter.getEntry (0)->messageType.load(), 3);
    EXPECT_EQ (rules.filter.getEntry (0)->msgNumber.load(), 0);
    EXPECT_EQ (run (rules, { noteOn (16, 10) }), (std::vector<Event> { noteOn (16, 114) })); // 10 + 1000 wraps to 114
}

TEST (MidiRules, CopyFromTakesTheRulesButNotTheRunState)
{
    Rules source, copy;
    source.midiMute = true;
    source.midiThru = true;
    source.setChannel (7, false, false);
    source.modifiers.modifiersEnabled = true;
    source.modifiers.transpose = 5;
    source.modifiers.channelChange = 2;
    source.keyZone.keyZoneEnabled = true;
    source.keyZone.setLowerNote (10);
    source.keyZone.setUpperNote (20);
    source.filter.filterEnabled = true;
    auto* entry = source.filter.addEntry ({ 3, 0, 0, 0, 1 });
    source.allNotesOffPending = true;
    source.thruReleased = true;
    run (source, { noteOn (7, 12) });

    CountingChangeListener changes;
    copy.addChangeListener (&changes);
    copy.copyFrom (source, true);

    juce::ValueTree a ("a"), b ("a");
    source.writeToValueTree (a);
    copy.writeToValueTree (b);
    EXPECT_TRUE (a.isEquivalentTo (b));
    EXPECT_FALSE (copy.allNotesOffPending.load());
    EXPECT_FALSE (copy.thruReleased.load());
    EXPECT_FALSE (copy.keyState.isNoteOnForChannels (0xffff, 17));

    // The entries are copies of their own.
    entry->msgNumber = 2;
    EXPECT_EQ (copy.filter.getEntry (0)->msgNumber.load(), 1);

    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return changes.count == 1; }));
    copy.removeChangeListener (&changes);
}

// The message thread switches between two sets of rules while an audio
// thread runs block after block.  Every block must see one set whole: set A
// lets only controller 8 on channel 1 through, set B only controller 7 on
// channel 2.  A block that read a channel list of one set and filter entries
// of the other, or an entry freed and reused for the other set, gives
// something else.  The audio thread allocates nothing meanwhile.
TEST (MidiRules, RulesChangedWhileBlocksRunAreSeenWhole)
{
    Rules live, a, b;
    for (auto* r : { &live, &a, &b })
        r->filter.filterEnabled = true;

    a.setChannel (1, false, false);
    a.filter.addEntry ({ MidiFilterType::controlChange, MidiFilterMode::single, 0, 0, 7 });
    b.setChannel (2, false, false);
    b.filter.addEntry ({ MidiFilterType::controlChange, MidiFilterMode::single, 0, 0, 8 });
    for (int i = 0; i < 5; ++i)
        b.filter.addEntry ({ MidiFilterType::noteOn, MidiFilterMode::single, 0, 0, i });
    live.copyFrom (a, false);

    const auto input = makeBlock ({ cc (1, 7, 1, 0), cc (1, 8, 1, 1), cc (2, 7, 1, 2), cc (2, 8, 1, 3) });

    std::atomic<bool> running { true };
    std::atomic<long> blocks { 0 }, torn { 0 }, allocations { 0 };

    std::thread audio ([&]
    {
        juce::MidiBuffer block;
        block.ensureSize (4096);
        std::vector<std::pair<int, int>> out; // (status, controller) of what left the rules
        out.reserve (8);

        while (running.load())
        {
            {
                ScopedAllocationCount count;
                block.clear();
                block.addEvents (input, 0, -1, 0);
                live.processMidiBuffer (block);
                allocations += count.get();
            }

            out.clear();
            for (const auto m : block)
                out.emplace_back (m.data[0], m.data[1]);

            const bool isA = out.size() == 1 && out[0] == std::make_pair (0xb0, 8);
            const bool isB = out.size() == 1 && out[0] == std::make_pair (0xb1, 7);
            if (! isA && ! isB)
                ++torn;
            ++blocks;
        }
    });

    for (int i = 0; i < 3000; ++i)
    {
        live.copyFrom ((i & 1) != 0 ? a : b, false);
        if ((i & 63) == 0)
            std::this_thread::yield();
    }

    const auto blocksAtEnd = blocks.load();
    while (blocks.load() < blocksAtEnd + 2)
        std::this_thread::yield();
    running = false;
    audio.join();

    EXPECT_GT (blocks.load(), 100);
    EXPECT_EQ (torn.load(), 0);
    EXPECT_EQ (allocations.load(), 0);
    EXPECT_EQ (run (live, eventsOf (input)), (std::vector<Event> { cc (1, 8, 1, 1) })); // the last set was A
}
