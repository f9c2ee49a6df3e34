// Global snapshots of a whole rig with hosted test plug-ins: capture, change
// everything, recall through filters (checking the model and the rendered
// audio), the policy for processors added later, the morph block by block,
// a plug-in removed in the middle of a morph, and a MIDI note that recalls.
#include "base/ProgramSettings.h"
#include "control/ControllerManager.h"
#include "control/maps/ControllerMap.h"
#include "engine/AudioCore.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ChainSettingsData.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/ids/ProjectIds.h"
#include "engine/ids/SettingsKeys.h"
#include "engine/ids/SnapshotFilterIds.h"
#include "engine/midi/MidiHandler.h"
#include "engine/player/GraphProcessor.h"
#include "engine/processors/VrProcessorBaseMidiProperties.h"
#include "engine/routing/Router.h"
#include "library/DataModule.h"
#include "library/plugins/PluginSlots.h"
#include "library/snapshots/GlobalSnapshot.h"
#include "library/snapshots/GlobalSnapshotList.h"
#include "library/snapshots/SnapshotUiHost.h"
#include "library/snapshots/SnapshotWorkspace.h"
#include "plugins/TestPlugins.h"
#include "support/HostedRig.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include "support/TestMidiPortSystem.h"
#include <gtest/gtest.h>
#include <atomic>

namespace
{
/** A user interface that records what global snapshots ask of it. */
struct FakeUiHost : SnapshotUiHost
{
    // Stands in for a window layout by keeping just a view set id, and writes each recall to the
    // host's log where a test can read it.
    struct Workspace : SnapshotWorkspace
    {
        explicit Workspace (FakeUiHost& h) : host (h) {}
        void storeCurrentLayout() override { viewSetId = host.currentViewSet; }
        void recall (bool restoreViewSet) override
        {
            host.log.add ("workspace" + juce::String (restoreViewSet ? " with view set " + juce::String (viewSetId) : ""));
        }
        int getStoredViewSetId() const override { return viewSetId; }
        void writeToValueTree (juce::ValueTree& out) const override { out.setProperty (ProjectIds::storedViewSetId, viewSetId, nullptr); }
        // A node without the property gives -1, the same as a workspace that has stored nothing
        // yet.
        void readFromValueTree (const juce::ValueTree& in) override { viewSetId = in.getProperty (ProjectIds::storedViewSetId, -1); }

        // The host has to outlive its workspaces. In the fixture the user interface is declared
        // before the list for that reason, and the list is reset first.
        FakeUiHost& host;
        int viewSetId = -1;
    };

    std::unique_ptr<SnapshotWorkspace> createWorkspace() override { return std::make_unique<Workspace> (*this); }
    // Used when a view set is recalled without its workspace. The text differs from that of
    // Workspace::recall, so the log shows which way a recall took.
    void recallViewSetById (int id) override { log.add ("view set " + juce::String (id)); }
    void recallWorkspaceById (int id) override { log.add ("workspace " + juce::String (id)); }

    // Tests set this before they capture; storeCurrentLayout() copies it into the workspace.
    int currentViewSet = 0;
    juce::StringArray log;
};

// The core, router, player and data module come from HostedRig. The fixture adds the snapshot
// list, which has to be made after start() and destroyed before stop().
class GlobalSnapshotRecallTest : public ::testing::Test, protected HostedRig
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // the plug-in.
        ASSERT_NE (gainType(), nullptr) << "the gain test plug-in is not built";
        // Tests below change both settings, so each test sets them to known values before it
        // starts.
        ProgramSettings::get().setValue (SettingsKeys::gsDoBypassWhenNoData, false);
        ProgramSettings::get().setValue (SettingsKeys::defaultGsFilterState, SettingsKeys::gsFilterUnFiltered);

        start();
        list = std::make_unique<GlobalSnapshotList> (dataModule.get(), &ui);
    }

    void TearDown() override
    {
        list.reset();
        stop();
    }

    // Builds a chain of two gain plug-ins from hardware input 1 to hardware output 1. Tests put a
    // single plug-in on channel 0, so render().first is the single plug-in's sound and
    // render().second the chain's.
    ProcessorChain* makeChain()
    {
        auto* chain = core->getChainManager().createChain ("Strings", {}, false, {}, false);
        for (int i = 0; i < 2; ++i)
            addGain (chain);
        router->addConnection (Router::hardwareInputNodeId, idOf (chain), 1, 0, 0);
        router->addConnection (idOf (chain), Router::hardwareOutputNodeId, 0, 1, 0);
        return chain;
    }

    // The index is looked up by name because the plug-in also has many MIDI controller parameters.
    // If the name is missing, the failure is recorded and 0 is returned so that the caller can
    // finish.
    static int gainIndex (PluginContainer* plugin)
    {
        for (int i = 0; i < plugin->getNumParameters(); ++i)
            if (plugin->getParameterName (i) == "Gain")
                return i;
        ADD_FAILURE() << "no Gain parameter";
        return 0;
    }
    static float gainOf (PluginContainer* p) { return p->getParameter (gainIndex (p)); }
    static void setGain (PluginContainer* p, float v) { p->setParameter (gainIndex (p), v); }

    // The new map is not made active; a test that needs that calls setActiveMap itself.
    ControllerMap* addMap()
    {
        auto* controllers = dataModule->getControllerManager();
        return controllers->getMaps().add (new ControllerMap (*dataModule));
    }

    TemporaryAppDataFolder appData;
    ScriptedPrompts prompts;
    FakeUiHost ui;
    std::unique_ptr<GlobalSnapshotList> list;
};

/** One aspect of the rig: how the test changes it, and whether it holds
    the captured value. */
struct Aspect
{
    // The flag that keeps this aspect out of a recall when it is set in the snapshot's filter.
    const juce::Identifier* id;
    // Has to leave a value other than the captured one, also when it runs on an aspect that is
    // already changed.
    std::function<void()> change;
    std::function<bool()> isAsCaptured;
};
} // namespace

TEST_F (GlobalSnapshotRecallTest, EveryAspectIsRecalledUnlessTheFilterKeepsIt)
{
    auto* solo = addGain();
    ASSERT_NE (solo, nullptr);
    ASSERT_TRUE (router->addConnection (Router::hardwareInputNodeId, idOf (solo), 0, 0, 0));
    ASSERT_TRUE (router->addConnection (idOf (solo), Router::hardwareOutputNodeId, 0, 0, 0));
    auto* chain = makeChain();
    auto* first = chain->getPlugin (0);
    auto* mapA = addMap();
    auto* mapB = addMap();
    auto* controllers = dataModule->getControllerManager();

    // The captured rig.
    setGain (solo, 0.5f);
    solo->setOutputGain (0.8f, false);
    chain->setManualDelayMs (20.0f);
    player->setTempo (100.0);
    player->setTimeSigNumerator (3);
    controllers->setActiveMap (mapA);
    ui.currentViewSet = 7;

    // Each row moves one part of the rig away from its captured value and can tell whether it is
    // back. In the round after an aspect was kept, its change runs on the changed value, so it
    // must bear repeating: setting the tempo to 140 twice still is not 100. The plug-in's
    // parameter is compared with a tolerance, the plain model values exactly.
    const Aspect aspects[] = {
        { &SnapshotFilterIds::pluginSettings, [&] { setGain (solo, 0.25f); }, [&] { return std::abs (gainOf (solo) - 0.5f) < 1.0e-4f; } },
        { &SnapshotFilterIds::pluginGain, [&] { solo->setOutputGain (0.3f, false); }, [&] { return solo->getOutputGain() == 0.8f; } },
        { &SnapshotFilterIds::bypassProcessing, [&] { solo->setBypassed (true, false); }, [&] { return ! solo->isBypassed(); } },
        { &SnapshotFilterIds::audioMute, [&] { first->setAudioMuted (true, false); }, [&] { return ! first->isAudioMuted(); } },
        { &SnapshotFilterIds::midiMute, [&] { solo->setMidiMuted (true, false); }, [&] { return ! solo->isMidiMuted(); } },
        { &SnapshotFilterIds::chainSettings, [&] { chain->setManualDelayMs (50.0f); }, [&] { return chain->getManualDelayMs() == 20.0f; } },
        { &SnapshotFilterIds::chainOrder, [&] { chain->movePlugin (1, first); }, [&] { return chain->getPlugin (0) == first; } },
        { &SnapshotFilterIds::audioPatch, [&] { router->disconnectOutput (idOf (solo), 0, true, 0); },
          [&] { return router->getConnectionBetween (idOf (solo), 0, Router::hardwareOutputNodeId, 0) != nullptr; } },
        { &SnapshotFilterIds::tempoSync, [&] { player->setTempo (140.0); player->setTimeSigNumerator (7); },
          [&] { return player->getTempo() == 100.0 && player->getTimeSigNumerator() == 3; } },
        { &SnapshotFilterIds::controllerMap, [&] { controllers->setActiveMap (mapB); }, [&] { return controllers->getActiveMap() == mapA; } },
    };

    // The capture comes before the first change. It holds three plug-ins, the single one and the
    // two in the chain, and one chain.
    auto* snapshot = list->addNewSnapshot ("Captured");
    ASSERT_NE (snapshot, nullptr);
    EXPECT_EQ (snapshot->getPluginEntries().size(), 3);
    EXPECT_EQ (snapshot->getChainEntries().size(), 1);
    // An input level of 0.5 times the gain 0.5 times the output gain 0.8 gives 0.2.
    EXPECT_EQ (render().first, 0.5f * 0.5f * 0.8f) << "the captured rig's sound";

    // Ten rounds, each keeping one aspect and recalling the other nine, so a flag that also guards
    // a neighbour's state is found.
    for (const auto& kept : aspects)
    {
        // Clears the flags copied from the default filter and the one set in the previous round,
        // so exactly one aspect is kept.
        snapshot->getFilter().filterNothing ({}, {});
        snapshot->getFilter().setAspectFiltered (*kept.id, true);
        for (const auto& aspect : aspects)
            aspect.change();

        list->recallSnapshot (snapshot);

        // Both references point into the same array, so comparing addresses tells whether this is
        // the kept row. That row is checked too: it must still hold its changed value.
        for (const auto& aspect : aspects)
            EXPECT_EQ (aspect.isAsCaptured(), &aspect != &kept)
                << "recall keeping " << kept.id->toString() << ": " << aspect.id->toString();
    }

    // Everything back: the model and the sound.
    snapshot->getFilter().filterNothing ({}, {});
    // The last round kept the controller map, so map B is still active here and this recall has to
    // bring back map A.
    list->recallSnapshot (snapshot);
    for (const auto& aspect : aspects)
        EXPECT_TRUE (aspect.isAsCaptured()) << aspect.id->toString();
    EXPECT_NEAR (render().first, 0.5f * 0.5f * 0.8f, 1.0e-4f);
    // The second channel carries the chain, which shows that its connections are back as well.
    EXPECT_NE (render().second, 0.0f) << "the chain sounds";
    EXPECT_EQ (list->getActiveSnapshot(), snapshot);
}

TEST_F (GlobalSnapshotRecallTest, WorkspaceAndViewSetFollowTheirTwoFlags)
{
    ui.currentViewSet = 4;
    auto* snapshot = list->addNewSnapshot ("Layout");
    auto& filter = snapshot->getFilter();

    struct Case
    {
        bool workspace, viewSet;
        const char* recalled;
    };
    // With both flags open the workspace is recalled once and brings its view set along. With the
    // view set alone, the stored id 4 goes to the host directly. With neither, the host must not
    // be asked at all.
    for (const auto& c : { Case { true, true, "workspace with view set 4" }, Case { true, false, "workspace" },
                           Case { false, true, "view set 4" }, Case { false, false, "" } })
    {
        // The case says what is recalled and the filter says what is kept, hence the negation.
        filter.setAspectFiltered (SnapshotFilterIds::workspace, ! c.workspace);
        filter.setAspectFiltered (SnapshotFilterIds::viewSet, ! c.viewSet);
        ui.log.clear();
        list->recallSnapshot (snapshot);
        // Joining with a bar makes a second call visible, and an empty log gives an empty string.
        EXPECT_EQ (ui.log.joinIntoString ("|"), c.recalled);
    }
}

TEST_F (GlobalSnapshotRecallTest, ExcludedAndIsolatedProcessorsKeepTheirStateAndRouting)
{
    auto* kept = addGain();
    auto* isolated = addGain();
    auto* changed = addGain();
    for (auto* p : { kept, isolated, changed })
        ASSERT_TRUE (router->addConnection (Router::hardwareInputNodeId, idOf (p), 0, 0, 0));
    for (auto* p : { kept, isolated, changed })
        setGain (p, 0.5f);

    auto* snapshot = list->addNewSnapshot ("All");
    snapshot->getFilter().filterNothing ({}, {});
    // Two ways to protect a processor: this one is excluded by the snapshot's own filter, the next
    // by its isolate state, which is set after the capture and so is not part of what was stored.
    snapshot->getFilter().setProcessorFiltered (kept->getProcessorId(), true);
    isolated->setIsolated (true, false);

    for (auto* p : { kept, isolated, changed })
    {
        setGain (p, 0.1f);
        p->setOutputGain (0.2f, false);
        // The connection from the input is cut for all three, so the recall has to restore it for
        // one and leave two cut.
        router->disconnectInput (idOf (p), 0, 0);
    }

    list->recallSnapshot (snapshot);

    EXPECT_NEAR (gainOf (changed), 0.5f, 1.0e-4f);
    // The output gain was not touched before the capture, so the stored value is the initial 1.0.
    EXPECT_EQ (changed->getOutputGain(), 1.0f);
    EXPECT_NE (router->getConnectionBetween (Router::hardwareInputNodeId, 0, idOf (changed), 0), nullptr);
    for (auto* p : { kept, isolated })
    {
        EXPECT_NEAR (gainOf (p), 0.1f, 1.0e-4f) << p->getName();
        EXPECT_EQ (p->getOutputGain(), 0.2f) << p->getName();
        // The stored patch holds these connections too. They must stay cut, since recalling the
        // routing may not reach a protected processor.
        EXPECT_EQ (router->getConnectionBetween (Router::hardwareInputNodeId, 0, idOf (p), 0), nullptr) << p->getName();
    }
    EXPECT_TRUE (isolated->isIsolated()) << "a recall never lifts isolate";
}

TEST_F (GlobalSnapshotRecallTest, PluginsAddedAfterTheSnapshotFollowTheSettings)
{
    auto* chain = makeChain();
    auto* excluding = list->addNewSnapshot ("Excludes the chain");
    auto* including = list->addNewSnapshot ("Includes the chain");
    // From here the two snapshots differ only in the flag for the chain, which is what the first
    // policy looks at.
    excluding->getFilter().setProcessorFiltered (chain->getProcessorId(), true);

    // "Chain": a new plug-in in the chain takes each snapshot's chain flag.
    ProgramSettings::get().setValue (SettingsKeys::defaultGsFilterState, SettingsKeys::gsFilterChain);
    // Adding the plug-in is enough: the list has to hear of it and mark the existing snapshots'
    // filters before the checks that follow.
    auto* inChain = addGain (chain);
    EXPECT_TRUE (excluding->getFilter().isProcessorFiltered (inChain->getProcessorId()));
    EXPECT_FALSE (including->getFilter().isProcessorFiltered (inChain->getProcessorId()));
    auto* alone = addGain();
    EXPECT_FALSE (excluding->getFilter().isProcessorFiltered (alone->getProcessorId())) << "outside chains: nothing";

    // "Filtered": excluded everywhere, chains too; the default filter stays.
    ProgramSettings::get().setValue (SettingsKeys::defaultGsFilterState, SettingsKeys::gsFilterFiltered);
    auto* filtered = addGain();
    // Called by hand with the chain that already exists, as if it were new. The snapshot that
    // included the chain must now exclude it too.
    list->chainAdded (chain);
    for (auto* s : { excluding, including })
    {
        EXPECT_TRUE (s->getFilter().isProcessorFiltered (filtered->getProcessorId()));
        EXPECT_TRUE (s->getFilter().isProcessorFiltered (chain->getProcessorId()));
    }
    EXPECT_FALSE (list->getDefaultFilter().isProcessorFiltered (filtered->getProcessorId()));

    // "UnFiltered" (and anything else): nothing.
    for (const auto* policy : { "UnFiltered", "chain" })
    {
        ProgramSettings::get().setValue (SettingsKeys::defaultGsFilterState, juce::String (policy));
        auto* free = addGain (chain);
        EXPECT_FALSE (excluding->getFilter().isProcessorFiltered (free->getProcessorId())) << policy;
    }
}

TEST_F (GlobalSnapshotRecallTest, APluginTheSnapshotDoesNotKnowIsBypassedOnlyWhenSetSo)
{
    auto* chain = makeChain();
    auto* snapshot = list->addNewSnapshot ("Before");
    snapshot->getFilter().filterNothing ({}, {});
    auto* later = addGain (chain);

    // With the setting off, a plug-in that has no entry in the snapshot is left as it is.
    list->recallSnapshot (snapshot);
    EXPECT_FALSE (later->isBypassed());
    EXPECT_TRUE (later->isProcessingEnabled());

    // The setting is read at the time of the recall, so the same snapshot now acts differently.
    // The plug-in is not only bypassed, its processing is switched off too.
    ProgramSettings::get().setValue (SettingsKeys::gsDoBypassWhenNoData, true);
    list->recallSnapshot (snapshot);
    EXPECT_TRUE (later->isBypassed());
    EXPECT_FALSE (later->isProcessingEnabled());
    EXPECT_FALSE (chain->getPlugin (0)->isBypassed()) << "known plug-ins are recalled as stored";
}

TEST_F (GlobalSnapshotRecallTest, CaptureKeepsEntriesOfRemovedPlugins)
{
    PluginContainer* plugins[3];
    // A reference to the pointer, so that the new plug-in is stored in the array and not in a
    // copy.
    for (auto*& p : plugins)
        p = addGain();
    auto* snapshot = list->addNewSnapshot ("Three");
    // Taken before the removal, after which the pointer must not be used.
    const int removedId = plugins[1]->getProcessorId();

    dataModule->getPluginSlots().removePlugin (plugins[1], false);
    addGain();
    snapshot->captureCurrentState();
    // Three entries from the first capture and one for the added plug-in. A new capture adds and
    // updates entries but does not drop the one whose plug-in is gone.
    EXPECT_EQ (snapshot->getPluginEntries().size(), 4);
    EXPECT_NE (snapshot->findPluginEntry (removedId), nullptr);

    // Its entry is skipped at recall.
    list->recallSnapshot (snapshot);
    EXPECT_EQ (list->getActiveSnapshot(), snapshot);
}

TEST_F (GlobalSnapshotRecallTest, TheStoredFormKeepsEverythingButTheControllerMap)
{
    auto* solo = addGain();
    router->addConnection (Router::hardwareInputNodeId, idOf (solo), 0, 0, 0);
    makeChain();
    dataModule->getControllerManager()->setActiveMap (addMap());
    player->setTempo (90.0);
    player->setTimeSigDenominator (8);
    ui.currentViewSet = 3;

    auto* snapshot = list->addNewSnapshot ("Stored");
    snapshot->getFilter().setProcessorFiltered (solo->getProcessorId(), true);
    // The id is not 0 before writing, so the 0 found after reading shows that the map was left out
    // of the stored form.
    EXPECT_NE (snapshot->getControllerMapId(), 0);

    juce::ValueTree node (ProjectIds::GlobalSnapshot);
    snapshot->writeToValueTree (node);
    // Checked on the tree itself, since numbers come back from XML as text.
    EXPECT_TRUE (node[ProjectIds::GSid].isInt64());
    EXPECT_TRUE (node.getChildWithName (ProjectIds::Plugins).getChild (0)[ProjectIds::PluginId].isInt64());

    // This snapshot belongs to no list; reading has to work without one.
    GlobalSnapshot read (dataModule.get(), &ui, nullptr);
    ASSERT_TRUE (read.readFromValueTree (juce::ValueTree::fromXml (node.toXmlString())).wasOk());
    EXPECT_EQ (read.getId(), snapshot->getId());
    EXPECT_EQ (read.getName(), "Stored");
    EXPECT_EQ (read.getUpdateTime(), snapshot->getUpdateTime());
    EXPECT_EQ (read.tempo, 90.0);
    EXPECT_EQ (read.timeSigDenominator, 8);
    EXPECT_EQ (read.getPluginEntries().size(), 3);
    EXPECT_EQ (read.getChainEntries().size(), 1);
    EXPECT_EQ (read.getAudioPatch().getOutputs().size(), snapshot->getAudioPatch().getOutputs().size());
    EXPECT_NE (read.getAudioPatch().findConnectionTo (idOf (solo), 0), nullptr);
    EXPECT_EQ (read.getWorkspace()->getStoredViewSetId(), 3);
    EXPECT_TRUE (read.getFilter().isProcessorFiltered (solo->getProcessorId()));
    EXPECT_EQ (read.getControllerMapId(), 0);

    // Reading again replaces the routing instead of adding to it.
    ASSERT_TRUE (read.readFromValueTree (node).wasOk());
    EXPECT_EQ (read.getAudioPatch().getOutputs().size(), snapshot->getAudioPatch().getOutputs().size());

    // An entry whose settings are unusable is left out and said so.
    node.getChildWithName (ProjectIds::Plugins).getChild (0)
        .getChildWithName (ProjectIds::ProcessorSettingsContainer).setProperty (ProjectIds::id, "not a number", nullptr);
    // A deep copy, so the second damage stays out of the first node.
    auto damaged = node.createCopy();
    damaged.getChildWithName (ProjectIds::Plugins).getChild (0).getChildWithName (ProjectIds::ProcessorSettingsContainer)
        .getOrCreateChildWithName ("processorState", nullptr).setProperty ("inputGain", "x", nullptr);
    const auto result = read.readFromValueTree (damaged);
    EXPECT_TRUE (result.failed());
    // The failure does not stop the reading: one of three entries is left out and the other two
    // are kept.
    EXPECT_EQ (read.getPluginEntries().size(), 2);
}

TEST_F (GlobalSnapshotRecallTest, ASnapshotWithoutStoredTransportKeepsTheCurrentOne)
{
    // The live-state snapshot of a project load is read from a node that may
    // lack "TempoAndSync"; its recall must not stop or reset the transport.
    player->setTempo (133.0);
    player->setTimeSigNumerator (5);
    player->play();

    // The node has a name and no children at all, so nothing stored is there to be recalled.
    juce::ValueTree node (ProjectIds::GlobalSnapshot);
    node.setProperty (ProjectIds::GSname, "Live state", nullptr);
    // It is given the list but is not added to it, so recallSnapshot has to accept a snapshot that
    // is not one of its own.
    GlobalSnapshot liveState (dataModule.get(), nullptr, list.get());
    ASSERT_TRUE (liveState.readFromValueTree (node).wasOk());
    list->recallSnapshot (&liveState);

    EXPECT_EQ (player->getTempo(), 133.0);
    EXPECT_EQ (player->getTimeSigNumerator(), 5);
    EXPECT_TRUE (player->isPlaying());
    player->stop();
}

TEST_F (GlobalSnapshotRecallTest, AMidiNoteFromAnInputRecallsASnapshot)
{
    // One input and no outputs. It has to exist before the handler opens input 0 below.
    TestMidiPortSystem ports { { "Keys" }, {} };
    auto* solo = addGain();
    setGain (solo, 0.5f);
    auto* snapshot = list->addNewSnapshot ("Half");
    // Moves the gain away from the captured 0.5, so that reaching 0.5 again can only come from the
    // recall.
    setGain (solo, 1.0f);
    list->setMidiTrigger (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), snapshot);

    ASSERT_NE (core->getMidiHandler().addInputDevice (0, -1, {}, true), nullptr);
    TestHelpers::runMessageLoopFor (100); // the handler's change message: the list listens to the new input

    // The velocity is 64 and the trigger was set with 100; a note-on trigger fires all the same.
    ASSERT_EQ (ports.inject (0, juce::MidiMessage::noteOn (1, 36, (juce::uint8) 64)), 1);
    // JUCE timers run on the message thread, so the list's tick needs the message loop to run. The
    // wait ends as soon as the gain is back.
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return std::abs (gainOf (solo) - 0.5f) < 1.0e-4f; }, 2000));
}

TEST_F (GlobalSnapshotRecallTest, ARecallWritesOnlyTheValuesThatDifferSoNoMidiFloodFollows)
{
    // A JUCE-built VST3 (the test plug-ins are) has a parameter for each
    // MIDI controller of each channel and makes a controller message of
    // every write to one, in its next block, changed or not.  Written
    // wholesale by a recall, some 2000 messages per plug-in ran down the
    // chain in one block: the audio callback of a show stalled for hundreds
    // of milliseconds at each global snapshot.
    auto* chain = makeChain();
    auto* first = chain->getPlugin (0);
    // The parameter name counts channels from 0. If no name matches, the value stays at -1 and the
    // test stops at the check below.
    int modWheel = -1; // channel 1, controller 1
    for (int i = 0; i < first->getNumParameters(); ++i)
        if (first->getParameterName (i) == "MIDI CC 0|1")
            modWheel = i;
    ASSERT_GE (modWheel, 0) << "the test plug-in has no MIDI controller parameters";

    // The chain works in place, so the buffer needs room for the larger of its input and output
    // counts, and at least two channels.
    juce::AudioBuffer<float> audio (juce::jmax (2, chain->getTotalNumInputChannels(), chain->getTotalNumOutputChannels()),
                                    blockSize);
    juce::MidiBuffer midi;
    // The MIDI the chain hands on in one block: the one after the recall.
    const auto midiLeavingTheChain = [&]
    {
        audio.clear();
        midi.clear();
        chain->processBlock (audio, midi);
        return midi.getNumEvents();
    };

    setGain (first, 0.5f);
    render();
    auto* snapshot = list->addNewSnapshot ("Verse");
    ASSERT_NE (snapshot, nullptr);
    ASSERT_EQ (midiLeavingTheChain(), 0);

    // The gain back, and nothing else written: no MIDI.
    setGain (first, 0.25f);
    // Shows that writing the gain makes no MIDI by itself, so a message after the recall would
    // have to come from the recall.
    ASSERT_EQ (midiLeavingTheChain(), 0);
    list->recallSnapshot (snapshot);
    EXPECT_EQ (midiLeavingTheChain(), 0);
    EXPECT_NEAR (gainOf (first), 0.5f, 1.0e-4f);

    // A controller moved since the capture is written back: that one
    // message, with the stored value.
    first->setParameter (modWheel, 0.5f);
    // Takes the message made by the move itself, so that the one counted after the recall is the
    // recall's own.
    ASSERT_EQ (midiLeavingTheChain(), 1);
    list->recallSnapshot (snapshot);
    ASSERT_EQ (midiLeavingTheChain(), 1);
    // The lambda works on this same buffer, which still holds the events of the last block. The
    // count of 1 makes begin() valid.
    const auto message = (*midi.begin()).getMessage();
    EXPECT_TRUE (message.isControllerOfType (1) && message.getChannel() == 1 && message.getControllerValue() == 0)
        << message.getDescription();
}

//==============================================================================
TEST_F (GlobalSnapshotRecallTest, AMorphStepsTowardsTheStoredValuesBlockByBlock)
{
    auto* solo = addGain();
    ASSERT_TRUE (router->addConnection (Router::hardwareInputNodeId, idOf (solo), 0, 0, 0));
    ASSERT_TRUE (router->addConnection (idOf (solo), Router::hardwareOutputNodeId, 0, 0, 0));
    auto* excluded = addGain();

    setGain (solo, 0.2f);
    setGain (excluded, 0.2f);
    auto* snapshot = list->addNewSnapshot ("Target");
    snapshot->getFilter().setProcessorFiltered (excluded->getProcessorId(), true);

    struct Case
    {
        int fadeMs, stepsToTarget;
    };
    // The pairs fit a step of 5 ms and at least one step: 100 ms gives 20 steps, 7 ms gives 1, and
    // 3 ms, which is less than a step, still gives 1.
    for (const auto& c : { Case { 100, 20 }, Case { 7, 1 }, Case { 3, 1 } })
    {
        setGain (solo, 1.0f);
        setGain (excluded, 1.0f);
        // Each case first moves both gains to 1.0 and then prepares, so the morph has the whole
        // way to go. From 1.0 to 0.2 in 20 steps is 0.04 a step on average.
        snapshot->prepareFade (c.fadeMs);

        float previous = render().first;
        int steps = 0;
        // The limit of 100 ends the loop if the morph never arrives; the step count checked below
        // then fails.
        while (std::abs (gainOf (solo) - 0.2f) > 1.0e-4f && steps < 100)
        {
            snapshot->applyFadeStep();
            ++steps;
            EXPECT_GE (gainOf (solo), 0.2f - 1.0e-6f) << "never past the target";
            // Only the long fade has enough steps to compare block with block. Every block has to
            // be quieter than the one before, so a step without effect is found as well.
            if (c.fadeMs == 100)
            {
                const float level = render().first;
                EXPECT_LT (level, previous) << "block after step " << steps;
                previous = level;
            }
        }
        EXPECT_NEAR (steps, c.stepsToTarget, 1) << c.fadeMs << " ms";
        // The input level 0.5 times the stored gain 0.2 gives 0.1.
        EXPECT_NEAR (render().first, 0.5f * 0.2f, 1.0e-4f);
        // Compared exactly: the morph must not write to an excluded plug-in at all.
        EXPECT_EQ (gainOf (excluded), 1.0f) << "an excluded plug-in is not morphed";
    }
}

TEST_F (GlobalSnapshotRecallTest, AnIsolatedPluginIsNotMorphed)
{
    auto* isolated = addGain();
    setGain (isolated, 0.2f);
    auto* snapshot = list->addNewSnapshot ("Target");
    setGain (isolated, 1.0f);
    isolated->setIsolated (true, false);

    snapshot->prepareFade (10);
    // Five steps are more than a fade of 10 ms needs, so a plug-in that took part would have
    // reached 0.2 by now.
    for (int i = 0; i < 5; ++i)
        snapshot->applyFadeStep();
    EXPECT_EQ (gainOf (isolated), 1.0f);
}

TEST_F (GlobalSnapshotRecallTest, APluginRemovedDuringAMorphIsSkipped)
{
    PluginContainer* plugins[3];
    for (auto*& p : plugins)
    {
        p = addGain();
        setGain (p, 0.0f);
    }
    auto* snapshot = list->addNewSnapshot ("Silent");
    for (auto* p : plugins)
        setGain (p, 1.0f);
    // Long enough to still be running when the plug-in goes: at 5 ms a step this makes about 400
    // steps, and the test waits for little more than 20 before the removal.
    snapshot->prepareFade (2000);

    // A thread like the cue list manager's timer morphs while the message
    // thread removes one plug-in and then adds others (the loaded list grows
    // meanwhile).
    struct MorphThread : juce::Thread
    {
        explicit MorphThread (GlobalSnapshot& s) : juce::Thread ("Morph"), snapshot (s) {}
        void run() override
        {
            while (! threadShouldExit())
            {
                snapshot.applyFadeStep();
                ++stepsDone;
                // Also ends early when the thread is told to stop.
                wait (1);
            }
        }
        // The snapshot belongs to the list, so the thread has to be stopped before the fixture is
        // taken down.
        GlobalSnapshot& snapshot;
        // Written by the morph thread and read by the message thread, hence atomic.
        std::atomic<int> stepsDone { 0 };
    } morph (*snapshot);
    morph.startThread();

    // The message loop has to keep running while the test waits, because the morph thread may
    // itself be waiting for the message thread.
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return morph.stepsDone.load() > 20; }, 5000));
    // From here plugins[1] must not be used; the checks at the end read only the other two.
    dataModule->getPluginSlots().removePlugin (plugins[1], false);
    for (int i = 0; i < 3; ++i)
        addGain();
    // Counted from after the changes, so 20 further steps prove that the thread neither hung nor
    // ended through them.
    const int before = morph.stepsDone.load();
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return morph.stepsDone.load() > before + 20; }, 5000));
    // Told to stop, the thread gives up waiting for the message thread.
    EXPECT_TRUE (morph.stopThread (2000));

    // How far the gains have come depends on timing, so the test asks only that they left 1.0 on
    // the way to 0.
    EXPECT_LT (gainOf (plugins[0]), 1.0f) << "the others went on morphing";
    EXPECT_LT (gainOf (plugins[2]), 1.0f);
}
