#pragma once

// A rig for the chain manager tests: a data module that knows the test
// plug-ins, a router with ten hardware inputs and outputs (nodes 1 and 2)
// and the chain manager on them, with every question answered by script.

#include "control/ControllerManager.h"
#include "engine/graph/AudioGraphIOProcessor.h"
#include "engine/chains/ChainManager.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/routing/Router.h"
#include "library/DataModule.h"
#include "library/plugins/PluginSlots.h"
#include "engine/ProcessorAddRemoveListener.h"
#include "library/plugins/PluginManager.h"
#include "plugins/TestPlugins.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryAppDataFolder.h"
#include "ui/pages/ChainDialogUser.h"
#include "ui/pages/ChainSettingsDialog.h"
#include <gtest/gtest.h>
#include <memory>
#include <vector>

/** Records what the chain manager tells its listeners. */
struct RecordingListener : ProcessorAddRemoveListener
{
    void processorAdded (VrProcessorBase* p) override { added.push_back (p); }
    void processorRemoved (VrProcessorBase* p) override { removed.push_back (p); }
    void processorAddedByUser (VrProcessorBase*) override {}
    void chainAdded (ProcessorChain* chain) override { chainsAdded.push_back (chain); }

    std::vector<VrProcessorBase*> added, removed;
    std::vector<ProcessorChain*> chainsAdded;
};

struct ChainRig
{
    ChainRig()
    {
        router.setPlayConfigDetails (10, 10, 48000.0, 64);
        using IO = AudioProcessorGraphMultiThreaded::AudioGraphIOProcessor;
        router.addNode (new IO (IO::audioInputNode), Router::hardwareInputNodeId);
        router.addNode (new IO (IO::audioOutputNode), Router::hardwareOutputNodeId);
        manager.addListener (&listener);
        manager.setSettingsEditor (&settingsDialog);
    }

    ~ChainRig() { manager.removeListener (&listener); }

    /** Makes the test plug-in of that format known to the data module. */
    void know (int formatIndex, const juce::String& name)
    {
        auto description = TestPlugins::describe (dataModule->getPluginManager().getFormatManager(), formatIndex, name);
        ASSERT_NE (description, nullptr) << name;
        dataModule->getPluginManager().getKnownList().addType (*description);
    }

    /** Loads a known test plug-in into the chain, at its end. */
    PluginContainer* addSlot (ProcessorChain& chain, int formatIndex, const juce::String& name)
    {
        auto description = TestPlugins::describe (dataModule->getPluginManager().getFormatManager(), formatIndex, name);
        EXPECT_NE (description, nullptr) << name;
        if (description == nullptr)
            return nullptr;

        auto* slot = dataModule->getPluginSlots().loadPlugin (*description, 0, false, &chain);
        EXPECT_NE (slot, nullptr) << name;
        chain.addPlugin (slot, -1);
        return slot;
    }

    ProcessorChain* chain (const juce::String& name) { return manager.createChain (name, {}, false, {}, false); }

    bool isConnected (juce::uint32 src, int srcChannel, juce::uint32 dst, int dstChannel) const
    {
        return router.getConnectionBetween (src, srcChannel, dst, dstChannel) != nullptr;
    }

    TemporaryAppDataFolder appData;
    ScriptedPrompts prompts;
    DataModule::Ptr dataModule { DataModule::createWithoutAudioCore() };
    Router router;
    ChainSettingsDialog settingsDialog;
    ChainManager manager { dataModule.get(), &router };
    RecordingListener listener;
};

using TestPlugins::gainOf;
using TestPlugins::setGain;
