// Once it runs, the graph's audio path allocates nothing: in single-queue
// mode every node is rendered by the calling thread, whose allocations are
// counted; with workers, each worker counts its own for its whole life.
#include "engine/support/AudioThreadAllocations.h"
#include "engine/support/GraphTestSupport.h"
#include "support/TemporaryAppDataFolder.h"
#include "base/ProgramSettings.h"
#include "engine/ids/SettingsKeys.h"
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <thread>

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
    TestNode::Options midiNode;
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

namespace
{
std::atomic<long> workerAllocations { 0 };

/** A worker that counts what it allocates from its start to its end. */
class CountingWorker : public AudioProcessorGraphMultiThreaded::WorkerThread
{
public:
    using AudioProcessorGraphMultiThreaded::WorkerThread::WorkerThread;

    void run() override
    {
        ScopedAllocationCount allocations;
        AudioProcessorGraphMultiThreaded::WorkerThread::run();
        workerAllocations += allocations.get();
    }
};
} // namespace

TEST (GraphAllocations, WorkersAllocateNothingWhileTheyRenderSleepAndSpin)
{
    using Graph = AudioProcessorGraphMultiThreaded;
    TemporaryAppDataFolder appData;
    ProgramSettings::get().setValue (SettingsKeys::UseMoreThreads, true);
    ProgramSettings::get().setValue (SettingsKeys::NumberOfThreads, 3);
    workerAllocations = 0;

    {
        GraphRig rig (2, 64);
        rig.graph.workerFactory = [] (Graph& g, int n) -> Graph::WorkerThread* { return new CountingWorker (g, n); };
        rig.graph.deleteWorkerThreads(); // made anew by the factory

        // Lanes of two nodes, summed: work for every worker.
        for (juce::uint32 lane = 0; lane < 6; ++lane)
        {
            rig.add (40 + 2 * lane, 2, 2, 2.0f);
            rig.add (41 + 2 * lane, 2, 2, 1.0f, 1.0f);
            rig.connectAll (1, 40 + 2 * lane, 2);
            rig.connectAll (40 + 2 * lane, 41 + 2 * lane, 2);
            rig.connectAll (41 + 2 * lane, 2, 2);
        }
        rig.graph.rebuildRenderingOrder();
        ASSERT_EQ (rig.graph.getNumWorkers(), 3);

        juce::AudioBuffer<float> block (2, 64);
        juce::MidiBuffer midi;
        ScopedAllocationCount audioThread;

        // Back to back, and at a device's pace (sleeping and spinning
        // between blocks).
        for (int i = 0; i < 200; ++i)
        {
            block.clear();
            rig.graph.processBlock (block, midi);
            if (i >= 100)
                std::this_thread::sleep_for (std::chrono::microseconds (1333));
        }

        EXPECT_EQ (audioThread.get(), 0);
        rig.graph.stopWorkers(); // the workers end and report
    }

    EXPECT_EQ (workerAllocations.load(), 0);
}
