/*
 * Checks the rule that decides whether an arriving MIDI message counts as a given trigger, with
 * one table of message pairs run through midiMessageMatchesTrigger. The channels must agree for a
 * match. The strict form tells note-on from note-off and compares program numbers, while the loose
 * form ignores both differences. Clock and system exclusive messages match nothing, not even
 * themselves.
 */
#include "engine/midi/MidiTriggerMatch.h"
#include <gtest/gtest.h>

namespace
{
using M = juce::MidiMessage;

M noteOnMessage (int ch, int note, int vel) { return M::noteOn (ch, note, (juce::uint8) vel); }
// The status byte counts channels from 0 while the callers count from 1, so channel 2 gives 0x81.
M noteOffRaw (int ch, int note) { return M (0x80 | (ch - 1), note, 64); }
// Built from raw bytes to keep the note-on status 0x90 with velocity 0, which has to be treated as
// a note-off.
M noteOnZero (int ch, int note) { return M (0x90 | (ch - 1), note, 0); }
M ccMessage (int ch, int number, int value) { return M::controllerEvent (ch, number, value); }
M program (int ch, int number) { return M::programChange (ch, number); }

struct Case
{
    // Printed when a row fails, as the rows share a single check.
    const char* what;
    // The first is the trigger and the second the arriving message. The order matters when reading
    // the rows: in "note-off trigger fires on note-on velocity 0" the note-off is the trigger.
    M first, second;
    // With loose set, program 5 matches program 9 on the same channel; without it, it does not. In
    // the strict form matchValue decides about controllers: number 7 with values 100 and 1 matches
    // only when it is false.
    bool loose, matchValue, expected;
};

// The four callers: snapshot/cue triggers (false, true), duplicate check
// (false, false), controller dispatch (true, false).
const Case cases[] = {
    { "note-on trigger fires on the same note-on", noteOnMessage (1, 60, 100), noteOnMessage (1, 60, 5), false, true, true },
    { "note-on trigger ignores the same note's note-off", noteOnMessage (1, 60, 100), noteOffRaw (1, 60), false, true, false },
    { "note-on trigger ignores note-on velocity 0", noteOnMessage (1, 60, 100), noteOnZero (1, 60), false, true, false },
    { "note-on trigger ignores another note", noteOnMessage (1, 60, 100), noteOnMessage (1, 61, 100), false, true, false },
    { "note-off trigger fires on note-on velocity 0", noteOffRaw (1, 60), noteOnZero (1, 60), false, true, true },
    { "note-off trigger fires on note-off", noteOffRaw (2, 60), noteOffRaw (2, 60), false, true, true },
    { "note-off trigger ignores note-on", noteOffRaw (1, 60), noteOnMessage (1, 60, 1), false, true, false },
    { "velocity-0 trigger counts as note-off", noteOnZero (1, 60), noteOffRaw (1, 60), false, true, true },
    { "controller trigger needs the same value", ccMessage (1, 7, 100), ccMessage (1, 7, 99), false, true, false },
    { "controller trigger fires on same number and value", ccMessage (1, 7, 100), ccMessage (1, 7, 100), false, true, true },
    { "controller trigger ignores another number", ccMessage (1, 7, 100), ccMessage (1, 8, 100), false, true, false },
    { "duplicate check: same controller, other value", ccMessage (1, 7, 100), ccMessage (1, 7, 1), false, false, true },
    { "duplicate check: other controller", ccMessage (1, 7, 100), ccMessage (1, 9, 100), false, false, false },
    { "strict program change by number", program (1, 5), program (1, 5), false, true, true },
    { "strict program change other number", program (1, 5), program (1, 9), false, true, false },
    { "loose program change any number", program (1, 5), program (1, 9), true, false, true },
    { "loose program change across channels", program (1, 5), program (2, 5), true, false, false },
    { "loose note-off matches note-on same note", noteOffRaw (1, 64), noteOnMessage (1, 64, 90), true, false, true },
    { "loose note-on matches note-off same note", noteOnMessage (1, 64, 90), noteOnZero (1, 64), true, false, true },
    { "loose notes differ", noteOnMessage (1, 64, 90), noteOnMessage (1, 65, 90), true, false, false },
    { "loose note across channels", noteOnMessage (1, 64, 90), noteOnMessage (2, 64, 90), true, false, false },
    { "loose controller by number", ccMessage (3, 10, 1), ccMessage (3, 10, 127), true, false, true },
    { "channel 3 never matches channel 4", ccMessage (3, 10, 1), ccMessage (4, 10, 1), false, true, false },
    { "pitch bend by low data byte", M::pitchWheel (1, 0x2000), M::pitchWheel (1, 0x2000 + 128), false, true, true },
    { "pitch bend other low byte", M::pitchWheel (1, 0x2000), M::pitchWheel (1, 0x2001), false, true, false },
    { "aftertouch by note", M::aftertouchChange (1, 60, 3), M::aftertouchChange (1, 60, 99), false, true, true },
    { "clock never matches clock", M::midiClock(), M::midiClock(), false, true, false },
    { "clock never matches loosely", M::midiClock(), M::midiClock(), true, false, false },
    { "note against controller", noteOnMessage (1, 7, 100), ccMessage (1, 7, 100), true, false, false },
};
} // namespace

// Even with matchValue set, only a controller's value is compared. Aftertouch 3 and 99 on note 60
// match, and so do pitch bends 0x2000 and 0x2080, whose low seven bits are both 0; 0x2001 differs
// in those bits and does not.
TEST (MidiTriggerMatch, FollowsTheRulesOfEachCaller)
{
    // Uses EXPECT, so one failing row does not hide the rows after it.
    for (const auto& c : cases)
        EXPECT_EQ (midiMessageMatchesTrigger (c.first, c.second, c.loose, c.matchValue), c.expected) << c.what;
}

TEST (MidiTriggerMatch, SystemExclusiveNeverMatches)
{
    const juce::uint8 data[] = { 0x7f, 0x01 };
    auto sysex = juce::MidiMessage::createSysExMessage (data, 2);
    // The same message stands on both sides, so a refusal can only come from its kind and not from
    // a difference in content.
    EXPECT_FALSE (midiMessageMatchesTrigger (sysex, sysex, false, true));
    EXPECT_FALSE (midiMessageMatchesTrigger (sysex, sysex, true, false));
}
