#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Tests an incoming MIDI message against a stored trigger (or a MIDI
    controller's learnt message).  Not symmetric: in the strict mode the kind
    of the first message decides the rule.

    Callers: snapshot and cue triggers pass (trigger, incoming, false, true);
    the duplicate-trigger check between cues passes (trigger, trigger, false,
    false); MIDI controller dispatch passes (incoming, learnt, true, false). */
bool midiMessageMatchesTrigger (const juce::MidiMessage& first, const juce::MidiMessage& second,
                                bool looseMatch, bool matchControllerValue);
