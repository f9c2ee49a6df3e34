#pragma once

// A whole rig for the project tests: a data module with its own engine,
// played block by block as a two-in, two-out device would, and knowing the
// hosted gain test plug-in; helpers that fill it with chains, routing,
// tempo, snapshots and cue lists, render it, and compare project trees.

#include "base/ProgramSettings.h"
#include "control/ControllerManager.h"
#include "control/maps/ControllerMap.h"
#include "cues/list/CueList.h"
#include "cues/list/CueListManager.h"
#include "engine/AudioCore.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "cues/list/CueIds.h"
#include "engine/ids/PluginSnapshotIds.h"
#include "engine/ids/ProjectIds.h"
#include "engine/ids/SettingsKeys.h"
#include "engine/player/GraphProcessor.h"
#include "engine/processors/VrProcessorBaseMidiProperties.h"
#include "engine/routing/Router.h"
#include "library/DataModule.h"
#include "library/plugins/PluginManager.h"
#include "library/project/VrProject.h"
#include "library/snapshots/GlobalSnapshot.h"
#include "library/snapshots/GlobalSnapshotList.h"
#include "plugins/TestPlugins.h"
#include "support/HostedRig.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>
#include <vector>

struct ProjectTestRig : HostedRig
{
    ProjectTestRig()
    {
        // Every test device here is played by hand; none is open to restart.
        ProgramSettings::get().setValue (SettingsKeys::RestAudioOnProjectLoad, false);
        ProgramSettings::get().setValue (SettingsKeys::defaultGsFilterState, SettingsKeys::gsFilterUnFiltered);

        start();
        project = &dataModule->getProject();

        if (gainType() != nullptr)
            dataModule->getPluginManager().getKnownList().addType (*gainType());

        snapshots = std::make_unique<GlobalSnapshotList> (dataModule.get(), nullptr);
        dataModule->setGlobalSnapshotList (snapshots.get());
    }

    ~ProjectTestRig()
    {
        dataModule->setGlobalSnapshotList (nullptr);
        snapshots.reset();
        stop();
    }

    static void setGain (PluginContainer* slot, float value) { TestPlugins::setGain (*slot, value); }
    static float gainOf (PluginContainer* slot) { return TestPlugins::gainOf (*slot); }

    void connect (juce::uint32 from, int fromChannel, juce::uint32 to, int toChannel)
    {
        ASSERT_TRUE (router->addConnection (from, to, fromChannel, toChannel, 0));
    }

    /** Two stand-alone gains (the second isolated, fed from input 0 as well
        and summed into output 1), a chain of two gains with a delay from
        input 1 to output 1, MIDI rules, tempo, options, two global
        snapshots with a trigger, a second controller map made active and
        two cue lists. */
    void buildFullRig()
    {
        auto* first = addGain();
        ASSERT_NE (first, nullptr);
        setGain (first, 0.5f);
        first->setOutputGain (0.8f, false);
        first->setProcessorName ("Lead", false);
        first->getMidiProperties().setChannel (3, true, false);
        connect (Router::hardwareInputNodeId, 0, idOf (first), 0);
        connect (idOf (first), 0, Router::hardwareOutputNodeId, 0);

        auto* chain = core->getChainManager().createChain ("Strings", {}, false, {}, false);
        ASSERT_NE (chain, nullptr);
        auto* inChainA = addGain (chain);
        auto* inChainB = addGain (chain);
        ASSERT_NE (inChainA, nullptr);
        ASSERT_NE (inChainB, nullptr);
        setGain (inChainA, 0.7f);
        setGain (inChainB, 0.4f);
        chain->setManualDelayMs (2.0f);
        chain->setDelayMode (1);
        chain->setInputGain (0.9f, false);
        connect (Router::hardwareInputNodeId, 1, idOf (chain), 0);
        connect (idOf (chain), 0, Router::hardwareOutputNodeId, 1);

        auto* isolated = addGain();
        ASSERT_NE (isolated, nullptr);
        setGain (isolated, 0.25f);
        connect (Router::hardwareInputNodeId, 0, idOf (isolated), 0);
        connect (idOf (isolated), 0, Router::hardwareOutputNodeId, 1);
        isolated->setIsolated (true, false);

        player->setTempo (100.0);
        player->setTimeSigNumerator (3);

        auto& options = dataModule->getProjectOptions();
        options.setBypassWhenEnabled = true;
        project->setDescription ("A rig for the tests");

        auto& list = *snapshots;
        auto* verse = list.addNewSnapshot ("Verse");
        ASSERT_NE (verse, nullptr);
        list.addNewSnapshot ("Chorus");
        list.setMidiTrigger (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), verse);

        auto* controllers = dataModule->getControllerManager();
        auto* map = controllers->getMaps().add (new ControllerMap (*dataModule));
        map->setName ("Second");
        controllers->setActiveMap (map);

        auto& cues = dataModule->getCueListManager();
        cues.addNewCueList()->setListNumber ("1");
        cues.addNewCueList()->setListNumber ("2");
        cues.setMSCenabled (true);
        cues.setMSCid (17);
    }

    int numLoadedPlugins() const { return dataModule->getPluginManager().getLoadedPlugins().size(); }
    int numChains() const { return core->getChainManager().getNumChains(); }

    /** Plays blocks of two sines, the message thread running between them
        as in a running engine; the last four blocks of both outputs. */
    std::vector<float> renderSines()
    {
        TestHelpers::runMessageLoopFor (30);
        constexpr int blocks = 24, kept = 4;
        juce::AudioBuffer<float> in (2, blockSize), out (2, blockSize);
        std::vector<float> result;
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto n = (float) (b * blockSize + i);
                in.setSample (0, i, 0.5f * std::sin (n * 0.031f));
                in.setSample (1, i, 0.4f * std::cos (n * 0.017f));
            }
            player->audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), 2, out.getArrayOfWritePointers(),
                                                      2, blockSize, {});
            if (b >= blocks - kept)
                for (int c = 0; c < 2; ++c)
                    result.insert (result.end(), out.getReadPointer (c), out.getReadPointer (c) + blockSize);
            TestHelpers::runMessageLoopFor (5);
        }
        return result;
    }

    /** The project tree of the rig as it stands, without what changes at
        every capture: the live state's id and time, and the id and time of
        every plug-in state captured for it (a "PluginSnapshot" right inside
        a "Plugin"; the stored plug-in snapshots keep theirs).  A routing is
        captured in the graph's node order, and a global snapshot's plug-ins
        in load order, both of which a load changes (stand-alone plug-ins come
        before chains and their plug-ins): those are sorted by id.  A new cue
        list has no default name until it is read ("Generic Cue" then, the
        cue lists' own rule): that name is left out. */
    juce::ValueTree rigTree()
    {
        auto tree = project->createProjectTree (false);
        auto live = tree.getChildWithName (ProjectIds::GlobalSnapshot);
        live.removeProperty (ProjectIds::GSid, nullptr);
        live.removeProperty (ProjectIds::GSupdateTime, nullptr);
        normalise (tree);
        return tree;
    }

    static void normalise (juce::ValueTree tree)
    {
        struct ById
        {
            juce::Identifier id, second;
            juce::int64 key (const juce::ValueTree& t) const
            {
                return (juce::int64) t[id] * 65536 + (second.isValid() ? (juce::int64) t[second] : 0);
            }
            int compareElements (const juce::ValueTree& a, const juce::ValueTree& b) const
            {
                return key (a) < key (b) ? -1 : (key (a) > key (b) ? 1 : 0);
            }
        };

        if (tree.hasType (ProjectIds::AudioPatch) || tree.hasType (ProjectIds::MidiPatch))
        {
            ById byOutput { ProjectIds::nodeId, ProjectIds::channelId };
            tree.sort (byOutput, nullptr, true);
        }
        if (tree.hasType (ProjectIds::GlobalSnapshot))
        {
            ById byPlugin { ProjectIds::PluginId, {} };
            tree.getChildWithName (ProjectIds::Plugins).sort (byPlugin, nullptr, true);
        }

        if (tree.hasType (CueIds::CueList))
            tree.removeProperty (CueIds::DefaultName, nullptr);

        for (auto child : tree)
        {
            if (tree.hasType (ProjectIds::Plugin) && child.hasType (PluginSnapshotIds::PluginSnapshot))
            {
                child.removeProperty (PluginSnapshotIds::uId, nullptr);
                child.removeProperty (PluginSnapshotIds::updateTime, nullptr);
            }
            normalise (child);
        }
    }

    /** Where two trees first differ ("" when they are the same), compared
        node by node: type, properties with their values, children in order. */
    static juce::String firstDifference (const juce::ValueTree& a, const juce::ValueTree& b,
                                         const juce::String& path = {})
    {
        // The common case first: JUCE's own comparison walks properties in
        // order, where a look-up by name for each is quadratic in the
        // thousands of parameters a plug-in's state holds.
        if (a.isEquivalentTo (b))
            return {};

        const auto here = path + "/" + a.getType().toString();
        if (a.getType() != b.getType())
            return here + ": type " + b.getType().toString();
        if (a.getNumProperties() != b.getNumProperties())
            return here + ": " + juce::String (a.getNumProperties()) + " properties against "
                   + juce::String (b.getNumProperties());
        for (int i = 0; i < a.getNumProperties(); ++i)
        {
            const auto name = a.getPropertyName (i);
            if (! b.hasProperty (name) || ! (a[name] == b[name]))
                return here + "." + name.toString() + ": " + a[name].toString().substring (0, 80) + " against "
                       + b[name].toString().substring (0, 80);
        }
        if (a.getNumChildren() != b.getNumChildren())
            return here + ": " + juce::String (a.getNumChildren()) + " children against "
                   + juce::String (b.getNumChildren());
        for (int i = 0; i < a.getNumChildren(); ++i)
            if (auto difference = firstDifference (a.getChild (i), b.getChild (i), here + "[" + juce::String (i) + "]");
                difference.isNotEmpty())
                return difference;
        return {};
    }

    TemporaryAppDataFolder appData;
    VrProject* project = nullptr;
    std::unique_ptr<GlobalSnapshotList> snapshots; // the project's, as the user interface owns it
};

/** A test with a whole rig, its project, scripted prompts and a folder
    "Projects" in the test's own home for project files. */
class ProjectRigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rig = std::make_unique<ProjectTestRig>();
        ASSERT_NE (rig->gainType(), nullptr) << "the gain test plug-in is not built";
        project = rig->project;
        folder = rig->appData.getHome().getChildFile ("Projects");
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { rig.reset(); }

    ScriptedPrompts prompts;
    std::unique_ptr<ProjectTestRig> rig;
    VrProject* project = nullptr;
    juce::File folder;
};
