#pragma once

// A whole rig on the real engine for tests that host plug-ins: a data module
// with its audio core, started on a fake two-in, two-out audio device whose
// blocks the test renders itself, and the VST3 test plug-ins to host.
// Fixtures hold it as a member or derive from it; start it once the
// temporary application-data folder is in place, stop it before that goes.

#include "base/AppUndoManager.h"
#include "engine/AudioCore.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/player/GraphProcessor.h"
#include "engine/routing/Router.h"
#include "engine/support/FakeAudioDevice.h"
#include "library/DataModule.h"
#include "library/plugins/PluginSlots.h"
#include "library/plugins/PluginManager.h"
#include "plugins/TestPlugins.h"
#include "support/TestHelpers.h"
#include <utility>

struct HostedRig
{
    static constexpr int blockSize = 256;

    /** The VST3 gain test plug-in, described once for all tests; null when
        it is not built. */
    static const juce::PluginDescription* gainType()
    {
        static const auto description = describe ("VelarionTestGain");
        return description.get();
    }

    /** The VST3 synth test plug-in, described once for all tests; null when
        it is not built. */
    static const juce::PluginDescription* synthType()
    {
        static const auto description = describe ("VelarionTestSynth");
        return description.get();
    }

    /** Makes the data module and starts its engine. */
    void start()
    {
        dataModule = new DataModule (std::make_unique<PluginManager>());
        core = dataModule->getAudioCore();
        router = &core->getRouter();
        player = &core->getGraphProcessor();
        player->audioDeviceAboutToStart (&device);
        router->resumeAndStartWorkers();
    }

    /** Stops the engine and lets the data module go. */
    void stop()
    {
        if (dataModule != nullptr)
            player->audioDeviceStopped();
        dataModule = nullptr;
        AppUndoManager::get().clearUndoHistory();
    }

    static juce::uint32 idOf (VrProcessorBase* p) { return (juce::uint32) p->getProcessorId(); }

    /** A gain plug-in: stand-alone (as the data module wires it), or
        appended to the chain. */
    PluginContainer* addGain (ProcessorChain* chain = nullptr)
    {
        auto* slot = dataModule->getPluginSlots().addPlugin (*gainType(), chain == nullptr, chain);
        if (slot != nullptr && chain != nullptr)
            chain->addPlugin (slot, -1);
        return slot;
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

    /** Renders blocks of silence, running the message loop between them. */
    void renderSilence (int blocks)
    {
        juce::AudioBuffer<float> in (2, blockSize), out (2, blockSize);
        in.clear();
        for (int i = 0; i < blocks; ++i)
        {
            player->audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), 2, out.getArrayOfWritePointers(), 2,
                                                      blockSize, {});
            TestHelpers::runMessageLoopFor (2);
        }
    }

    FakeAudioDevice device { 48000.0, blockSize, 2, 2 };
    DataModule::Ptr dataModule;
    AudioCore* core = nullptr;
    Router* router = nullptr;
    GraphProcessor* player = nullptr;

private:
    static std::unique_ptr<juce::PluginDescription> describe (const char* name)
    {
        juce::AudioPluginFormatManager formats;
        PluginFormatList::addFormatsTo (formats);
        return TestPlugins::describe (formats, PluginFormatList::vst3Index, name);
    }
};
