// The action cues on the real engine: cues fired in the cue list manager's
// lists and performed by its own 5 ms tick, acting on hosted test plug-ins
// (gain and synth), the router, the graph player, the global snapshots, the
// controllers and the user interface's recall interface; what they change
// is checked in the model and in the rendered audio.
#include "cues/CueEngineRig.h"
#include "control/ControllerManager.h"
#include "control/maps/ControllerMap.h"
#include "cues/actions/AudioRouteCue.h"
#include "cues/actions/CommentCue.h"
#include "cues/actions/ControllerMapCue.h"
#include "cues/actions/CueControlCue.h"
#include "cues/actions/GainChangeCue.h"
#include "cues/actions/GlobalSnapshotCue.h"
#include "cues/actions/MidiMuteCue.h"
#include "cues/actions/MidiRouteCue.h"
#include "cues/actions/MidiSendCue.h"
#include "cues/actions/PluginSnapshotCue.h"
#include "cues/actions/PluginStateCue.h"
#include "cues/actions/TempoChangeCue.h"
#include "cues/actions/ViewSetCue.h"
#include "cues/actions/WorkspaceCue.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "cues/list/CueIds.h"
#include "engine/ids/ProjectIds.h"
#include "engine/support/GraphTestSupport.h"
#include "library/snapshots/GlobalSnapshot.h"
#include "engine/hosting/PluginSnapshotList.h"

namespace
{
using CueTypesOnTheEngine = CueEngineRig;

/** While the cue runs, the values a reading takes (rounded to 1/1000). */
std::set<int> valuesWhileRunning (Cue* cue, const std::function<double()>& read)
{
    std::set<int> seen;
    TestHelpers::runMessageLoopUntil ([&] {
        seen.insert (juce::roundToInt (read() * 1000.0));
        return ! cue->isRunningFlagSet();
    }, 5000);
    return seen;
}

bool anyStrictlyBetween (const std::set<int>& values, double low, double high)
{
    for (auto v : values)
        if (v > juce::roundToInt (low * 1000.0) && v < juce::roundToInt (high * 1000.0))
            return true;
    return false;
}
} // namespace

TEST_F (CueTypesOnTheEngine, ProcessorCuesChangeWhatIsHeard)
{
    auto* gain = addWiredGain();
    ASSERT_NE (gain, nullptr);
    EXPECT_NEAR (render().first, 0.5f, 1.0e-4f);

    // The output gain ramps down to a half over 50 ms; the mute stays off.
    auto* ramp = add (new GainChangeCue());
    ramp->setTargetProcessor (gain, false);
    ramp->inputGain = 1.0f;
    ramp->outputGain = 0.5f;
    ramp->setDuration (50);
    list->fireCue (ramp, false);
    EXPECT_TRUE (anyStrictlyBetween (valuesWhileRunning (ramp, [gain] { return gain->getOutputGain(); }), 0.5, 1.0))
        << "the gain ramps";
    EXPECT_EQ (gain->getOutputGain(), 0.5f);
    EXPECT_NEAR (render().first, 0.25f, 1.0e-4f);

    // Audio mute on, then everything back on.
    auto* mute = add (new PluginStateCue());
    mute->setTargetProcessor (gain, false);
    mute->audioMute = true;
    ASSERT_TRUE (fireAndWait (mute));
    EXPECT_TRUE (gain->isAudioMuted());
    EXPECT_EQ (render().first, 0.0f);
    mute->audioMute = false;
    ASSERT_TRUE (fireAndWait (mute));
    EXPECT_NEAR (render().first, 0.25f, 1.0e-4f);

    // An audio route cue holding the plug-in wired to output 1 moves it there.
    auto* route = add (new AudioRouteCue());
    route->setTargetProcessor (gain, false);
    router->disconnectOutput (idOf (gain), 0, true, 0);
    router->addConnection (idOf (gain), Router::hardwareOutputNodeId, 0, 1, 0);
    router->captureProcessorAudioPatch (gain, &route->audioPatch);
    router->disconnectOutput (idOf (gain), 0, true, 0);
    router->addConnection (idOf (gain), Router::hardwareOutputNodeId, 0, 0, 0);
    EXPECT_EQ (route->getDefaultName(), "Change routing on " + gain->getName());
    ASSERT_TRUE (fireAndWait (route));
    const auto [out0, out1] = render();
    EXPECT_EQ (out0, 0.0f);
    EXPECT_NEAR (out1, 0.25f, 1.0e-4f);

    // None of them touches an isolated plug-in.
    gain->setIsolated (true, false);
    ramp->outputGain = 1.0f;
    ramp->setDuration (0);
    ASSERT_TRUE (fireAndWait (ramp));
    EXPECT_EQ (gain->getOutputGain(), 0.5f);
}

TEST_F (CueTypesOnTheEngine, SnapshotCuesFadeAndRecallThePlugin)
{
    auto* gain = addWiredGain();
    ASSERT_NE (gain, nullptr);

    setGain (gain, 0.5f);
    auto* half = gain->getSnapshotList().addNewSnapshot ("Half");
    setGain (gain, 0.25f);
    auto* quiet = snapshots->addNewSnapshot ("Quiet");
    ASSERT_NE (quiet, nullptr);
    setGain (gain, 1.0f);

    // The plug-in's snapshot, over 100 ms.
    auto* pluginCue = add (new PluginSnapshotCue());
    pluginCue->setTargetProcessor (gain, false);
    pluginCue->setSnapshot (half, false);
    pluginCue->setDuration (100);
    list->fireCue (pluginCue, false);
    EXPECT_TRUE (anyStrictlyBetween (valuesWhileRunning (pluginCue, [gain] { return gainOf (gain); }), 0.5, 1.0))
        << "the parameter fades";
    EXPECT_NEAR (gainOf (gain), 0.5f, 1.0e-5f);
    EXPECT_EQ (gain->getSnapshotList().getCurrentSnapshot(), half);
    EXPECT_NEAR (render().first, 0.25f, 1.0e-4f);

    // The global snapshot morphs over 100 ms, then is recalled whole.
    auto* globalCue = add (new GlobalSnapshotCue());
    globalCue->setGlobalSnapshot (quiet, false);
    EXPECT_EQ (globalCue->getDefaultName(), "Quiet");
    globalCue->setDuration (100);
    list->fireCue (globalCue, false);
    EXPECT_TRUE (anyStrictlyBetween (valuesWhileRunning (globalCue, [gain] { return gainOf (gain); }), 0.25, 0.5))
        << "the parameter morphs";
    EXPECT_NEAR (gainOf (gain), 0.25f, 1.0e-5f);
    EXPECT_EQ (snapshots->getActiveSnapshot(), quiet);
    EXPECT_EQ (gain->getActiveFadeCue(), nullptr);
    EXPECT_NEAR (render().first, 0.125f, 1.0e-4f);

    // Without a fade the recall comes at once; a deleted snapshot changes nothing.
    setGain (gain, 1.0f);
    globalCue->setDuration (0);
    ASSERT_TRUE (fireAndWait (globalCue));
    EXPECT_NEAR (gainOf (gain), 0.25f, 1.0e-5f);
    snapshots->removeSnapshot (quiet);
    setGain (gain, 1.0f);
    globalCue->setDuration (100);
    ASSERT_TRUE (fireAndWait (globalCue));
    EXPECT_EQ (gainOf (gain), 1.0f);
}

// A VST3 plug-in takes its state only on the message thread, while the cues
// run on the manager's tick: both snapshot cues hand their recalls over, and
// end once the state is in.
TEST_F (CueTypesOnTheEngine, SnapshotCuesSetThePluginStateOnTheMessageThread)
{
    const TestPlugins::EventLog events;
    auto* gain = addWiredGain();
    ASSERT_NE (gain, nullptr);

    setGain (gain, 0.5f);
    auto* half = gain->getSnapshotList().addNewSnapshot ("Half");
    setGain (gain, 0.25f);
    auto* quiet = snapshots->addNewSnapshot ("Quiet");
    ASSERT_NE (quiet, nullptr);
    setGain (gain, 1.0f);

    auto* pluginCue = add (new PluginSnapshotCue());
    pluginCue->setTargetProcessor (gain, false);
    pluginCue->setSnapshot (half, false);
    auto* globalCue = add (new GlobalSnapshotCue());
    globalCue->setGlobalSnapshot (quiet, false);

    // With and without a fade: the recall at a fade's end is handed over too.
    for (const int fadeMs : { 0, 50 })
    {
        SCOPED_TRACE ("fade " + juce::String (fadeMs) + " ms");
        pluginCue->setDuration (fadeMs);
        globalCue->setDuration (fadeMs);

        ASSERT_TRUE (fireAndWait (pluginCue));
        EXPECT_NEAR (gainOf (gain), 0.5f, 1.0e-5f) << "the plug-in snapshot is in when its cue has ended";
        ASSERT_TRUE (fireAndWait (globalCue));
        EXPECT_NEAR (gainOf (gain), 0.25f, 1.0e-5f) << "the global snapshot is in when its cue has ended";
    }

    int stateCalls = 0;
    for (const auto& e : events.read())
        if (e.event == "setState")
        {
            ++stateCalls;
            EXPECT_EQ (e.thread, TestPlugins::EventLog::messageThread()) << e.plugin << " took its state on another thread";
        }
    EXPECT_GE (stateCalls, 4) << "every recall sets the state";
}

TEST_F (CueTypesOnTheEngine, ATempoCueRampsThePlayersTempo)
{
    player->setTempoAndTimeSignature (4, 4, 100.0);
    auto* cue = add (new TempoChangeCue());
    cue->tempo = 120.0f;
    cue->timeSigUpper = 6;
    cue->timeSigLower = 8;
    cue->setDuration (100);
    list->fireCue (cue, false);
    EXPECT_TRUE (anyStrictlyBetween (valuesWhileRunning (cue, [this] { return player->getTempo(); }), 100.0, 120.0));
    EXPECT_EQ (player->getTempo(), 120.0);
    EXPECT_EQ (player->getTimeSigNumerator(), 6);
    EXPECT_EQ (player->getTimeSigDenominator(), 8);
}

TEST_F (CueTypesOnTheEngine, MidiCuesPlayAndMuteTheSynth)
{
    auto* synth = addSynth();
    ASSERT_NE (synth, nullptr);
    render();
    EXPECT_EQ (peakOfOutput0(), 0.0f);

    const auto send = [this, synth] (const juce::MidiMessage& message) {
        auto* cue = add (new MidiSendCue());
        cue->outputId = (int) idOf (synth);
        cue->midiData = message;
        return fireAndWait (cue);
    };

    ASSERT_TRUE (send (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127)));
    EXPECT_NEAR (peakOfOutput0(), 0.5f, 0.01f) << "the note sounds";
    ASSERT_TRUE (send (juce::MidiMessage::noteOff (1, 69)));
    render();
    EXPECT_EQ (peakOfOutput0(), 0.0f);

    auto* mute = add (new MidiMuteCue());
    mute->setMidiMute (synth->getProcessorId(), true, false);
    mute->setMidiMute (987654, true, false); // no such processor: skipped
    ASSERT_TRUE (fireAndWait (mute));
    EXPECT_TRUE (synth->isMidiMuted());
    ASSERT_TRUE (send (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127)));
    EXPECT_EQ (peakOfOutput0(), 0.0f) << "a MIDI-muted synth hears no note";

    mute->setMidiMute (synth->getProcessorId(), false, false);
    ASSERT_TRUE (fireAndWait (mute));
    ASSERT_TRUE (send (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127)));
    EXPECT_NEAR (peakOfOutput0(), 0.5f, 0.01f);
}

TEST_F (CueTypesOnTheEngine, ACueControlCueFiresAnotherListsCueThatIsHeard)
{
    auto* gain = addWiredGain();
    ASSERT_NE (gain, nullptr);
    auto* other = manager().addNewCueList();
    auto* halve = add (new GainChangeCue(), other);
    halve->setTargetProcessor (gain, false);
    halve->inputGain = 1.0f;
    halve->outputGain = 0.5f;
    add (new CommentCue(), other);
    other->setNextCue (halve);

    auto* control = add (new CueControlCue());
    control->controlAction = CueControlCue::goNext;
    control->externalListId = other->getCueUid();
    ASSERT_TRUE (fireAndWait (control));
    EXPECT_EQ (other->getCurrentCue(), halve);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([halve] { return ! halve->isRunningFlagSet(); }));
    EXPECT_NEAR (render().first, 0.25f, 1.0e-4f);
    EXPECT_EQ (other->getNextCue(), other->getChild (1));
}

TEST_F (CueTypesOnTheEngine, AMidiRouteCueWiresTheSynthAndItsKeyZoneKeepsNotesOut)
{
    auto* synth = addSynth();
    ASSERT_NE (synth, nullptr);

    // A node that plays note 60 at the start of every block.
    GraphTesting::TestNode::Options options;
    options.producesMidi = true;
    options.emitNoteAt = 0;
    auto* emitter = router->addNode (new GraphTesting::TestNode (options), 0);
    ASSERT_NE (emitter, nullptr);
    constexpr int midi = AudioProcessorGraphMultiThreaded::midiChannelIndex;

    // The cue holds the synth wired to the emitter, which it is not now.
    auto* route = add (new MidiRouteCue());
    route->setTargetProcessor (synth, false);
    ASSERT_TRUE (router->addConnection (emitter->nodeId, idOf (synth), midi, midi, 0));
    router->captureProcessorMidiPatch (synth, &route->midiPatch);
    router->disconnectOutput (emitter->nodeId, midi, true, 0);
    render();
    EXPECT_EQ (peakOfOutput0(), 0.0f);

    ASSERT_TRUE (fireAndWait (route));
    EXPECT_NE (router->getConnectionBetween (emitter->nodeId, midi, idOf (synth), midi), nullptr);
    render();
    EXPECT_GT (peakOfOutput0(), 0.3f) << "the synth plays the emitter's notes";

    // The same routing with a key zone above note 60: the held note ends
    // (the patch recall ends every note) and no new one gets through.
    route->midiProps.keyZone.keyZoneEnabled = true;
    route->midiProps.keyZone.lowerNote = 70;
    route->midiProps.keyZone.upperNote = 127;
    ASSERT_TRUE (fireAndWait (route));
    EXPECT_TRUE (synth->getMidiProperties().keyZone.keyZoneEnabled.load());
    render();
    EXPECT_EQ (peakOfOutput0(), 0.0f);

    // Only the zones recalled: back to the full keyboard.
    route->midiProps.keyZone.keyZoneEnabled = false;
    route->recallPatch = route->recallMute = route->recallModifiers = route->recallFilters = false;
    router->disconnectOutput (emitter->nodeId, midi, true, 0);
    ASSERT_TRUE (fireAndWait (route));
    EXPECT_EQ (router->getConnectionBetween (emitter->nodeId, midi, idOf (synth), midi), nullptr)
        << "the routing is left alone";
    EXPECT_FALSE (synth->getMidiProperties().keyZone.keyZoneEnabled.load());
}

// A plug-in cue finds its target (a plug-in first, else a chain) through
// the data module: in a list of the manager, in a list without a manager
// and with no list at all.
TEST_F (CueTypesOnTheEngine, APluginCueFindsItsTargetWhereverItIsFiredFrom)
{
    auto* gain = addWiredGain();
    ASSERT_NE (gain, nullptr);
    auto* chain = core->getChainManager().createChain ("Strings", {}, false, {}, false);
    ASSERT_NE (chain, nullptr);

    CueList withoutManager (*dataModule, nullptr);
    auto* inLooseList = new PluginStateCue();
    withoutManager.insertCue (inLooseList, -1, false);
    PluginStateCue withoutList;
    auto* inManagersList = add (new PluginStateCue());

    for (auto* target : { static_cast<VrProcessorBase*> (gain), static_cast<VrProcessorBase*> (chain) })
    {
        SCOPED_TRACE (target->getName());
        for (auto* cue : { inManagersList, inLooseList, &withoutList })
        {
            cue->setTargetProcessor (target, false);
            cue->setTargetProcessor (nullptr, false); // only the id is left ...
            juce::ValueTree tree (CueIds::VRCue);
            tree.setProperty (ProjectIds::PluginId, target->getProcessorId(), nullptr);
            cue->loadFromTree (tree, false);
            cue->start (*dataModule); // ... and firing finds the target by it
            EXPECT_EQ (cue->getTargetProcessor(), target);
        }
    }
}
