// Once it runs, the graph's audio path allocates nothing (single-queue mode:
// every node is rendered by the calling thread, whose allocations are counted).
#include "engine/support/AudioThreadAllocations.h"
#include "engine/support/GraphTestSupport.h"
#include "support/TemporaryAppDataFolder.h"
#include <gtest/gtest.h>

using namespace GraphTesting;

TEST (GraphAllocations, BlocksAllocateNothingOnceTheGraphRuns)
{
    using Graph = AudioProcessorGraphMultiThreaded;
    using IO = Graph::AudioGraphIOProcessor;
    TemporaryAppDataFolder appData;
    GraphRig rig (2, 64);

    // A chain, a sum, a node that copies rather than borrows (two sources into
    // one channel), and MIDI through connections and a node's queue.
    rig.graph.addNode (new IO (IO::midiInputNode), Graph::firstMidiInputNodeId);
    rig.graph.addNode (new IO (IO::midiOutputNode), Graph::firstMidiOutputNodeId);
    TestProcessor::Options midiNode;
    midiNode.acceptsMidi = midiNode.producesMidi = true;
    midiNode.emitNoteAt = 3;
    rig.add (20, midiNode);
    rig.add (21, 2, 2, 2.0f);
    rig.add (22, 2, 2, 1.0f, 1.0f);
    rig.connectAll (1, 20, 2);
    rig.connectAll (20, 21, 2);
    rig.connectAll (1, 22, 2);
    rig.connectAll (21, 2, 2);
    rig.connectAll (22, 2, 2);
    rig.graph.connect (21, 0, 22, 1);
    rig.graph.connectMidi (Graph::firstMidiInputNodeId, 20);
    rig.graph.connectMidi (20, Graph::firstMidiOutputNodeId);
    rig.graph.rebuildRenderingOrder();

    auto& queue = rig.graph.getNodeForId (20)->getMidiQueue();
    juce::AudioBuffer<float> block (2, 64), longBlock (2, 200);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    const auto note = juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90);

    auto render = [&] (juce::AudioBuffer<float>& buffer)
    {
        queue.push (note);
        midi.clear();
        midi.addEvent (note, 5);
        buffer.clear();
        rig.graph.processBlock (buffer, midi);
    };

    for (int i = 0; i < 4; ++i)
    {
        render (block);
        render (longBlock);
    }

    ScopedAllocationCount allocations;
    for (int i = 0; i < 50; ++i)
    {
        render (block);
        render (longBlock);
    }
    EXPECT_EQ (allocations.get(), 0);
}
