// A listened plug-in slot and the listen bus as nodes of one graph, with no
// connection between them, rendered by the graph's renderers: the slot's
// pre-fader signal reaches the bus's outputs whole, once, and in order.
#include "engine/support/FakePlugin.h"
#include "control/ControllerManager.h"
#include "engine/support/GraphTestSupport.h"
#include "engine/processors/ListenProcessor.h"
#include "engine/hosting/PluginContainer.h"
#include "base/ProgramSettings.h"
#include "engine/ids/SettingsKeys.h"
#include "library/DataModule.h"
#include "support/TemporaryAppDataFolder.h"
#include <gtest/gtest.h>

namespace
{
class ListenBusInGraph : public ::testing::TestWithParam<int> // the number of workers; 0: single queue
{
protected:
    TemporaryAppDataFolder appData;
};
} // namespace

TEST_P (ListenBusInGraph, TheListenedSignalArrivesWholeOnceAndInOrder)
{
    const int workers = GetParam();
    ProgramSettings::get().setValue (SettingsKeys::UseMoreThreads, workers > 0);
    if (workers > 0)
        ProgramSettings::get().setValue (SettingsKeys::NumberOfThreads, workers);

    DataModule::Ptr dataModule = DataModule::createWithoutAudioCore();
    constexpr juce::uint32 slotId = 1000;
    constexpr int numBlocks = 400;
    int playedBlocks = 0, lateBlocks = 0;

    {
        GraphTesting::GraphRig rig (4, 64);
        auto* bus = new ListenProcessor (dataModule.get());
        rig.graph.addNode (bus, AudioProcessorGraphMultiThreaded::listenBusNodeId);

        auto* slot = new PluginContainer (std::make_unique<FakePlugin>(), dataModule.get());
        slot->setListenBus (bus);
        slot->setProcessorId ((int) slotId);
        slot->setListening (true, false);
        rig.graph.addNode (slot, slotId);

        // Input 0-1 -> slot -> output 0-1; listen bus -> output 2-3.
        for (int ch = 0; ch < 2; ++ch)
        {
            ASSERT_TRUE (rig.graph.connect (AudioProcessorGraphMultiThreaded::hardwareInputNodeId, ch, slotId, ch));
            ASSERT_TRUE (rig.graph.connect (slotId, ch, AudioProcessorGraphMultiThreaded::hardwareOutputNodeId, ch));
            ASSERT_TRUE (rig.graph.connect (AudioProcessorGraphMultiThreaded::listenBusNodeId, ch,
                                            AudioProcessorGraphMultiThreaded::hardwareOutputNodeId, ch + 2));
        }
        rig.graph.rebuildRenderingOrder();
        ASSERT_EQ (rig.graph.isSingleQueueMode(), workers == 0);

        float lastHeard = 0.0f;
        for (int block = 1; block <= numBlocks; ++block)
        {
            const auto output = rig.render (rig.constant ((float) block));

            // The slot itself: its plug-in halves the signal.
            ASSERT_EQ (output.getSample (0, 0), 0.5f * (float) block) << "block " << block;

            // The bus: a whole block of the slot, this one or the one
            // before, each played once and in order (or nothing new).
            const float heard = output.getSample (2, 0);
            for (int ch = 2; ch < 4; ++ch)
                for (int i = 0; i < rig.blockSize; ++i)
                    ASSERT_EQ (output.getSample (ch, i), heard) << "block " << block << " channel " << ch << " sample " << i;

            if (heard == 0.0f)
                continue;

            ASSERT_TRUE (heard == 0.5f * (float) block || heard == 0.5f * (float) (block - 1))
                << "block " << block << " heard " << heard;
            ASSERT_GT (heard, lastHeard) << "block " << block;
            lastHeard = heard;
            ++playedBlocks;
            lateBlocks += heard == 0.5f * (float) (block - 1) ? 1 : 0;
        }

    }

    // With one renderer the order is fixed, so every block is heard, with
    // the same delay.  Workers run the two nodes in either order, so a
    // block can come a cycle late or be overtaken (how often depends on the
    // machine's load); most blocks are heard all the same.
    if (workers == 0)
    {
        EXPECT_GE (playedBlocks, numBlocks - 1);
        EXPECT_TRUE (lateBlocks == 0 || lateBlocks == playedBlocks) << lateBlocks << " of " << playedBlocks;
    }
    else
    {
        EXPECT_GT (playedBlocks, numBlocks / 2);
    }
}

INSTANTIATE_TEST_SUITE_P (Graph, ListenBusInGraph, ::testing::Values (0, 2, 4),
                          [] (const auto& info)
                          { return info.param == 0 ? std::string ("SingleQueue") : std::to_string (info.param) + "Workers"; });
