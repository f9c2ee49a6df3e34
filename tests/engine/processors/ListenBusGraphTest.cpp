// A listened chain (with a plug-in slot in it) and the listen bus as nodes of
// one graph, with no connection between them, rendered by the graph's
// renderers in single-queue mode and with 1, 2 and 4 workers: the listened
// signal, a running sample count, reaches the bus's outputs exactly one
// block late in every mode, with no block missing, torn or played twice,
// also when the listen flag passes from the chain to its slot, or from one
// chain to another while the graph renders.
#include "engine/support/FakePlugin.h"
#include "engine/support/GraphTestSupport.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/processors/ListenProcessor.h"
#include "engine/hosting/PluginContainer.h"
#include "base/ProgramSettings.h"
#include "engine/ids/SettingsKeys.h"
#include "support/TemporaryAppDataFolder.h"
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <vector>

namespace
{
class ListenBusInGraph : public ::testing::TestWithParam<int> // the number of workers; 0: single queue
{
protected:
    TemporaryAppDataFolder appData;
};

/** Block b (from 1) of the count: sample i holds (b - 1) * blockSize + i + 1
    on every channel (exact in floats for the blocks rendered here). */
juce::AudioBuffer<float> countBlock (int block, int numChannels, int blockSize)
{
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (ch, i, (float) ((block - 1) * blockSize + i + 1));
    return buffer;
}
} // namespace

TEST_P (ListenBusInGraph, TheListenedSignalArrivesOneBlockLateWithoutGapOrRepeat)
{
    const int workers = GetParam();
    ProgramSettings::get().setValue (SettingsKeys::UseMoreThreads, workers > 0);
    if (workers > 0)
        ProgramSettings::get().setValue (SettingsKeys::NumberOfThreads, workers);

    constexpr juce::uint32 chainId = 1000;
    constexpr int numBlocks = 600, switchAt = 300;

    GraphTesting::GraphRig rig (4, 64);
    const int blockSize = rig.blockSize;

    auto* bus = new ListenProcessor (nullptr);
    bus->followGraph (&rig.graph);
    rig.graph.addNode (bus, AudioProcessorGraphMultiThreaded::listenBusNodeId);

    // Input 0-1 -> chain (slot: plug-in x 0.5, output gain 0.5) -> output 0-1;
    // listen bus -> output 2-3.
    auto* chain = new ProcessorChain (nullptr);
    chain->setProcessorId ((int) chainId);
    chain->setListenBus (bus);
    auto* slot = new PluginContainer (std::make_unique<FakePlugin>(), nullptr);
    slot->setOutputGain (0.5f, false);
    chain->addPlugin (slot, -1);
    rig.graph.addNode (chain, chainId);
    chain->setListening (true, false);

    for (int ch = 0; ch < 2; ++ch)
    {
        ASSERT_TRUE (rig.graph.connect (AudioProcessorGraphMultiThreaded::hardwareInputNodeId, ch, chainId, ch));
        ASSERT_TRUE (rig.graph.connect (chainId, ch, AudioProcessorGraphMultiThreaded::hardwareOutputNodeId, ch));
        ASSERT_TRUE (rig.graph.connect (AudioProcessorGraphMultiThreaded::listenBusNodeId, ch,
                                        AudioProcessorGraphMultiThreaded::hardwareOutputNodeId, ch + 2));
    }
    rig.graph.rebuildRenderingOrder();
    ASSERT_EQ (rig.graph.isSingleQueueMode(), workers == 0);
    ASSERT_EQ (rig.graph.getNumWorkers(), workers);

    // The slot's output gain ramps to 0.5 over the first block; from the
    // second on the chain plays a quarter of its input.  The chain is heard
    // on the bus after its slot (a quarter), the slot before its output
    // gain (a half).
    for (int block = 1; block <= numBlocks; ++block)
    {
        if (block == switchAt)
        {
            chain->setListening (false, false);
            slot->setListening (true, false);
        }

        const auto output = rig.render (countBlock (block, rig.numChannels, blockSize));

        if (block > 1)
            ASSERT_EQ (output.getSample (0, 0), 0.25f * (float) ((block - 1) * blockSize + 1)) << "block " << block;

        for (int ch = 2; ch < 4; ++ch)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const float heard = output.getSample (ch, i);
                float expected = 0.0f;
                if (block > 2)
                    expected = (block - 1 < switchAt ? 0.25f : 0.5f) * (float) ((block - 2) * blockSize + i + 1);

                if (block == 2)
                    ASSERT_GT (heard, 0.0f) << "channel " << ch << " sample " << i; // the ramped first block
                else
                    ASSERT_EQ (heard, expected) << "block " << block << " channel " << ch << " sample " << i;
            }
        }
    }

    chain->setListenBus (nullptr);
    slot->setListenBus (nullptr);
}

// The message thread passes the listen flag back and forth between two
// chains while the audio thread renders: each block the bus plays is one
// whole block of one of them, the block before (or silence, when neither
// listened in it).
TEST_P (ListenBusInGraph, TheListenFlagPassesBetweenChainsWhileTheGraphRenders)
{
    const int workers = GetParam();
    ProgramSettings::get().setValue (SettingsKeys::UseMoreThreads, workers > 0);
    if (workers > 0)
        ProgramSettings::get().setValue (SettingsKeys::NumberOfThreads, workers);

    GraphTesting::GraphRig rig (4, 64);
    const int blockSize = rig.blockSize;

    auto* bus = new ListenProcessor (nullptr);
    bus->followGraph (&rig.graph);
    rig.graph.addNode (bus, AudioProcessorGraphMultiThreaded::listenBusNodeId);

    // Chain 1000 halves its input (one slot), chain 1001 quarters it (two).
    ProcessorChain* chains[2] {};
    for (int c = 0; c < 2; ++c)
    {
        const auto id = (juce::uint32) (1000 + c);
        chains[c] = new ProcessorChain (nullptr);
        chains[c]->setProcessorId ((int) id);
        chains[c]->setListenBus (bus);
        for (int s = 0; s <= c; ++s)
            chains[c]->addPlugin (new PluginContainer (std::make_unique<FakePlugin>(), nullptr), -1);
        rig.graph.addNode (chains[c], id);

        for (int ch = 0; ch < 2; ++ch)
        {
            ASSERT_TRUE (rig.graph.connect (AudioProcessorGraphMultiThreaded::hardwareInputNodeId, ch, id, ch));
            ASSERT_TRUE (rig.graph.connect (id, ch, AudioProcessorGraphMultiThreaded::hardwareOutputNodeId, ch));
        }
    }
    for (int ch = 0; ch < 2; ++ch)
        ASSERT_TRUE (rig.graph.connect (AudioProcessorGraphMultiThreaded::listenBusNodeId, ch,
                                        AudioProcessorGraphMultiThreaded::hardwareOutputNodeId, ch + 2));
    rig.graph.rebuildRenderingOrder();
    chains[0]->setListening (true, false);

    constexpr int numBlocks = 1500;
    std::atomic<bool> done { false };
    std::vector<juce::String> faults;

    std::thread audio ([&]
    {
        for (int block = 1; block <= numBlocks && faults.size() < 5; ++block)
        {
            const auto output = rig.render (countBlock (block, rig.numChannels, blockSize));
            if (block < 2)
                continue;

            // Which of the two (or neither) the first sample says it is.
            const float first = output.getSample (2, 0);
            const float count = (float) ((block - 2) * blockSize + 1);
            const float factor = first == 0.0f ? 0.0f : first / count;
            if (factor != 0.0f && factor != 0.5f && factor != 0.25f)
            {
                faults.push_back ("block " + juce::String (block) + " starts with " + juce::String (first));
                continue;
            }

            for (int ch = 2; ch < 4; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    if (output.getSample (ch, i) != factor * (float) ((block - 2) * blockSize + i + 1))
                    {
                        faults.push_back ("block " + juce::String (block) + " channel " + juce::String (ch)
                                          + " sample " + juce::String (i) + " is torn");
                        ch = 4;
                        break;
                    }
        }
        done.store (true);
    });

    for (int turn = 0; ! done.load(); ++turn)
    {
        chains[turn % 2]->setListening (false, false);
        chains[(turn + 1) % 2]->setListening (true, false);
        std::this_thread::sleep_for (std::chrono::microseconds (150));
    }
    audio.join();

    EXPECT_TRUE (faults.empty()) << faults[0];
    for (auto* chain : chains)
        chain->setListenBus (nullptr);
}

INSTANTIATE_TEST_SUITE_P (Graph, ListenBusInGraph, ::testing::Values (0, 1, 2, 4),
                          [] (const auto& info)
                          { return info.param == 0 ? std::string ("SingleQueue") : std::to_string (info.param) + "Workers"; });
