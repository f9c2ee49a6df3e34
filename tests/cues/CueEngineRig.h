#pragma once

// A whole rig for cue tests on the real engine: a data module with its audio
// core, its cue list manager ticking every 5 ms and its global snapshot
// list, hosted test plug-ins (VST3), and a fake audio device whose callback
// the test calls to render blocks.  Cues are fired in one of the manager's
// lists and performed by the manager's own tick; the test runs the message
// loop meanwhile, because cue actions take the message thread.

#include "base/ProgramSettings.h"
#include "cues/list/CueListManager.h"
#include "engine/AudioCore.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/ids/SettingsKeys.h"
#include "engine/player/GraphProcessor.h"
#include "engine/routing/Router.h"
#include "library/DataModule.h"
#include "library/plugins/PluginSlots.h"
#include "library/snapshots/GlobalSnapshotList.h"
#include "library/snapshots/SnapshotUiHost.h"
#include "library/snapshots/SnapshotWorkspace.h"
#include "plugins/TestPlugins.h"
#include "support/HostedRig.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>

/** A user interface that logs the recalls asked of it. */
struct LoggingUiHost : SnapshotUiHost
{
    struct Workspace : SnapshotWorkspace
    {
        void storeCurrentLayout() override {}
        void recall (bool) override {}
        int getStoredViewSetId() const override { return -1; }
        void writeToValueTree (juce::ValueTree&) const override {}
        void readFromValueTree (const juce::ValueTree&) override {}
    };

    std::unique_ptr<SnapshotWorkspace> createWorkspace() override { return std::make_unique<Workspace>(); }
    void recallViewSetById (int id) override { log.add ("view set " + juce::String (id)); }
    void recallWorkspaceById (int id) override { log.add ("workspace " + juce::String (id)); }

    juce::StringArray log;
};

class CueEngineRig : public ::testing::Test, protected HostedRig
{
protected:
    void SetUp() override
    {
        for (auto* type : { gainType(), synthType() })
            ASSERT_NE (type, nullptr) << "the test plug-ins are not built";
        ProgramSettings::get().setValue (SettingsKeys::defaultGsFilterState, SettingsKeys::gsFilterUnFiltered);

        start();
        snapshots = std::make_unique<GlobalSnapshotList> (dataModule.get(), &ui);
        dataModule->setGlobalSnapshotList (snapshots.get());
        manager().startTick();
        list = manager().addNewCueList();
    }

    void TearDown() override
    {
        if (dataModule == nullptr)
            return;
        manager().clear();
        dataModule->setGlobalSnapshotList (nullptr);
        snapshots.reset();
        stop();
    }

    CueListManager& manager() { return dataModule->getCueListManager(); }

    /** A stand-alone gain plug-in wired from input 0 to output 0 only. */
    PluginContainer* addWiredGain()
    {
        auto* slot = addGain();
        if (slot == nullptr)
            return nullptr;
        router->disconnectNode (idOf (slot));
        router->addConnection (Router::hardwareInputNodeId, idOf (slot), 0, 0, 0);
        router->addConnection (idOf (slot), Router::hardwareOutputNodeId, 0, 0, 0);
        return slot;
    }

    /** A stand-alone synth plug-in, its left output wired to output 0, fed
        by no MIDI. */
    PluginContainer* addSynth()
    {
        auto* slot = dataModule->getPluginSlots().addPlugin (*synthType(), true, nullptr);
        if (slot == nullptr)
            return nullptr;
        router->disconnectNode (idOf (slot));
        router->addConnection (idOf (slot), Router::hardwareOutputNodeId, 0, 0, 0);
        return slot;
    }

    static float gainOf (PluginContainer* p) { return TestPlugins::gainOf (*p); }
    static void setGain (PluginContainer* p, float v) { TestPlugins::setGain (*p, v); }

    /** Appends the cue to the list. */
    template <typename CueType>
    CueType* add (CueType* cue, CueList* into = nullptr)
    {
        (into != nullptr ? into : list)->insertCue (cue, -1, false);
        return cue;
    }

    /** Fires the cue in its list and runs the message loop until the
        manager's tick has ended it. */
    bool fireAndWait (Cue* cue, int timeoutMs = 5000)
    {
        if (! cue->getCueList()->fireCue (cue, false))
            return false;
        return TestHelpers::runMessageLoopUntil ([cue] { return ! cue->isRunningFlagSet(); }, timeoutMs);
    }

    /** The peak of output 0 over a few blocks. */
    float peakOfOutput0 (int blocks = 4)
    {
        juce::AudioBuffer<float> in (2, blockSize), out (2, blockSize);
        in.clear();
        float peak = 0.0f;
        for (int i = 0; i < blocks; ++i)
        {
            player->audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), 2, out.getArrayOfWritePointers(), 2,
                                                      blockSize, {});
            peak = juce::jmax (peak, out.getMagnitude (0, 0, blockSize));
        }
        return peak;
    }

    TemporaryAppDataFolder appData;
    ScriptedPrompts prompts;
    LoggingUiHost ui;
    std::unique_ptr<GlobalSnapshotList> snapshots;
    CueList* list = nullptr;
};
