/*
 * Cues that set a processor's gain, mutes, state, MIDI rules and routing are checked here against
 * simple test processors. The fixture registers a plug-in under id 5 and a chain under id 6 with
 * the host, and its helper puts a new cue in the list and aims it at a target. A test sets the
 * cue's fields, performs it through the list, tick by tick or in one run, and then reads the
 * result off the processor itself. Copies and stored forms are checked on cues that are never
 * fired.
 */
#include "cues/CueTestSupport.h"
#include "cues/actions/AudioRouteCue.h"
#include "cues/actions/CommentCue.h"
#include "cues/list/CueFactory.h"
#include "cues/actions/GainChangeCue.h"
#include "cues/actions/MidiMuteCue.h"
#include "cues/actions/MidiRouteCue.h"
#include "cues/actions/PluginStateCue.h"
#include "cues/list/CueIds.h"
#include "engine/ids/ProjectIds.h"
#include "engine/support/ProcessorTestSupport.h"

namespace
{
struct ProcessorCues : CueListFixture
{
    // Both processors carry the number the constructor registers them under. A mute cue holds
    // nothing but such ids, so the two numbers have to stay in step.
    TestProcessor plugin { nullptr, 5 }, chain { nullptr, 6 };

    ProcessorCues()
    {
        // The host gets the address of a member, so the entry is good for as long as the fixture
        // lives.
        host.plugins[5] = &plugin;
        host.chains[6] = &chain;
    }

    // Inserts a new cue at the end of the list and hands it back for the test to fill in. The list
    // holds the cue from then on, so a test must not delete it.
    template <typename CueType>
    CueType* add (VrProcessorBase* target = nullptr)
    {
        auto* cue = new CueType();
        list.insertCue (cue, -1, false);
        // Decided at compile time, so a cue type not derived from PluginCueAction needs no
        // setTargetProcessor. A target passed for such a type is dropped without a word.
        if constexpr (std::is_base_of_v<PluginCueAction, CueType>)
            cue->setTargetProcessor (target, false);
        return cue;
    }
};
} // namespace

TEST_F (ProcessorCues, TheFactoryMakesEachTypeAndCopiesKeepTheirSettings)
{
    const std::pair<int, const char*> types[] = { { 19, "Re-Route Audio" },
                                                  { 20, "Change Plugin Gain" },
                                                  { 21, "Change Bypass & On/Off state of plugin" },
                                                  { 24, "Change Midi Routing" },
                                                  { 25, "Midi Mute Cue" },
                                                  { 27, "Comment" } };
    for (auto [id, name] : types)
    {
        // The factory returns a bare pointer that the caller has to own.
        std::unique_ptr<Cue> cue (CueFactory::createCueOfType (id));
        ASSERT_NE (cue, nullptr);
        EXPECT_EQ (cue->getCueTypeId(), id);
        EXPECT_EQ (cue->getDefaultName(), juce::String (name)) << id;
        std::unique_ptr<Cue> copy (cue->createCopy());
        // typeid on the dereferenced pointers compares the dynamic types. A cue class that forgot
        // its own createCopy and inherited one making a base cue would fail here.
        EXPECT_EQ (typeid (*copy), typeid (*cue)) << id;
    }

    GainChangeCue gain;
    gain.inputGain = 0.5f;
    gain.outputGain = 2.0f;
    gain.audioMute = true;
    std::unique_ptr<GainChangeCue> gainCopy (dynamic_cast<GainChangeCue*> (gain.createCopy()));
    EXPECT_FLOAT_EQ (gainCopy->inputGain, 0.5f);
    EXPECT_FLOAT_EQ (gainCopy->outputGain, 2.0f);
    EXPECT_TRUE (gainCopy->audioMute);

    MidiMuteCue mute;
    mute.setMidiMute (5, true, false);
    // An entry that says "not muted" is still an entry. It reads false just as the absent id 99
    // does, so the count of 2 is what shows that it was copied.
    mute.setMidiMute (1234567, false, false);
    std::unique_ptr<MidiMuteCue> muteCopy (dynamic_cast<MidiMuteCue*> (mute.createCopy()));
    EXPECT_EQ (muteCopy->getNumEntries(), 2);
    EXPECT_TRUE (muteCopy->getMidiMute (5));
    EXPECT_FALSE (muteCopy->getMidiMute (1234567));
    EXPECT_FALSE (muteCopy->getMidiMute (99));

    MidiRouteCue route;
    // One flag is switched off and its neighbour recallZones left on, so a copy that fell back to
    // the defaults or mixed the flags up would show.
    route.recallFilters = false;
    route.midiProps.keyZone.lowerNote = 40;
    route.midiProps.midiThru = true;
    std::unique_ptr<MidiRouteCue> routeCopy (dynamic_cast<MidiRouteCue*> (route.createCopy()));
    EXPECT_FALSE (routeCopy->recallFilters);
    EXPECT_TRUE (routeCopy->recallZones);
    EXPECT_EQ (routeCopy->midiProps.keyZone.lowerNote.load(), 40);
    EXPECT_TRUE (routeCopy->midiProps.midiThru.load());
}

TEST_F (ProcessorCues, MissingKeysReadAsUnityGainAndEveryStateFlagOn)
{
    GainChangeCue gain;
    EXPECT_FLOAT_EQ (gain.inputGain, 0.0f);
    EXPECT_FLOAT_EQ (gain.outputGain, 0.0f);
    // The tree has no properties at all. A new cue holds gain 0, yet a missing key reads as 1, so
    // the value used for a missing key is separate from the member's initial value.
    gain.loadFromTree (juce::ValueTree (CueIds::VRCue), false);
    EXPECT_FLOAT_EQ (gain.inputGain, 1.0f);
    EXPECT_FLOAT_EQ (gain.outputGain, 1.0f);
    EXPECT_FALSE (gain.audioMute);

    PluginStateCue state;
    EXPECT_TRUE (state.enableProcessing);
    EXPECT_FALSE (state.bypass || state.audioMute || state.midiMute);
    state.loadFromTree (juce::ValueTree (CueIds::VRCue), false);
    // Missing keys also switch on bypass and both mutes, which a new cue has off.
    EXPECT_TRUE (state.enableProcessing && state.bypass && state.audioMute && state.midiMute);

    // A stored list of mutes replaces the one held.
    MidiMuteCue mute;
    mute.setMidiMute (7, true, false);
    juce::ValueTree tree (CueIds::VRCue), states ("MuteStates");
    // The property name is the processor id as text and the value is the mute. Id 7 was held
    // before loading, so a count of 1 means it was dropped and not merged.
    states.setProperty ("12", true, nullptr);
    tree.appendChild (states, nullptr);
    mute.loadFromTree (tree, false);
    EXPECT_EQ (mute.getNumEntries(), 1);
    EXPECT_TRUE (mute.getMidiMute (12));
}

TEST_F (ProcessorCues, AGainCueRampsInEqualStepsAndMutesOnlyAtTheEnd)
{
    auto* cue = add<GainChangeCue> (&plugin);
    cue->inputGain = 0.5f;
    cue->outputGain = 2.0f;
    cue->audioMute = true;
    // At 5 ms a tick, 100 ms make 20 steps. The input goes from 1 to 0.5 in steps of 0.5 / 20 =
    // 0.025, the output from 1 to 2 in steps of 1 / 20 = 0.05.
    cue->setDuration (100);

    list.fireCue (cue, false);
    for (int step = 1; step <= 20; ++step)
    {
        tickList();
        EXPECT_NEAR (plugin.getInputGain(), 1.0 - 0.025 * step, 1.0e-5) << step;
        EXPECT_NEAR (plugin.getOutputGain(), 1.0 + 0.05 * step, 1.0e-5) << step;
        EXPECT_FALSE (plugin.isAudioMuted()) << step;
    }
    // One tick more than there are steps ends the cue. The gains are now compared exactly, because
    // twenty added floats may miss the target by a rounding error, and the mute comes on here and
    // not before.
    tickList();
    EXPECT_EQ (plugin.getInputGain(), 0.5f);
    EXPECT_EQ (plugin.getOutputGain(), 2.0f);
    EXPECT_TRUE (plugin.isAudioMuted());
}

TEST_F (ProcessorCues, GainFadesOfAnyLengthEndExactlyOnTheTargetWithoutOvershoot)
{
    // 0: at once; 1..4 ms: one step (a plain division by fade / 5 would
    // divide by zero); 7 ms: two steps (a step of the whole difference
    // would overshoot in the second).
    for (juce::int64 fade : { 0, 1, 4, 7, 12 })
    {
        // The same plug-in serves each fade length, so its gains go back to the far ends first.
        // Otherwise the second fade would start on its target and prove nothing.
        plugin.setInputGain (1.0f);
        plugin.setOutputGain (0.0f);
        plugin.setAudioMuted (false, false);
        auto* cue = add<GainChangeCue> (&plugin);
        cue->inputGain = 0.0f;
        cue->outputGain = 1.0f;
        cue->setDuration (fade);

        list.fireCue (cue, false);
        float lowestIn = 1.0f, highestOut = 0.0f;
        // The limit of 20 ticks, 100 ms against a longest fade of 12 ms, turns a cue that never
        // ends into a failure instead of a hang.
        for (int tick = 0; tick < 20 && cue->isRunningFlagSet(); ++tick)
        {
            tickList();
            // The extremes are gathered after each tick, since an overshoot that the last step
            // corrects would not show in the final gain.
            lowestIn = std::min (lowestIn, plugin.getInputGain());
            highestOut = std::max (highestOut, plugin.getOutputGain());
            // std::min keeps its first argument when the second is not a number, so a division of
            // zero by zero would slip past the extremes without this check.
            EXPECT_TRUE (std::isfinite (plugin.getInputGain())) << fade;
        }
        EXPECT_FALSE (cue->isRunningFlagSet()) << fade;
        EXPECT_EQ (plugin.getInputGain(), 0.0f) << fade;
        EXPECT_EQ (plugin.getOutputGain(), 1.0f) << fade;
        EXPECT_GE (lowestIn, 0.0f) << fade;
        EXPECT_LE (highestOut, 1.0f) << fade;
    }
}

TEST_F (ProcessorCues, AStateCueSetsTheFourFlagsAndLeavesAnIsolatedTargetAlone)
{
    auto* cue = add<PluginStateCue> (&plugin);
    cue->enableProcessing = false;
    cue->bypass = true;
    cue->audioMute = true;
    cue->midiMute = true;

    // Isolation is tested first, while the flags still have their initial values, so that a change
    // made in spite of it would show.
    plugin.setIsolated (true, false);
    EXPECT_EQ (run (cue), 1);
    EXPECT_TRUE (plugin.isProcessingEnabled());
    EXPECT_FALSE (plugin.isBypassed() || plugin.isAudioMuted() || plugin.isMidiMuted());

    plugin.setIsolated (false, false);
    run (cue);
    EXPECT_FALSE (plugin.isProcessingEnabled());
    EXPECT_TRUE (plugin.isBypassed() && plugin.isAudioMuted() && plugin.isMidiMuted());

    // A target that is gone: the cue finishes without doing anything.
    cue->setTargetProcessor (nullptr, false);
    EXPECT_EQ (run (cue), 1);
}

TEST_F (ProcessorCues, AMidiMuteCueSkipsIsolatedAndMissingProcessors)
{
    TestProcessor isolatedChain (nullptr, 7);
    host.chains[7] = &isolatedChain;
    isolatedChain.setIsolated (true, false);

    auto* cue = add<MidiMuteCue>();
    cue->setMidiMute (5, true, false);
    cue->setMidiMute (6, true, false);
    cue->setMidiMute (7, true, false);
    // Id 8 is registered nowhere. The cue has to pass over it and still finish.
    cue->setMidiMute (8, true, false);
    EXPECT_EQ (run (cue), 1);

    EXPECT_TRUE (plugin.isMidiMuted());
    EXPECT_TRUE (chain.isMidiMuted());
    EXPECT_FALSE (isolatedChain.isMidiMuted());
}

TEST_F (ProcessorCues, AMidiRouteCueRecallsOnlyTheGroupsItIsToldTo)
{
    auto* cue = add<MidiRouteCue> (&plugin);
    auto& stored = cue->midiProps;
    stored.keyZone.keyZoneEnabled = true;
    stored.keyZone.lowerNote = 36;
    stored.keyZone.upperNote = 60;
    stored.midiMute = true;
    stored.modifiers.modifiersEnabled = true;
    stored.modifiers.transpose = 12;
    stored.filter.filterEnabled = true;
    stored.filter.addEntry (MidiFilterEntry());
    stored.setChannel (3, true, false);
    stored.midiThru = true;

    // Only recallZones keeps its initial value of true, so the key zone is the one group that may
    // reach the plug-in.
    cue->recallPatch = cue->recallMute = cue->recallModifiers = cue->recallFilters = false;
    run (cue);

    // A reference, not a copy: the checks after the later runs read the plug-in's current rules
    // through it.
    const auto& rules = plugin.getMidiProperties();
    EXPECT_TRUE (rules.keyZone.keyZoneEnabled.load());
    EXPECT_EQ (rules.keyZone.lowerNote.load(), 36);
    EXPECT_EQ (rules.keyZone.upperNote.load(), 60);
    EXPECT_FALSE (plugin.isMidiMuted());
    EXPECT_FALSE (rules.modifiers.modifiersEnabled.load());
    EXPECT_EQ (rules.modifiers.transpose.load(), 0);
    EXPECT_FALSE (rules.filter.filterEnabled.load());
    EXPECT_EQ (rules.filter.getNumEntries(), 0);
    // Channels and thru have no flag of their own. They travel with recallPatch, as the last run
    // shows by recalling that group alone.
    EXPECT_TRUE (rules.getChannels().isEmpty());
    EXPECT_FALSE (rules.midiThru.load());

    // Everything: without an engine the routing itself is left out, but the
    // channels, thru, mute, modifiers and filters follow.
    cue->recallPatch = cue->recallMute = cue->recallModifiers = cue->recallFilters = true;
    run (cue);
    EXPECT_TRUE (plugin.isMidiMuted());
    EXPECT_EQ (rules.modifiers.transpose.load(), 12);
    EXPECT_TRUE (rules.filter.filterEnabled.load());
    EXPECT_EQ (rules.filter.getNumEntries(), 1);
    EXPECT_EQ (rules.getChannels(), juce::Array<int> { 3 });
    EXPECT_TRUE (rules.midiThru.load());

    // Thru switched off by a recall: the next block flushes what thru let by.
    stored.midiThru = false;
    // recallPatch stays on from the step before, so the change of thru can come from that group
    // only.
    cue->recallMute = cue->recallModifiers = cue->recallFilters = cue->recallZones = false;
    run (cue);
    EXPECT_FALSE (rules.midiThru.load());
    EXPECT_TRUE (rules.thruReleased.load());
}

TEST_F (ProcessorCues, ACommentCueFinishesAtOnceAndOnlyNamesItself)
{
    auto* cue = add<CommentCue>();
    cue->setComment ("Act two");
    EXPECT_EQ (cue->getDefaultName(), "Act two");
    EXPECT_EQ (run (cue), 1);
    EXPECT_TRUE (cue->takeNeedsRepaint());

    juce::ValueTree tree (CueIds::VRCue);
    cue->saveToTree (tree);
    CommentCue read;
    // The name is not set on the cue that reads: both its comment and its display name have to
    // come out of the tree.
    read.loadFromTree (tree, true);
    EXPECT_EQ (read.getComment(), "Act two");
    EXPECT_EQ (read.getDisplayName(), "Act two");

    // An erased comment names the cue after its type again.
    cue->setComment ({});
    EXPECT_EQ (cue->getDisplayName(), "Comment");
}

TEST_F (ProcessorCues, AnAudioRouteCueOnAnIsolatedTargetChangesNothing)
{
    auto* cue = add<AudioRouteCue> (&plugin);
    // The name is made from the target's, so it has to be up to date as soon as the target is set.
    EXPECT_EQ (cue->getDefaultName(), "Change routing on " + plugin.getName());
    cue->audioMute = true;
    // The mute stands in for the whole cue here: it must hold back while the plug-in is isolated
    // and come through on the next run.
    plugin.setIsolated (true, false);
    EXPECT_EQ (run (cue), 1);
    EXPECT_FALSE (plugin.isAudioMuted());

    plugin.setIsolated (false, false);
    run (cue);
    EXPECT_TRUE (plugin.isAudioMuted());
}
