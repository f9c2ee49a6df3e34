#pragma once

// A whole rig for cue tests on the real engine: a data module with its audio
// core, its cue list manager ticking every 5 ms and its global snapshot
// list, hosted test plug-ins (VST3), and a fake audio device whose callback
// the test calls to render blocks.  Cues are fired in one of the manager's
// lists and performed by the manager's own tick; the test runs the message
// loop meanwhile, because cue actions take the message thread.

#include "base/AppUndoManager.h"
#include "base/ProgramSettings.h"
#include "cues/CueListManager.h"
#include "engine/AudioCore.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/ids/SettingsKeys.h"
#include "engine/player/GraphProcessor.h"
#include "engine/routing/Router.h"
#include "engine/support/FakeAudioDevice.h"
#include "library/DataModule.h"
#include "library/plugins/PluginManager.h"
#include "library/snapshots/GlobalSnapshotList.h"
#include "library/snapshots/SnapshotUiHost.h"
#include "library/snapshots/SnapshotWorkspace.h"
#include "plugins/TestPlugins.h"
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

class CueEngineRig : public ::testing::Test
{
protected:
    static constexpr int blockSize = 256;

    static void SetUpTestSuite()
    {
        juce::AudioPluginFormatManager formats;
        PluginFormatList::addFormatsTo (formats);
        for (auto name : { "VelarionTestGain", "VelarionTestSynth" })
            types.add (TestPlugins::describe (formats, PluginFormatList::vst3Index, name).release());
    }

    static void TearDownTestSuite() { types.clear(); }

    void SetUp() override
    {
        for (auto* type : types)
            ASSERT_NE (type, nullptr) << "the test plug-ins are not built";
        ProgramSettings::get().setValue (SettingsKeys::defaultGsFilterState, SettingsKeys::gsFilterUnFiltered);

        dataModule = new DataModule (std::make_unique<PluginManager>());
        core = dataModule->getAudioCore();
        router = &core->getRouter();
        player = &core->getGraphProcessor();
        player->audioDeviceAboutToStart (&device);
        router->resumeAndStartWorkers();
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
        player->audioDeviceStopped();
        dataModule = nullptr;
        AppUndoManager::get().clearUndoHistory();
    }

    CueListManager& manager() { return dataModule->getCueListManager(); }

    /** A stand-alone gain plug-in wired from input 0 to output 0 (or to
        the given output channel). */
    PluginContainer* addGain (int outputChannel = 0)
    {
        auto* slot = dataModule->addPlugin (*types[0], true, nullptr);
        if (slot == nullptr)
            return nullptr;
        router->disconnectNode (idOf (slot));
        router->addConnection (Router::hardwareInputNodeId, idOf (slot), 0, 0, 0);
        router->addConnection (idOf (slot), Router::hardwareOutputNodeId, 0, outputChannel, 0);
        return slot;
    }

    /** A stand-alone synth plug-in, its left output wired to output 0, fed
        by no MIDI. */
    PluginContainer* addSynth()
    {
        auto* slot = dataModule->addPlugin (*types[1], true, nullptr);
        if (slot == nullptr)
            return nullptr;
        router->disconnectNode (idOf (slot));
        router->addConnection (idOf (slot), Router::hardwareOutputNodeId, 0, 0, 0);
        return slot;
    }

    static juce::uint32 idOf (VrProcessorBase* p) { return (juce::uint32) p->getProcessorId(); }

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

    /** Plays blocks of 0.5 on both inputs; the last sample of each output
        in the last block.  The graph takes routing changes on the message
        thread first. */
    std::pair<float, float> render (int blocks = 4)
    {
        TestHelpers::runMessageLoopFor (30);
        juce::AudioBuffer<float> in (2, blockSize), out (2, blockSize);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (in.getWritePointer (c), 0.5f, blockSize);
        for (int i = 0; i < blocks; ++i)
            player->audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), 2, out.getArrayOfWritePointers(), 2,
                                                      blockSize, {});
        return { out.getSample (0, blockSize - 1), out.getSample (1, blockSize - 1) };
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

    static inline juce::OwnedArray<juce::PluginDescription> types;

    TemporaryAppDataFolder appData;
    ScriptedPrompts prompts;
    FakeAudioDevice device { 48000.0, blockSize, 2, 2 };
    LoggingUiHost ui;
    DataModule::Ptr dataModule;
    AudioCore* core = nullptr;
    Router* router = nullptr;
    GraphProcessor* player = nullptr;
    std::unique_ptr<GlobalSnapshotList> snapshots;
    CueList* list = nullptr;
};
