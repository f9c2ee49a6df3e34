#pragma once

// A whole rig for controller tests: a data module with its audio core,
// started on a fake audio device whose blocks the test renders itself, and
// the VST3 gain test plug-in to host.

#include "base/AppUndoManager.h"
#include "engine/AudioCore.h"
#include "engine/player/GraphProcessor.h"
#include "engine/routing/Router.h"
#include "engine/support/FakeAudioDevice.h"
#include "library/DataModule.h"
#include "library/plugins/PluginManager.h"
#include "plugins/TestPlugins.h"
#include "support/TestHelpers.h"

struct HostedRig
{
    static constexpr int blockSize = 256;

    /** The VST3 gain test plug-in, described once for all tests; null when
        it is not built. */
    static const juce::PluginDescription* gainType()
    {
        static const auto description = [] {
            juce::AudioPluginFormatManager formats;
            PluginFormatList::addFormatsTo (formats);
            return TestPlugins::describe (formats, PluginFormatList::vst3Index, "VelarionTestGain");
        }();
        return description.get();
    }

    /** Makes the data module and starts its engine. */
    void start()
    {
        dataModule = new DataModule (std::make_unique<PluginManager>());
        core = dataModule->getAudioCore();
        player = &core->getGraphProcessor();
        player->audioDeviceAboutToStart (&device);
        core->getRouter().resumeAndStartWorkers();
    }

    /** Stops the engine and lets the data module go. */
    void stop()
    {
        if (dataModule != nullptr)
            player->audioDeviceStopped();
        dataModule = nullptr;
        AppUndoManager::get().clearUndoHistory();
    }

    /** Renders blocks of silence, running the message loop between them. */
    void render (int blocks)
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
    GraphProcessor* player = nullptr;
};
