// Nodes, connections and single-queue rendering of the engine's graph.
#include "engine/support/GraphTestSupport.h"
#include "base/ProgramSettings.h"
#include "engine/ids/SettingsKeys.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>

using namespace GraphTesting;

namespace
{
using Graph = AudioProcessorGraphMultiThreaded;
using IO = Graph::AudioGraphIOProcessor;
constexpr int midi = Graph::midiChannelIndex;

class GraphTest : public ::testing::Test
{
protected:
    TemporaryAppDataFolder appData;
};

TestNode::Options midiOptions (bool accepts, bool produces, int emitAt = -1, int note = 60)
{
    TestNode::Options o;
    o.acceptsMidi = accepts;
    o.producesMidi = produces;
    o.emitNoteAt = emitAt;
    o.emitNoteNumber = note;
    return o;
}
} // namespace

//==============================================================================
TEST_F (GraphTest, NodeIdsFollowTheLastIdAndAnExistingIdIsReplaced)
{
    TestGraph graph;

    EXPECT_EQ (graph.addNode (nullptr, 7), nullptr);
    EXPECT_EQ (graph.getNumNodes(), 0);

    EXPECT_EQ (graph.addNode (new TestNode (2, 2), 0)->nodeId, 1u);
    EXPECT_EQ (graph.addNode (new TestNode (2, 2), Graph::listenBusNodeId)->nodeId, 158u);
    EXPECT_EQ (graph.addNode (new TestNode (2, 2), 0)->nodeId, 159u);
    EXPECT_EQ (graph.addNode (new TestNode (2, 2), 20)->nodeId, 20u); // lower: the last id stays
    EXPECT_EQ (graph.addNode (new TestNode (2, 2), 0)->nodeId, 160u);

    // Replacing node 158 removes its connections, and the old processor goes
    // once the render list lets go of it.
    ASSERT_TRUE (graph.connect (1, 0, 158, 0));
    ASSERT_TRUE (graph.connect (158, 1, 159, 1));
    ASSERT_TRUE (graph.connect (1, 1, 159, 0));
    std::atomic<bool> oldDeleted { false };
    static_cast<TestNode*> (graph.getNodeForId (158)->getProcessor())->deletedFlag = &oldDeleted;

    auto* replacement = new TestNode (2, 2);
    EXPECT_EQ (graph.addNode (replacement, 158)->getProcessor(), replacement);
    EXPECT_EQ (graph.getNumNodes(), 5);
    EXPECT_EQ (graph.getNodeForId (158)->getProcessor(), replacement);
    ASSERT_EQ (graph.getNumConnections(), 1);
    EXPECT_EQ (graph.getConnection (0)->sourceNodeId, 1u);
    EXPECT_EQ (graph.getConnection (0)->destNodeId, 159u);

    graph.rebuildRenderingOrder();
    EXPECT_TRUE (oldDeleted.load());
    EXPECT_EQ (graph.indexOfNode (graph.getNodeForId (158)), 4);
    EXPECT_EQ (graph.getNodeForId (4711), nullptr);
}

TEST_F (GraphTest, ConnectionsStaySortedAndAreFoundByBinarySearch)
{
    TestGraph graph;
    const juce::uint32 high = 0x90000000u; // above every signed int: compared unsigned
    for (auto id : { 3u, 5u, 9u, high })
        graph.addNode (new TestNode (midiOptions (true, true)), id);

    const std::vector<Graph::Connection> expected {
        { 3, 0, 5, 1 }, { 3, 1, 5, 0 }, { 3, 1, 5, 1 }, { 3, midi, 5, midi }, { 3, 0, 9, 0 },
        { 3, 1, high, 0 }, { 5, 0, 9, 1 }, { high, 0, 9, 0 },
    };

    for (int i : { 7, 2, 5, 0, 6, 3, 1, 4 })
    {
        const auto& c = expected[(size_t) i];
        ASSERT_TRUE (graph.connect (c.sourceNodeId, c.sourceChannelIndex, c.destNodeId, c.destChannelIndex)) << i;
    }

    ASSERT_EQ (graph.getNumConnections(), (int) expected.size());
    for (int i = 0; i < graph.getNumConnections(); ++i)
        EXPECT_TRUE (*graph.getConnection (i) == expected[(size_t) i]) << i;

    for (const auto& c : expected)
        EXPECT_EQ (graph.getConnectionBetween (c.sourceNodeId, c.sourceChannelIndex, c.destNodeId, c.destChannelIndex),
                   graph.getConnection ((int) (&c - expected.data())));

    EXPECT_EQ (graph.getConnectionBetween (3, 0, 5, 0), nullptr);
    EXPECT_EQ (graph.getConnectionBetween (9, 0, 3, 0), nullptr);
}

TEST_F (GraphTest, CanConnectRefusesWhatCannotCarrySignal)
{
    TestGraph graph;
    graph.addNode (new TestNode (2, 2), 10);                               // audio only
    graph.addNode (new TestNode (midiOptions (true, true)), 11);           // audio and MIDI
    graph.addNode (new TestNode (1, 3), 12);                               // 1 in, 3 out
    ASSERT_TRUE (graph.connect (12, 2, 11, 1));

    struct Case { juce::uint32 src; int srcCh; juce::uint32 dst; int dstCh; bool allowed; const char* why; };
    const Case cases[] {
        { 12, 0, 10, 1, true, "audio" },
        { 11, midi, 11, midi, false, "same node" },
        { 12, 0, 12, 0, false, "same node, audio" },
        { 12, -1, 10, 0, false, "negative source channel" },
        { 12, 0, 10, -1, false, "negative destination channel" },
        { 11, midi, 10, 0, false, "only the source is MIDI" },
        { 12, 0, 11, midi, false, "only the destination is MIDI" },
        { 99, 0, 10, 0, false, "no source node" },
        { 12, 3, 10, 0, false, "source channel out of range" },
        { 10, midi, 11, midi, false, "source produces no MIDI" },
        { 12, 0, 99, 0, false, "no destination node" },
        { 10, 0, 12, 1, false, "destination channel out of range" },
        { 11, midi, 10, midi, false, "destination accepts no MIDI" },
        { 12, 2, 11, 1, false, "exists already" },
        { 10, 0, 11, 1, true, "second source into one channel" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (graph.canConnect (c.src, c.srcCh, c.dst, c.dstCh), c.allowed) << c.why;

    // MIDI between two MIDI processors is fine.
    graph.addNode (new TestNode (midiOptions (true, true)), 13);
    EXPECT_TRUE (graph.canConnect (11, midi, 13, midi));
}

TEST_F (GraphTest, ConnectionsThatWouldCloseALoopAreRefused)
{
    TestGraph graph;
    for (juce::uint32 id = 20; id <= 23; ++id)
        graph.addNode (new TestNode (2, 2), id);

    ASSERT_TRUE (graph.connect (20, 0, 21, 0));
    ASSERT_TRUE (graph.connect (21, 0, 22, 0));
    EXPECT_FALSE (graph.connect (22, 1, 20, 1)); // 22 -> 20 -> 21 -> 22
    EXPECT_FALSE (graph.connect (21, 1, 20, 1));
    EXPECT_TRUE (graph.connect (20, 1, 22, 1));  // a second path forward is no loop
    EXPECT_EQ (graph.getNumConnections(), 3);
}

TEST_F (GraphTest, RemovingConnections)
{
    TestGraph graph;
    for (juce::uint32 id = 30; id <= 33; ++id)
        graph.addNode (new TestNode (2, 2), id);
    graph.connect (30, 0, 31, 0);
    graph.connect (30, 1, 31, 1);
    graph.connect (31, 0, 32, 0);
    graph.connect (32, 0, 33, 0);
    graph.connect (30, 0, 33, 1);

    graph.removeConnection (99);
    graph.removeConnection (-1);
    graph.removeConnection (30, 0, 31, 1); // no such connection
    EXPECT_EQ (graph.getNumConnections(), 5);

    graph.removeConnection (30, 1, 31, 1);
    EXPECT_EQ (graph.getConnectionBetween (30, 1, 31, 1), nullptr);
    EXPECT_EQ (graph.getNumConnections(), 4);

    graph.removeConnection (0); // (30, 0, 31, 0) sorts first
    EXPECT_EQ (graph.getConnectionBetween (30, 0, 31, 0), nullptr);

    graph.disconnectNode (32); // both its input and its output
    ASSERT_EQ (graph.getNumConnections(), 1);
    EXPECT_NE (graph.getConnectionBetween (30, 0, 33, 1), nullptr);

    graph.disconnectNode (77);
    EXPECT_EQ (graph.getNumConnections(), 1);
}

TEST_F (GraphTest, IsAnInputToFollowsEveryPathOnce)
{
    TestGraph graph;
    // A ladder of 40 layers of two nodes, each node feeding both nodes of the
    // next layer: 2^40 paths lead from the top to the bottom, so a search that
    // walks paths instead of nodes would never finish.
    constexpr int layers = 40;
    auto idOf = [] (int layer, int side) { return (juce::uint32) (100 + layer * 2 + side); };

    for (int layer = 0; layer < layers; ++layer)
        for (int side = 0; side < 2; ++side)
            graph.addNode (new TestNode (2, 2), idOf (layer, side));

    for (int layer = 0; layer + 1 < layers; ++layer)
        for (int side = 0; side < 2; ++side)
            for (int next = 0; next < 2; ++next)
                ASSERT_TRUE (graph.connect (idOf (layer, side), next, idOf (layer + 1, next), side));

    graph.addNode (new TestNode (2, 2), 99); // unconnected

    EXPECT_TRUE (graph.isAnInputTo (idOf (0, 0), idOf (layers - 1, 1)));
    EXPECT_TRUE (graph.isAnInputTo (idOf (3, 1), idOf (4, 0)));
    EXPECT_FALSE (graph.isAnInputTo (idOf (layers - 1, 0), idOf (0, 0))); // upstream is not downstream
    EXPECT_FALSE (graph.isAnInputTo (idOf (5, 0), idOf (5, 1)));          // same layer
    EXPECT_FALSE (graph.isAnInputTo (99, idOf (layers - 1, 0)));
    EXPECT_FALSE (graph.isAnInputTo (idOf (2, 0), idOf (2, 0)));

    TestGraph empty;
    EXPECT_FALSE (empty.isAnInputTo (1, 2));
}

//==============================================================================
TEST_F (GraphTest, EveryBlockIsSilentBeforeTheStartAndWhileSuspended)
{
    TestGraph graph;
    graph.setPlayConfigDetails (2, 2, 48000.0, 64);
    graph.addNode (new IO (IO::audioInputNode), 1);
    graph.addNode (new IO (IO::audioOutputNode), 2);
    auto* gain = new TestNode (2, 2, 2.0f);
    graph.addNode (gain, 40);
    for (int ch = 0; ch < 2; ++ch)
    {
        graph.connect (1, ch, 40, ch);
        graph.connect (40, ch, 2, ch);
    }
    graph.prepareToPlay (48000.0, 64);

    auto renderOnes = [&graph]
    {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midiIn;
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0f, 64);
        midiIn.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 3);
        graph.processBlock (buffer, midiIn);
        EXPECT_TRUE (midiIn.isEmpty());
        return buffer;
    };

    EXPECT_TRUE (isSilent (renderOnes()));
    EXPECT_EQ (gain->blocksProcessed.load(), 0);

    graph.startWorkers();
    EXPECT_EQ (samplesOf (renderOnes(), 1), std::vector<float> (64, 2.0f));
    EXPECT_EQ (gain->blocksProcessed.load(), 1);

    graph.suspendAndStopWorkers();
    EXPECT_TRUE (isSilent (renderOnes()));
    EXPECT_EQ (gain->blocksProcessed.load(), 1);

    graph.resumeAndStartWorkers();
    EXPECT_EQ (samplesOf (renderOnes(), 0), std::vector<float> (64, 2.0f));
}

// A device stopped and opened again with more channels at the same rate
// and block size: a change of the graph while it was stopped (a node
// added) prepared its nodes again for the old channels, and the new start
// then found them prepared for its rate and block size.  The I/O nodes
// take the new channel counts all the same.
TEST_F (GraphTest, TheIoNodesFollowTheGraphsChannelsWhenADeviceReopensWithMoreChannels)
{
    TestGraph graph;
    graph.setPlayConfigDetails (2, 2, 48000.0, 64);
    auto* in = new IO (IO::audioInputNode);
    auto* out = new IO (IO::audioOutputNode);
    graph.addNode (in, 1);
    graph.addNode (out, 2);
    graph.prepareToPlay (48000.0, 64);
    ASSERT_EQ (in->getTotalNumOutputChannels(), 2);
    ASSERT_EQ (out->getTotalNumInputChannels(), 2);

    graph.releaseResources();
    graph.addNode (new TestNode (1, 1), 39);
    graph.setPlayConfigDetails (8, 6, 48000.0, 64);
    graph.prepareToPlay (48000.0, 64);
    EXPECT_EQ (in->getTotalNumOutputChannels(), 8);
    EXPECT_EQ (out->getTotalNumInputChannels(), 6);

    // The new channels are connectable and carry sound.
    auto* gain = new TestNode (1, 1, 3.0f);
    graph.addNode (gain, 40);
    ASSERT_TRUE (graph.connect (1, 7, 40, 0));
    ASSERT_TRUE (graph.connect (40, 0, 2, 5));
    graph.startWorkers();
    juce::AudioBuffer<float> buffer (8, 64);
    juce::MidiBuffer midi;
    for (int ch = 0; ch < 8; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0f, 64);
    graph.processBlock (buffer, midi);
    EXPECT_EQ (samplesOf (buffer, 5), std::vector<float> (64, 3.0f));
}

TEST_F (GraphTest, InputsAreCopiedSummedOrCleared)
{
    GraphRig rig;
    auto* a = rig.add (50, 2, 2, 1.0f, 1.0f);  // input + 1
    auto* b = rig.add (51, 2, 2, 1.0f, 10.0f); // input + 10
    auto* sum = rig.add (52, 2, 2, 1.0f, 0.0f);
    auto* widened = rig.add (53, 2, 2, 1.0f, 5.0f);

    rig.connectAll (1, 50, 2);
    rig.connectAll (1, 51, 2);
    rig.graph.connect (50, 0, 52, 0); // channel 0 fed twice: a + b
    rig.graph.connect (51, 0, 52, 0);
    rig.graph.connect (52, 0, 2, 0);
    rig.graph.connect (52, 1, 2, 1);  // sum's input 1 is fed by nothing

    // A source channel that the source's buffer lacks (the processor grew
    // after it was prepared) feeds nothing.
    widened->setPlayConfigDetails (2, 4, rig.sampleRate, rig.blockSize);
    ASSERT_TRUE (rig.graph.connect (53, 3, 52, 1));
    rig.graph.rebuildRenderingOrder();

    for (int block = 0; block < 2; ++block)
    {
        auto out = rig.render (rig.constant (2.0f));
        EXPECT_EQ (samplesOf (out, 0), std::vector<float> (64, 3.0f + 12.0f)) << block;
        // The sum processor wrote nothing into channel 1 but left its input
        // there; the graph clears the unfed input every block.
        EXPECT_EQ (samplesOf (out, 1), std::vector<float> (64, 0.0f)) << block;
        EXPECT_EQ (sum->lastInputPeaks[1], 0.0f) << block;
    }

    EXPECT_EQ (a->blocksProcessed.load(), 2);
    EXPECT_EQ (b->blocksProcessed.load(), 2);
}

TEST_F (GraphTest, EveryAudioInputNodeReadsTheBlocksInputUnchanged)
{
    // The audio input nodes hand the block's input buffer itself to their
    // destinations.  With two of them, each the only source of a processor
    // that would otherwise work on its channels in place, neither processor
    // may see what the other wrote.
    GraphRig rig;
    constexpr juce::uint32 secondInput = 3;
    rig.graph.addNode (new IO (IO::audioInputNode), secondInput);
    rig.add (70, 2, 2, 1.0f, 1.0f);  // input + 1
    rig.add (71, 2, 2, 1.0f, 10.0f); // input + 10
    rig.connectAll (Graph::hardwareInputNodeId, 70, 2);
    rig.connectAll (secondInput, 71, 2);
    rig.connectAll (70, Graph::hardwareOutputNodeId, 2);
    rig.connectAll (71, Graph::hardwareOutputNodeId, 2);
    rig.graph.rebuildRenderingOrder();

    for (int block = 0; block < 2; ++block)
    {
        auto out = rig.render (rig.constant (2.0f));
        EXPECT_EQ (samplesOf (out, 0), std::vector<float> (64, 3.0f + 12.0f)) << block;
        EXPECT_EQ (samplesOf (out, 1), std::vector<float> (64, 3.0f + 12.0f)) << block;
    }
}

TEST_F (GraphTest, UnfedChannelIsSilentAlthoughTheProcessorWroteIntoIt)
{
    GraphRig rig;
    auto* offset = rig.add (60, 2, 2, 1.0f, 7.0f); // writes 7 into both channels
    rig.graph.connect (1, 0, 60, 0);
    rig.connectAll (60, 2, 2);
    rig.graph.rebuildRenderingOrder();

    for (int block = 0; block < 3; ++block)
    {
        auto out = rig.render (rig.constant (1.0f));
        EXPECT_EQ (offset->lastInputPeaks[1], 0.0f) << block;
        EXPECT_EQ (samplesOf (out, 1), std::vector<float> (64, 7.0f)) << block;
        EXPECT_EQ (samplesOf (out, 0), std::vector<float> (64, 8.0f)) << block;
    }
}

TEST_F (GraphTest, MidiFlowsThroughConnectionsAndTheNodeQueue)
{
    GraphRig rig;
    rig.graph.addNode (new IO (IO::midiInputNode), Graph::firstMidiInputNodeId);
    rig.graph.addNode (new IO (IO::midiOutputNode), Graph::firstMidiOutputNodeId);
    auto* source = rig.add (70, midiOptions (false, true, 0, 61));
    auto* dest = rig.add (71, midiOptions (true, true));

    ASSERT_TRUE (rig.graph.connectMidi (70, 71));
    ASSERT_TRUE (rig.graph.connectMidi (Graph::firstMidiInputNodeId, 71));
    ASSERT_TRUE (rig.graph.connectMidi (71, Graph::firstMidiOutputNodeId));
    rig.graph.rebuildRenderingOrder();

    ASSERT_TRUE (rig.graph.getNodeForId (71)->getMidiQueue().push (juce::MidiMessage::noteOn (1, 70, (juce::uint8) 100)));
    // Messages queued for a node that takes no MIDI are still handed to it.
    ASSERT_TRUE (rig.graph.getNodeForId (70)->getMidiQueue().push (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100)));

    juce::MidiBuffer blockMidi;
    blockMidi.addEvent (juce::MidiMessage::noteOn (1, 50, (juce::uint8) 100), 5);
    rig.render (rig.constant (0.0f), blockMidi);

    // The connections' MIDI (in connection-list order), then the queue at 0.
    const std::vector<std::pair<int, int>> firstBlock { { 0, 61 }, { 0, 70 }, { 5, 50 } };
    EXPECT_EQ (dest->lastMidiIn, firstBlock);
    EXPECT_EQ (source->lastMidiIn, (std::vector<std::pair<int, int>> { { 0, 72 } }));

    std::vector<std::pair<int, int>> out;
    for (const auto m : blockMidi)
        out.emplace_back (m.samplePosition, m.data[1]);
    EXPECT_EQ (out, firstBlock);

    // A queued message is delivered once.
    juce::MidiBuffer none;
    rig.render (rig.constant (0.0f), none);
    EXPECT_EQ (dest->lastMidiIn, (std::vector<std::pair<int, int>> { { 0, 61 } }));
}

TEST_F (GraphTest, EditsTakeEffectAtTheNextRebuild)
{
    GraphRig rig;
    rig.connectAll (1, 2, 2);
    rig.graph.rebuildRenderingOrder();
    EXPECT_EQ (samplesOf (rig.render (rig.constant (1.0f)), 0), std::vector<float> (64, 1.0f));

    // A node added after the last rebuild is not rendered before the next.
    auto* added = rig.add (80, 2, 2, 1.0f, 4.0f);
    rig.connectAll (80, 2, 2);
    EXPECT_EQ (samplesOf (rig.render (rig.constant (1.0f)), 0), std::vector<float> (64, 1.0f));
    EXPECT_EQ (added->blocksProcessed.load(), 0);

    // The edits triggered an asynchronous rebuild.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return rig.graph.getRenderListSize() == 3; }));
    EXPECT_EQ (samplesOf (rig.render (rig.constant (1.0f)), 0), std::vector<float> (64, 5.0f));
    EXPECT_EQ (added->blocksProcessed.load(), 1);

    // A removed node keeps rendering, without connections, until the next
    // rebuild; then it is deleted.
    std::atomic<bool> deleted { false };
    added->deletedFlag = &deleted;
    rig.graph.removeNode (80);
    EXPECT_EQ (rig.graph.getNumNodes(), 2);
    EXPECT_EQ (samplesOf (rig.render (rig.constant (1.0f)), 0), std::vector<float> (64, 1.0f));
    EXPECT_EQ (added->blocksProcessed.load(), 2);
    EXPECT_FALSE (deleted.load());

    rig.graph.rebuildRenderingOrder();
    EXPECT_TRUE (deleted.load());
    EXPECT_EQ (samplesOf (rig.render (rig.constant (1.0f)), 1), std::vector<float> (64, 1.0f));

    rig.graph.removeNode (4711); // nothing to remove: changes nothing
    EXPECT_EQ (rig.graph.getNumNodes(), 2);
}

TEST_F (GraphTest, BlockLongerThanPreparedIsRenderedInPieces)
{
    GraphRig rig (2, 64);
    rig.graph.addNode (new IO (IO::midiInputNode), Graph::firstMidiInputNodeId);
    rig.graph.addNode (new IO (IO::midiOutputNode), Graph::firstMidiOutputNodeId);
    TestNode::Options stepping;
    stepping.stepping = true; // adds (block number % 8): shows each piece
    auto* node = rig.add (90, stepping);
    rig.connectAll (1, 90, 2);
    rig.connectAll (90, 2, 2);
    rig.graph.connectMidi (Graph::firstMidiInputNodeId, Graph::firstMidiOutputNodeId);
    rig.graph.rebuildRenderingOrder();

    constexpr int length = 200; // pieces of 64, 64, 64 and 8
    juce::AudioBuffer<float> buffer (2, length);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            buffer.setSample (ch, i, (float) (i % 10));

    juce::MidiBuffer blockMidi;
    blockMidi.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100), 10);
    blockMidi.addEvent (juce::MidiMessage::noteOn (1, 41, (juce::uint8) 100), 150);
    blockMidi.addEvent (juce::MidiMessage::noteOn (1, 42, (juce::uint8) 100), 199);

    rig.graph.processBlock (buffer, blockMidi);

    EXPECT_EQ (node->blocksProcessed.load(), 4);
    EXPECT_EQ (node->longestBlock.load(), 64);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), (float) (i % 10) + (float) (i / 64 + 1)) << ch << " " << i;

    std::vector<std::pair<int, int>> out;
    for (const auto m : blockMidi)
        out.emplace_back (m.samplePosition, m.data[1]);
    EXPECT_EQ (out, (std::vector<std::pair<int, int>> { { 10, 40 }, { 150, 41 }, { 199, 42 } }));
}

TEST_F (GraphTest, UnpreparedNodeIsSkippedButReleasesItsDestinations)
{
    GraphRig rig;
    auto* first = rig.add (91, 2, 2, 1.0f, 1.0f);
    auto* second = rig.add (92, 2, 2, 1.0f, 2.0f);
    rig.connectAll (1, 91, 2);
    rig.connectAll (91, 92, 2);
    rig.connectAll (92, 2, 2);
    rig.graph.rebuildRenderingOrder();
    EXPECT_EQ (samplesOf (rig.render (rig.constant (1.0f)), 0), std::vector<float> (64, 4.0f));

    // Its destination hears silence from it (0 + 2), not its last block
    // again (2 + 2), for as long as it is being prepared.
    rig.graph.unprepareNode (91);
    EXPECT_EQ (first->releaseCalls.load(), 1);
    for (int block = 0; block < 2; ++block)
        EXPECT_EQ (samplesOf (rig.render (rig.constant (1.0f)), 0), std::vector<float> (64, 2.0f));
    EXPECT_EQ (first->blocksProcessed.load(), 1);
    EXPECT_EQ (second->blocksProcessed.load(), 3);

    rig.graph.rebuildRenderingOrder(); // prepares it again
    EXPECT_EQ (first->prepareCalls.load(), 2);
    EXPECT_EQ (samplesOf (rig.render (rig.constant (1.0f)), 1), std::vector<float> (64, 4.0f));
}

TEST_F (GraphTest, DeviceStopAndStartUnprepareAndPrepareAgain)
{
    GraphRig rig (2, 64);
    auto* node = rig.add (95, 2, 2, 2.0f);
    rig.connectAll (1, 95, 2);
    rig.connectAll (95, 2, 2);
    rig.graph.rebuildRenderingOrder();
    ASSERT_EQ (node->prepareCalls.load(), 1);

    rig.graph.releaseResources();
    EXPECT_FALSE (rig.graph.areWorkersStarted());
    EXPECT_EQ (node->releaseCalls.load(), 1);
    EXPECT_FALSE (rig.graph.getNodeForId (95)->isPrepared());
    EXPECT_TRUE (isSilent (rig.render (rig.constant (1.0f))));

    rig.graph.prepareToPlay (44100.0, 128);
    EXPECT_EQ (node->prepareCalls.load(), 2);
    EXPECT_EQ (node->getBlockSize(), 128);
    EXPECT_EQ (node->getSampleRate(), 44100.0);
    rig.graph.startWorkers();
    EXPECT_EQ (samplesOf (rig.render (rig.constant (1.0f, 128)), 0), std::vector<float> (128, 2.0f));

    // A device restart while a project loads keeps the graph suspended.
    rig.graph.suspendAndStopWorkers();
    rig.graph.releaseResources();
    EXPECT_TRUE (rig.graph.isSuspended());
}
