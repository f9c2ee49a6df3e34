// The graph's renderers at work: single-queue mode and worker threads against
// a reference, the dealing of nodes to workers, starting and stopping, and
// edits made while another thread renders.  These tests also run in the
// ThreadSanitizer build.
#include "engine/support/GraphTestSupport.h"
#include "base/ProgramSettings.h"
#include "engine/ids/SettingsKeys.h"
#include "support/Deadline.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include "engine/graph/SoloBlockChooser.h"
#include <gtest/gtest.h>

using namespace GraphTesting;
#include <algorithm>
#include <array>
#include <chrono>
#include <limits>
#include <map>
#include <pthread.h>
#include <sched.h>
#include <thread>

namespace
{
using Graph = AudioProcessorGraphMultiThreaded;

void useWorkers (int count)
{
    ProgramSettings::get().setValue (SettingsKeys::UseMoreThreads, count > 0);
    if (count > 0)
        ProgramSettings::get().setValue (SettingsKeys::NumberOfThreads, count);
}

//==============================================================================
// Topologies with a reference that computes their output independently.
struct TopologyNode
{
    juce::uint32 id;
    TestNode::Options options;
};

struct Topology
{
    const char* name;
    std::vector<TopologyNode> nodes; // in the order they are added
    std::vector<std::array<int, 4>> connections; // source, source channel, destination, destination channel
};

TestNode::Options stage (float gain, float offset, int ins = 2, int outs = 2)
{
    TestNode::Options o;
    o.ins = ins;
    o.outs = outs;
    o.gain = gain;
    o.offset = offset;
    o.stepping = true;
    return o;
}

void stereo (Topology& t, int from, int to)
{
    for (int ch = 0; ch < 2; ++ch)
        t.connections.push_back ({ from, ch, to, ch });
}

std::vector<Topology> referenceTopologies()
{
    std::vector<Topology> all;

    {
        // Added last to first, so a queue must pass over nodes whose sources
        // come later in it.
        Topology t { "serial chain", {}, {} };
        const float gains[] { 2.0f, 0.5f, 1.0f, 2.0f, 1.0f, 0.5f, 2.0f, 1.0f, 1.0f, 2.0f };
        for (int i = 9; i >= 0; --i)
            t.nodes.push_back ({ (juce::uint32) (1000 + i), stage (gains[i], (float) i) });
        stereo (t, 1, 1000);
        for (int i = 0; i < 9; ++i)
            stereo (t, 1000 + i, 1001 + i);
        stereo (t, 1009, 2);
        all.push_back (t);
    }

    {
        Topology t { "parallel lanes summed into one", {}, {} };
        t.nodes.push_back ({ 2000, stage (0.5f, 1.0f) }); // the sum comes first
        for (int lane = 0; lane < 6; ++lane)
        {
            for (int i = 0; i < 3; ++i)
            {
                const int id = 2100 + lane * 10 + i;
                t.nodes.push_back ({ (juce::uint32) id, stage (i == 1 ? 2.0f : 1.0f, (float) (lane + i)) });
                stereo (t, i == 0 ? 1 : id - 1, id);
            }
            stereo (t, 2100 + lane * 10 + 2, 2000);
        }
        stereo (t, 2000, 2);
        all.push_back (t);
    }

    {
        Topology t { "diamond", {}, {} };
        t.nodes.push_back ({ 3000, stage (1.0f, 1.0f) });       // top
        t.nodes.push_back ({ 3003, stage (0.5f, 0.0f) });       // bottom
        t.nodes.push_back ({ 3001, stage (2.0f, 3.0f) });       // left
        t.nodes.push_back ({ 3002, stage (1.0f, -2.0f, 2, 1) }); // right, mono out
        stereo (t, 1, 3000);
        stereo (t, 3000, 3001);
        stereo (t, 3000, 3002);
        stereo (t, 3001, 3003);
        t.connections.push_back ({ 3002, 0, 3003, 0 });
        t.connections.push_back ({ 3002, 0, 3003, 1 });
        t.connections.push_back ({ 3000, 1, 3003, 1 }); // and past the middle
        stereo (t, 3003, 2);
        all.push_back (t);
    }

    {
        Topology t { "node fed twice into one channel", {}, {} };
        t.nodes.push_back ({ 4000, stage (2.0f, 1.0f) });
        t.nodes.push_back ({ 4001, stage (1.0f, 0.0f, 3, 2) });
        stereo (t, 1, 4000);
        t.connections.push_back ({ 4000, 0, 4001, 0 });
        t.connections.push_back ({ 4000, 1, 4001, 0 });
        t.connections.push_back ({ 1, 1, 4001, 0 });
        t.connections.push_back ({ 1, 0, 4001, 2 }); // an input the processor does not output
        stereo (t, 4001, 2);
        t.connections.push_back ({ 4000, 0, 2, 1 }); // the output node fed twice too
        all.push_back (t);
    }

    {
        // Wider than a node can borrow channels for: it copies its inputs,
        // and still lends its own channels to a small node.
        Topology t { "wide node", {}, {} };
        t.nodes.push_back ({ 5000, stage (2.0f, 1.0f, 40, 40) });
        t.nodes.push_back ({ 5001, stage (1.0f, 3.0f) });
        t.connections.push_back ({ 1, 0, 5000, 0 });
        t.connections.push_back ({ 1, 1, 5000, 39 });
        t.connections.push_back ({ 5000, 0, 5001, 0 });  // the only use of that channel
        t.connections.push_back ({ 5000, 39, 5001, 1 });
        t.connections.push_back ({ 5000, 39, 2, 0 });    // a channel with two uses
        stereo (t, 5001, 2);
        all.push_back (t);
    }

    return all;
}

/** What the graph must output for the given block (block numbers from 1). */
std::vector<std::vector<float>> referenceOutput (const Topology& t, int blockNumber,
                                                 const juce::AudioBuffer<float>& input)
{
    const int numSamples = input.getNumSamples();
    std::map<juce::uint32, std::vector<std::vector<float>>> outputs;

    std::function<const std::vector<std::vector<float>>& (juce::uint32)> evaluate;
    evaluate = [&] (juce::uint32 id) -> const std::vector<std::vector<float>>&
    {
        if (auto it = outputs.find (id); it != outputs.end())
            return it->second;

        const TopologyNode* described = nullptr;
        for (const auto& n : t.nodes)
            if (n.id == id)
                described = &n;

        const int numChannels = id == 1 ? input.getNumChannels()
                              : id == 2 ? 2
                                        : std::max ({ 1, described->options.ins, described->options.outs });
        std::vector<std::vector<float>> buffer ((size_t) numChannels, std::vector<float> ((size_t) numSamples, 0.0f));

        if (id == 1)
        {
            for (int ch = 0; ch < numChannels; ++ch)
                buffer[(size_t) ch] = samplesOf (input, ch);
            return outputs[id] = buffer;
        }

        for (const auto& c : t.connections)
        {
            if ((juce::uint32) c[2] != id)
                continue;
            const auto& source = evaluate ((juce::uint32) c[0]);
            for (int i = 0; i < numSamples; ++i)
                buffer[(size_t) c[3]][(size_t) i] += source[(size_t) c[1]][(size_t) i];
        }

        if (described != nullptr)
            for (int ch = 0; ch < described->options.outs; ++ch)
                TestNode::apply (described->options, blockNumber, ch < described->options.ins ? buffer[(size_t) ch].data() : nullptr,
                                      buffer[(size_t) ch].data(), numSamples);

        return outputs[id] = buffer;
    };

    return evaluate (2);
}

juce::AudioBuffer<float> referenceInput (int block, int numSamples)
{
    juce::AudioBuffer<float> input (2, numSamples);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            input.setSample (ch, i, (float) ((i * 7 + block * 13 + ch * 5) % 21 - 10));
    return input;
}

struct Mode
{
    const char* name;
    int workers; // 0: single-queue mode
};

void PrintTo (const Mode& mode, std::ostream* os)
{
    *os << mode.name;
}

class GraphModes : public ::testing::TestWithParam<Mode>
{
protected:
    TemporaryAppDataFolder appData;
};

//==============================================================================
class GraphThreads : public ::testing::Test
{
protected:
    TemporaryAppDataFolder appData;
};

bool canStartRealTimeThreads()
{
    pthread_attr_t attributes;
    pthread_attr_init (&attributes);
    pthread_attr_setinheritsched (&attributes, PTHREAD_EXPLICIT_SCHED);
    pthread_attr_setschedpolicy (&attributes, SCHED_RR);
    sched_param param {};
    param.sched_priority = sched_get_priority_min (SCHED_RR);
    pthread_attr_setschedparam (&attributes, &param);

    pthread_t thread {};
    const bool started = pthread_create (&thread, &attributes, [] (void*) -> void* { return nullptr; }, nullptr) == 0;
    if (started)
        pthread_join (thread, nullptr);
    pthread_attr_destroy (&attributes);
    return started;
}

/** A worker whose thread never starts. */
class UnstartableWorker : public Graph::WorkerThread
{
public:
    using Graph::WorkerThread::WorkerThread;
    bool startRendering() override { return false; }
};

/** Nodes side by side between the hardware input and output (ids from
    firstId), built into the render state. */
void addSideBySide (GraphRig& rig, juce::uint32 firstId, int count)
{
    for (auto id = firstId; id < firstId + (juce::uint32) count; ++id)
    {
        rig.add (id, 2, 2);
        rig.connectAll (1, id, 2);
        rig.connectAll (id, 2, 2);
    }
    rig.graph.rebuildRenderingOrder();
}

/** Renders blocks of 1.0 on its own thread, as an audio device would, and
    keeps what each block delivered. */
class RenderThread
{
public:
    /** pauseUs: the rest between blocks; 0 renders them back to back. */
    explicit RenderThread (Graph& g, int size = 64, int pauseUs = 300) : graph (g), blockSize (size), pause (pauseUs)
    {
        thread = std::thread ([this] { run(); });
    }

    ~RenderThread()
    {
        stop();
    }

    void stop()
    {
        keepGoing = false;
        if (thread.joinable())
            thread.join();
    }

    int blocksRendered() const { return rendered.load(); }

    /** Waits until the given number of blocks more have been rendered. */
    bool waitForBlocks (int count, int timeoutMs = 5000) const
    {
        const int target = rendered.load() + count;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        while (rendered.load() < target)
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
        return true;
    }

    /** What block number n delivered: its lowest and highest sample. */
    std::pair<float, float> block (int n) const
    {
        const auto& slot = history[(size_t) n % history.size()];
        return { slot.low.load(), slot.high.load() };
    }

private:
    struct Slot
    {
        std::atomic<float> low { 0.0f }, high { 0.0f };
    };

    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        while (keepGoing)
        {
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0f, blockSize);

            graph.processBlock (buffer, midi);

            auto range = buffer.findMinMax (0, 0, blockSize);
            const auto range1 = buffer.findMinMax (1, 0, blockSize);
            range = range.getUnionWith (range1);

            const int n = rendered.load() + 1;
            auto& slot = history[(size_t) n % history.size()];
            slot.low = range.getStart();
            slot.high = range.getEnd();
            rendered = n;

            if (pause > 0)
                std::this_thread::sleep_for (std::chrono::microseconds (pause));
            else
                std::this_thread::yield();
        }
    }

    Graph& graph;
    const int blockSize;
    const int pause;
    std::atomic<bool> keepGoing { true };
    std::atomic<int> rendered { 0 };
    std::array<Slot, 4096> history;
    std::thread thread;
};
} // namespace

//==============================================================================
TEST_P (GraphModes, RendersSampleForSampleLikeTheReference)
{
    useWorkers (GetParam().workers);

    for (const auto& topology : referenceTopologies())
    {
        SCOPED_TRACE (topology.name);
        GraphRig rig (2, 64);

        for (const auto& node : topology.nodes)
            rig.add (node.id, node.options);
        for (const auto& c : topology.connections)
            ASSERT_TRUE (rig.graph.connect ((juce::uint32) c[0], c[1], (juce::uint32) c[2], c[3]));
        rig.graph.rebuildRenderingOrder();

        EXPECT_EQ (rig.graph.isSingleQueueMode(), GetParam().workers == 0);
        EXPECT_EQ (rig.graph.getNumWorkers(), GetParam().workers);

        for (int block = 1; block <= 24; ++block)
        {
            const auto input = referenceInput (block, 64);
            const auto expected = referenceOutput (topology, block, input);
            const auto output = rig.render (input);

            for (int ch = 0; ch < 2; ++ch)
                ASSERT_EQ (samplesOf (output, ch), expected[(size_t) ch]) << "block " << block << " channel " << ch;
        }

        for (const auto& node : topology.nodes)
        {
            auto* processor = static_cast<TestNode*> (rig.graph.getNodeForId (node.id)->getProcessor());
            EXPECT_EQ (processor->blocksProcessed.load(), 24) << node.id;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Graph, GraphModes,
                          ::testing::Values (Mode { "SingleQueue", 0 }, Mode { "OneWorker", 1 },
                                             Mode { "TwoWorkers", 2 }, Mode { "FourWorkers", 4 }),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST_F (GraphThreads, NodesAreDealtRoundRobinAndRunOncePerBlockOnARenderer)
{
    useWorkers (3);
    GraphRig rig;
    addSideBySide (rig, 500, 6);
    for (int block = 0; block < 20; ++block)
        ASSERT_EQ (samplesOf (rig.render (rig.constant (1.0f)), 0), std::vector<float> (64, 6.0f)) << block;

    ASSERT_EQ (rig.graph.getNumWorkers(), 3);
    ASSERT_FALSE (rig.graph.isSingleQueueMode());
    EXPECT_TRUE (rig.graph.getOwnQueue().getJobs().isEmpty());

    std::vector<void*> renderers { juce::Thread::getCurrentThreadId() };
    for (int w = 0; w < 3; ++w)
        renderers.push_back (rig.graph.getWorker (w)->getThreadId());

    // Each node's home is the worker the round-robin dealing gave it; any
    // renderer may run it, once per block.
    for (int i = 0; i < rig.graph.getNumNodes(); ++i)
    {
        auto* node = rig.graph.getNode (i);
        auto* worker = rig.graph.getWorker (i % 3);
        EXPECT_TRUE (worker->getJobs().contains (node)) << i;
        EXPECT_EQ (worker->getTotal(), worker->getJobs().size());
        EXPECT_EQ (worker->getThreadName(), "AudioProcessingThread");

        if (auto* processor = dynamic_cast<TestNode*> (node->getProcessor()))
        {
            EXPECT_EQ (processor->blocksProcessed.load(), 20) << i;
            EXPECT_NE (std::find (renderers.begin(), renderers.end(), processor->lastThread.load()), renderers.end()) << i;
        }
    }
}

namespace
{
/** Checks each time it runs that every source it watches has run in this
    block and that it is not running already, then takes a while (different
    from block to block), so that renderers meet in every order. */
class OrderProbe : public TestNode
{
public:
    OrderProbe (std::vector<OrderProbe*> sourcesToWatch, int seed)
        : TestNode (2, 2, 1.0f, 1.0f), sources (std::move (sourcesToWatch)), random (seed)
    {
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        if (running.exchange (true))
            ++overlaps;

        const int block = runs.load() + 1;
        for (auto* source : sources)
            if (source->runs.load() != block)
                ++tooEarly;

        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds (random.nextInt (30));
        while (std::chrono::steady_clock::now() < until) {}

        TestNode::processBlock (buffer, midi);
        runs.store (block);
        running.store (false);
    }

    std::atomic<int> runs { 0 }, overlaps { 0 }, tooEarly { 0 };

private:
    const std::vector<OrderProbe*> sources;
    std::atomic<bool> running { false };
    juce::Random random;
};

/** A worker whose thread runs but never renders: a worker that is late for
    every block. */
class StalledWorker : public Graph::WorkerThread
{
public:
    using Graph::WorkerThread::WorkerThread;

    void run() override
    {
        while (! threadShouldExit())
            wait (5);
    }
};

/** Builds a graph of probes joined at random (fixed seed), added in an order
    other than their data flow, so that homes and dependencies cross. */
std::vector<OrderProbe*> addRandomProbeGraph (GraphRig& rig, int numProbes)
{
    juce::Random random (4711);
    std::vector<OrderProbe*> probes;
    std::vector<std::vector<int>> sourcesOf ((size_t) numProbes);
    std::vector<bool> feedsAnother ((size_t) numProbes, false);

    for (int p = 0; p < numProbes; ++p)
    {
        const int numSources = p == 0 ? 0 : random.nextInt (3); // 0: fed by the input
        for (int s = 0; s < numSources; ++s)
        {
            const int source = random.nextInt (p);
            if (std::find (sourcesOf[(size_t) p].begin(), sourcesOf[(size_t) p].end(), source) == sourcesOf[(size_t) p].end())
            {
                sourcesOf[(size_t) p].push_back (source);
                feedsAnother[(size_t) source] = true;
            }
        }
    }

    for (int p = 0; p < numProbes; ++p)
    {
        std::vector<OrderProbe*> watched;
        for (int source : sourcesOf[(size_t) p])
            watched.push_back (probes[(size_t) source]);
        probes.push_back (new OrderProbe (watched, p));
    }

    // Added in a shuffled order: the dealing follows the order of adding.
    std::vector<int> order ((size_t) numProbes);
    for (int p = 0; p < numProbes; ++p)
        order[(size_t) p] = p;
    for (int i = numProbes - 1; i > 0; --i)
        std::swap (order[(size_t) i], order[(size_t) random.nextInt (i + 1)]);
    for (int p : order)
        rig.graph.addNode (probes[(size_t) p], (juce::uint32) (20000 + p));

    for (int p = 0; p < numProbes; ++p)
    {
        const auto id = (juce::uint32) (20000 + p);
        if (sourcesOf[(size_t) p].empty())
            rig.connectAll (1, id, 2);
        for (int source : sourcesOf[(size_t) p])
            rig.connectAll ((juce::uint32) (20000 + source), id, 2);
        if (! feedsAnother[(size_t) p])
            rig.connectAll (id, 2, 2);
    }

    rig.graph.rebuildRenderingOrder();
    return probes;
}
} // namespace

TEST_F (GraphThreads, EveryJobRunsOncePerBlockAndNeverBeforeItsInputs)
{
    // Stealing, claiming and waking with every number of workers, with one
    // worker that never turns up, and with blocks played at a device's pace
    // (workers sleeping and spinning between them) or back to back.
    struct Case
    {
        int workers;
        bool oneStalled;
        bool devicePace;
    };

    for (const auto& c : { Case { 1, false, true }, Case { 2, false, false }, Case { 4, false, true },
                           Case { 3, true, false }, Case { 4, true, true } })
    {
        SCOPED_TRACE (testing::Message() << c.workers << " workers" << (c.oneStalled ? ", one stalled" : "")
                                         << (c.devicePace ? ", device pace" : ""));
        useWorkers (c.workers);
        GraphRig rig;
        if (c.oneStalled)
        {
            rig.graph.workerFactory = [] (Graph& g, int n) -> Graph::WorkerThread*
            {
                return n == 0 ? new StalledWorker (g, n) : new Graph::WorkerThread (g, n);
            };
            rig.graph.deleteWorkerThreads(); // made anew by the factory
        }

        const auto probes = addRandomProbeGraph (rig, 24);
        ASSERT_FALSE (rig.graph.isSingleQueueMode());
        ASSERT_EQ (rig.graph.getNumWorkers(), c.workers);

        constexpr int blocks = 150;
        std::atomic<bool> finished { false };
        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (2, 64);
            juce::MidiBuffer midi;
            for (int block = 0; block < blocks; ++block)
            {
                buffer.clear();
                rig.graph.processBlock (buffer, midi);
                if (c.devicePace)
                    std::this_thread::sleep_for (std::chrono::microseconds (1333));
            }
            finished = true;
        });

        const bool done = TestHelpers::runMessageLoopUntil ([&] { return finished.load(); }, 60000);
        audio.join();
        ASSERT_TRUE (done);

        for (auto* probe : probes)
        {
            EXPECT_EQ (probe->runs.load(), blocks);
            EXPECT_EQ (probe->overlaps.load(), 0);
            EXPECT_EQ (probe->tooEarly.load(), 0);
        }
    }
}

TEST_F (GraphThreads, AChainHasNoParallelWorkAndIsRenderedByTheAudioThreadAlone)
{
    useWorkers (3);
    GraphRig rig;
    std::vector<TestNode*> chain;
    for (juce::uint32 id = 30000; id < 30008; ++id)
    {
        chain.push_back (rig.add (id, 2, 2, 1.0f, 1.0f));
        rig.connectAll (id == 30000 ? 1 : id - 1, id, 2);
    }
    rig.connectAll (30007, 2, 2);
    rig.graph.rebuildRenderingOrder();

    for (int block = 0; block < 30; ++block)
    {
        ASSERT_EQ (samplesOf (rig.render (rig.constant (1.0f)), 1), std::vector<float> (64, 9.0f));
        std::this_thread::sleep_for (std::chrono::microseconds (500));
    }

    for (auto* node : chain)
    {
        EXPECT_EQ (node->blocksProcessed.load(), 30);
        EXPECT_EQ (node->lastThread.load(), juce::Thread::getCurrentThreadId());
    }
}

namespace
{
/** A node that takes a fixed while: heavy enough that side by side such
    nodes need the workers. */
class HeavyNode : public TestNode
{
public:
    explicit HeavyNode (int microsecondsToTake) : TestNode (2, 2, 1.0f, 1.0f), microseconds (microsecondsToTake) {}

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds (microseconds);
        while (std::chrono::steady_clock::now() < until) {}
        TestNode::processBlock (buffer, midi);
    }

private:
    const int microseconds;
};
} // namespace

TEST_F (GraphThreads, LightNodesAreRenderedAloneHeavyOnesWithTheWorkersAndBothSoundTheSame)
{
    useWorkers (2);

    // Many light side-by-side nodes, each counting its blocks into its
    // output: whichever way a block goes, every node runs once, in order.
    {
        GraphRig rig;
        std::vector<TestNode*> lanes;
        for (juce::uint32 id = 40000; id < 40032; ++id)
        {
            TestNode::Options options;
            options.stepping = true;
            lanes.push_back (rig.add (id, options));
            rig.connectAll (1, id, 2);
            rig.connectAll (id, 2, 2);
        }
        rig.graph.rebuildRenderingOrder();
        ASSERT_FALSE (rig.graph.isSingleQueueMode());
        ASSERT_EQ (rig.graph.getSoloQueue().getJobs().size(), rig.graph.getNumNodes());

        for (int block = 0; block < 60; ++block)
        {
            // 32 lanes of input + (the lane's block count) % 8.
            const float expected = 32.0f * (1.0f + (float) ((block + 1) % 8));
            ASSERT_EQ (samplesOf (rig.render (rig.constant (1.0f)), 1), std::vector<float> (64, expected)) << block;
        }

        for (auto* lane : lanes)
            EXPECT_EQ (lane->blocksProcessed.load(), 60);
#if ! defined(__SANITIZE_THREAD__)
        // Under ThreadSanitizer every node is many times slower, and the
        // chooser rightly keeps the workers: only the sound is checked there.
        // On a loaded machine a cycle's worker blocks can be too slow for
        // alone to be safe to try; the chooser tries again every cycle, so
        // blocks go on (a few cycles' worth) until one cycle could.
        const int blockLimit = 20 * SoloBlockChooser::cycleInterval;
        for (int block = 0; block < blockLimit && rig.graph.getNumBlocksRenderedAlone() == 0; ++block)
            rig.render (rig.constant (1.0f));
        EXPECT_GT (rig.graph.getNumBlocksRenderedAlone(), 0u) << "no block was rendered alone in " << blockLimit << " blocks";
#endif
    }

    // Four nodes of 300 us side by side: alone could take 1.2 ms of a
    // 1.33 ms period, so no block is ever given to the audio thread alone.
    {
        GraphRig rig;
        for (juce::uint32 id = 41000; id < 41004; ++id)
        {
            rig.graph.addNode (new HeavyNode (300), id);
            rig.connectAll (1, id, 2);
            rig.connectAll (id, 2, 2);
        }
        rig.graph.rebuildRenderingOrder();

        for (int block = 0; block < 20; ++block)
            ASSERT_EQ (samplesOf (rig.render (rig.constant (1.0f)), 0), std::vector<float> (64, 8.0f)) << block;

        EXPECT_EQ (rig.graph.getNumBlocksRenderedAlone(), 0u);
    }
}

namespace
{
/** A heavy node that makes a denormal number each block and counts the
    blocks in which it was not flushed to zero, and those it ran on a
    thread other than the one that renders the graph. */
class DenormalProbe : public HeavyNode
{
public:
    explicit DenormalProbe (void* audioThreadToUse) : HeavyNode (300), audioThread (audioThreadToUse) {}

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        HeavyNode::processBlock (buffer, midi);
        volatile float smallest = std::numeric_limits<float>::min();
        volatile float half = smallest * 0.5f; // a denormal, unless flushed
        if (half != 0.0f)
            ++denormalBlocks;
        if (juce::Thread::getCurrentThreadId() != audioThread)
            ++workerBlocks;
    }

    void* const audioThread;
    std::atomic<int> denormalBlocks { 0 }, workerBlocks { 0 };
};
} // namespace

TEST_F (GraphThreads, EveryRendererFlushesDenormalNumbersToZero)
{
    for (const int workerCount : { 0, 2 })
    {
        SCOPED_TRACE (workerCount);
        useWorkers (workerCount);
        GraphRig rig;
        std::vector<DenormalProbe*> probes;
        for (juce::uint32 id = 42000; id < 42004; ++id)
        {
            probes.push_back (new DenormalProbe (juce::Thread::getCurrentThreadId()));
            rig.graph.addNode (probes.back(), id);
            rig.connectAll (1, id, 2);
            rig.connectAll (id, 2, 2);
        }
        rig.graph.rebuildRenderingOrder();

        for (int block = 0; block < 20; ++block)
            rig.render (rig.constant (1.0f));

        int onWorkers = 0;
        for (auto* probe : probes)
        {
            EXPECT_EQ (probe->denormalBlocks.load(), 0);
            onWorkers += probe->workerBlocks.load();
        }
        if (workerCount > 0)
        {
            EXPECT_GT (onWorkers, 0);
        }
    }
}

TEST_F (GraphThreads, ABlockThatFindsTheWorkersNappingIsRenderedWithoutWakingThem)
{
    // Between blocks the workers nap until shortly before the next block is
    // due.  A block that opens earlier finds them napping: the audio thread
    // takes their jobs and never waits in the system call that wakes a
    // thread (milliseconds on a virtual machine whose processor is idle);
    // they come in by themselves.
    useWorkers (2);
    GraphRig rig (2, 512); // a period of 10.7 ms
    for (juce::uint32 id = 42000; id < 42004; ++id)
    {
        rig.graph.addNode (new HeavyNode (3000), id); // never safe alone
        rig.connectAll (1, id, 2);
        rig.connectAll (id, 2, 2);
    }
    rig.graph.rebuildRenderingOrder();

    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::microseconds (512 * 1000000 / 48000);
    const std::vector<float> expected (512, 8.0f);

    // At the device's pace first, so that the workers know when blocks are due.
    for (int block = 0; block < 4; ++block)
    {
        const auto start = Clock::now();
        ASSERT_EQ (samplesOf (rig.render (rig.constant (1.0f)), 0), expected) << block;
        std::this_thread::sleep_until (start + period);
    }

    // Then each block opens as soon as the last has ended (about half a
    // period early).  A block is not judged when the machine held this
    // thread for long in it or since the last one opened: the workers may
    // have gone to sleep until woken, as they do when no block comes.
    int judged = 0, napping = 0;
    auto lastStart = Clock::now();
    for (int block = 0; block < 20; ++block)
    {
        const auto start = Clock::now();
        ASSERT_EQ (samplesOf (rig.render (rig.constant (1.0f)), 0), expected) << block;
        const bool held = Clock::now() - start > std::chrono::milliseconds (50)
                          || (block > 0 && start - lastStart > std::chrono::milliseconds (50));
        lastStart = start;
        if (held)
            continue;

        const auto& waits = rig.graph.getLastBlockWaits();
        ++judged;
        napping += waits.workersNappingAtOpen;
        EXPECT_EQ (waits.longestWakeNs, 0) << "the audio thread woke a worker in early block " << block << " ("
                                           << waits.workersNappingAtOpen << " napping, " << waits.workersAsleepAtOpen
                                           << " asleep until woken)";
    }

    ASSERT_GT (judged, 0) << "every block was held up for over 50 ms";
    EXPECT_GT (napping, 0) << "no early block found a worker napping";
}

TEST_F (GraphThreads, WorkersTakeTheAudioThreadsPriorityAndNeverMore)
{
    if (! canStartRealTimeThreads())
        GTEST_SKIP() << "no real-time scheduling here";

    useWorkers (2);
    GraphRig rig;
    addSideBySide (rig, 31000, 4);

    auto schedulingOf = [] (void* thread)
    {
        int policy = -1;
        sched_param param {};
        pthread_getschedparam ((pthread_t) thread, &policy, &param);
        return std::make_pair (policy, param.sched_priority);
    };

    // Renders from a thread of the given scheduling until every worker has
    // taken the expected one.  The threads stay until the end, so that the
    // second is a thread of its own.
    std::vector<std::thread> audioThreads;
    std::atomic<bool> release { false };
    auto renderFrom = [&] (int policy, int priority, std::pair<int, int> expected)
    {
        std::atomic<bool> done { false };
        audioThreads.emplace_back ([&, policy, priority]
        {
            sched_param param {};
            param.sched_priority = priority;
            pthread_setschedparam (pthread_self(), policy, &param);

            juce::AudioBuffer<float> buffer (2, 64);
            juce::MidiBuffer midi;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (TestHelpers::generousMs (5000));
            while (std::chrono::steady_clock::now() < deadline)
            {
                buffer.clear();
                rig.graph.processBlock (buffer, midi);
                std::this_thread::sleep_for (std::chrono::microseconds (1333));

                bool allFollow = true;
                for (int w = 0; w < rig.graph.getNumWorkers(); ++w)
                    allFollow = allFollow && schedulingOf (rig.graph.getWorker (w)->getThreadId()) == expected;
                if (allFollow)
                    break;
            }
            done = true;
            while (! release.load())
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        });

        while (! done.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        for (int w = 0; w < rig.graph.getNumWorkers(); ++w)
            EXPECT_EQ (schedulingOf (rig.graph.getWorker (w)->getThreadId()), expected) << "worker " << w;
    };

    const int audioPriority = sched_get_priority_min (SCHED_FIFO) + 10;
    renderFrom (SCHED_FIFO, audioPriority, { SCHED_FIFO, audioPriority });
    renderFrom (SCHED_OTHER, 0, { SCHED_OTHER, 0 });

    release = true;
    for (auto& thread : audioThreads)
        thread.join();
}

TEST_F (GraphThreads, AudioFlowsAtOnceWhenWorkersStartOrTheModeChanges)
{
    useWorkers (2);
    TestGraph graph;
    graph.setPlayConfigDetails (2, 2, 48000.0, 64);
    graph.addNode (new TestGraph::AudioGraphIOProcessor (TestGraph::AudioGraphIOProcessor::audioInputNode), 1);
    graph.addNode (new TestGraph::AudioGraphIOProcessor (TestGraph::AudioGraphIOProcessor::audioOutputNode), 2);
    auto* gain = new TestNode (2, 2, 2.0f);
    graph.addNode (gain, 600);
    for (int ch = 0; ch < 2; ++ch)
    {
        graph.connect (1, ch, 600, ch);
        graph.connect (600, ch, 2, ch);
    }
    graph.prepareToPlay (48000.0, 64);
    graph.deleteWorkerThreads(); // as the audio core does before a project loads

    auto renderOnes = [&graph]
    {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0f, 64);
        graph.processBlock (buffer, midi);
        return samplesOf (buffer, 0);
    };
    const std::vector<float> doubled (64, 2.0f);

    // startWorkers creates the workers; the very next block is heard.
    graph.startWorkers();
    EXPECT_EQ (graph.getNumWorkers(), 2);
    EXPECT_EQ (renderOnes(), doubled);
    EXPECT_TRUE (graph.getWorker (0)->isThreadRunning());
    EXPECT_TRUE (graph.getWorker (0)->getJobs().contains (graph.getNodeForId (600))); // node index 2 -> worker 0

    // Switching the setting off and on while the engine runs.
    useWorkers (0);
    graph.rebuildRenderingOrder();
    EXPECT_TRUE (graph.isSingleQueueMode());
    EXPECT_EQ (renderOnes(), doubled);
    EXPECT_EQ (gain->lastThread.load(), juce::Thread::getCurrentThreadId());

    useWorkers (3);
    graph.rebuildRenderingOrder();
    EXPECT_FALSE (graph.isSingleQueueMode());
    EXPECT_EQ (graph.getNumWorkers(), 3);
    EXPECT_EQ (renderOnes(), doubled);
    EXPECT_TRUE (graph.getWorker (2)->getJobs().contains (graph.getNodeForId (600)));

    // Stop and start as project close and load do.
    graph.suspendAndStopWorkers();
    EXPECT_EQ (renderOnes(), std::vector<float> (64, 0.0f));
    graph.resumeAndStartWorkers();
    EXPECT_EQ (renderOnes(), doubled);
}

TEST_F (GraphThreads, StoppingEmptiesEveryQueueSoNoneCanPointAtAFreedNode)
{
    for (int workers : { 0, 2 })
    {
        SCOPED_TRACE (workers);
        useWorkers (workers);
        GraphRig rig;
        auto* doomed = rig.add (700, 2, 2, 1.0f, 3.0f);
        rig.add (701, 2, 2, 1.0f, 1.0f);
        rig.connectAll (1, 701, 2);
        rig.connectAll (701, 2, 2);
        rig.graph.rebuildRenderingOrder();
        rig.render (rig.constant (1.0f));

        std::atomic<bool> deleted { false };
        doomed->deletedFlag = &deleted;
        rig.graph.removeNode (700); // still in the render list and a queue

        rig.graph.stopWorkers();
        EXPECT_TRUE (deleted.load()); // the render list let go of it
        EXPECT_EQ (rig.graph.getRenderListSize(), 0);
        EXPECT_TRUE (rig.graph.getOwnQueue().getJobs().isEmpty());
        EXPECT_EQ (rig.graph.getOwnQueue().getTotal(), 0);
        for (int i = 0; i < rig.graph.getNumWorkers(); ++i)
        {
            EXPECT_TRUE (rig.graph.getWorkerQueue (i)->getJobs().isEmpty());
            EXPECT_FALSE (rig.graph.getWorker (i)->isThreadRunning());
        }
        EXPECT_TRUE (isSilent (rig.render (rig.constant (1.0f))));

        rig.graph.startWorkers();
        EXPECT_EQ (samplesOf (rig.render (rig.constant (1.0f)), 1), std::vector<float> (64, 2.0f));
    }
}

// Edits, rebuilds and restarts of the workers, back to back, while another
// thread renders without pause: a block that comes between the workers'
// start and the rebuild that deals them their jobs must not wait for jobs
// that are not there (the rebuild waits for that block).  A hang ends the
// program through the watchdog.
TEST_F (GraphThreads, RestartingWorkersWhileBlocksRenderNeverHangs)
{
    const Deadline watchdog (240000, "restarting the graph's workers while it renders (a deadlock?)");
   #if defined(__SANITIZE_THREAD__)
    constexpr int rounds = 1000; // each round takes several times as long
   #else
    constexpr int rounds = 1500;
   #endif

    for (int workers : { 1, 2, 4 })
    {
        SCOPED_TRACE (workers);
        useWorkers (workers);
        GraphRig rig;
        addSideBySide (rig, 1200, 3);
        RenderThread audio (rig.graph, 64, 0);

        for (int round = 0; round < rounds; ++round)
        {
            const auto id = (juce::uint32) (1300 + round % 4);
            rig.add (id, 2, 2); // replaces the node of that id, and its connections
            rig.connectAll (1, id, 2);
            rig.connectAll (id, 2, 2);
            if (round % 5 == 0)
                rig.graph.removeConnection (1200, 0, 2, 0);
            else if (round % 5 == 1)
                rig.graph.connect (1200, 0, 2, 0);
            rig.graph.rebuildRenderingOrder();

            rig.graph.stopWorkers();
            rig.graph.startWorkers();
        }

        // All of it is heard once the last start has dealt the jobs: the
        // three first nodes and the four replaced ones, each passing 1.0.
        rig.graph.connect (1200, 0, 2, 0);
        rig.graph.rebuildRenderingOrder();
        const int changedAt = audio.blocksRendered();
        ASSERT_TRUE (audio.waitForBlocks (3));
        EXPECT_EQ (audio.block (changedAt + 2).first, 7.0f);
        EXPECT_EQ (audio.block (changedAt + 2).second, 7.0f);
        audio.stop();
    }
}

TEST_F (GraphThreads, WorkersThatCannotStartLeaveTheAudioThreadRenderingAlone)
{
    useWorkers (2);
    TestGraph graph;
    graph.workerFactory = [] (Graph& g, int n) { return new UnstartableWorker (g, n); };
    graph.deleteWorkerThreads();

    graph.setPlayConfigDetails (2, 2, 48000.0, 64);
    graph.addNode (new TestGraph::AudioGraphIOProcessor (TestGraph::AudioGraphIOProcessor::audioInputNode), 1);
    graph.addNode (new TestGraph::AudioGraphIOProcessor (TestGraph::AudioGraphIOProcessor::audioOutputNode), 2);
    auto* gain = new TestNode (2, 2, 0.5f);
    graph.addNode (gain, 800);
    for (int ch = 0; ch < 2; ++ch)
    {
        graph.connect (1, ch, 800, ch);
        graph.connect (800, ch, 2, ch);
    }
    graph.prepareToPlay (48000.0, 64);
    graph.startWorkers();

    EXPECT_TRUE (graph.isSingleQueueMode());
    EXPECT_EQ (graph.getNumWorkers(), 0);

    // Rendered on this thread, in full, without waiting for anyone.
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 4.0f, 64);
    graph.processBlock (buffer, midi);
    EXPECT_EQ (samplesOf (buffer, 1), std::vector<float> (64, 2.0f));
    EXPECT_EQ (gain->lastThread.load(), juce::Thread::getCurrentThreadId());

    // Later edits do not try the workers again; a new start does.
    graph.rebuildRenderingOrder();
    EXPECT_TRUE (graph.isSingleQueueMode());
    graph.workerFactory = nullptr;
    graph.startWorkers();
    EXPECT_FALSE (graph.isSingleQueueMode());
    EXPECT_EQ (graph.getNumWorkers(), 2);
}

TEST_F (GraphThreads, PreparingAndDeletingAProcessorDoNotHoldUpTheAudio)
{
    // A processor that takes its time to prepare and to go away, as heavy
    // plug-ins do; meanwhile the audio thread must go on rendering.
    struct Gate
    {
        juce::WaitableEvent entered, release;
        std::atomic<bool> audioFlowedMeanwhile { false };
    };

    class SlowProcessor : public TestNode
    {
    public:
        SlowProcessor (Gate& p, Gate& d) : TestNode (2, 2, 1.0f, 100.0f), prepareGate (p), deleteGate (d) {}
        ~SlowProcessor() override { wait (deleteGate); }
        void prepareToPlay (double rate, int size) override
        {
            TestNode::prepareToPlay (rate, size);
            wait (prepareGate);
        }

    private:
        static void wait (Gate& gate)
        {
            gate.entered.signal();
            gate.release.wait (5000);
        }

        Gate& prepareGate;
        Gate& deleteGate;
    };

    for (int workers : { 0, 2 })
    {
        SCOPED_TRACE (workers);
        useWorkers (workers);
        GraphRig rig;
        rig.connectAll (1, 2, 2);
        rig.graph.rebuildRenderingOrder();

        Gate prepareGate, deleteGate;
        RenderThread audio (rig.graph);
        ASSERT_TRUE (audio.waitForBlocks (2));

        auto watch = [&audio] (Gate& gate)
        {
            return std::thread ([&audio, &gate]
            {
                if (gate.entered.wait (10000))
                    gate.audioFlowedMeanwhile = audio.waitForBlocks (3, 2000);
                gate.release.signal();
            });
        };

        auto prepareWatcher = watch (prepareGate);
        rig.graph.addNode (new SlowProcessor (prepareGate, deleteGate), 900);
        rig.connectAll (900, 2, 2);
        rig.graph.rebuildRenderingOrder();
        prepareWatcher.join();
        EXPECT_TRUE (prepareGate.audioFlowedMeanwhile.load());

        ASSERT_TRUE (audio.waitForBlocks (2));
        EXPECT_EQ (audio.block (audio.blocksRendered()).first, 101.0f);

        auto deleteWatcher = watch (deleteGate);
        rig.graph.removeNode (900);
        rig.graph.rebuildRenderingOrder(); // lets go of the node
        deleteWatcher.join();
        EXPECT_TRUE (deleteGate.audioFlowedMeanwhile.load());

        ASSERT_TRUE (audio.waitForBlocks (2));
        EXPECT_EQ (audio.block (audio.blocksRendered()).second, 1.0f);
        audio.stop();
    }
}

TEST_F (GraphThreads, EditsWhileAudioRunsAreHeardWithinTwoBlocks)
{
    useWorkers (0);
    GraphRig rig;
    auto& graph = rig.graph;
    RenderThread audio (graph);

    // Each change is followed by a check that the second block after it
    // already delivers the new sound (the first may have begun before it).
    auto expectSoon = [&audio] (float expected, const char* step)
    {
        const int changedAt = audio.blocksRendered();
        ASSERT_TRUE (audio.waitForBlocks (2)) << step;
        const auto [low, high] = audio.block (changedAt + 2);
        EXPECT_EQ (low, expected) << step;
        EXPECT_EQ (high, expected) << step;
    };

    auto addGain = [&] (juce::uint32 id, float gain, float offset)
    {
        graph.addNode (new TestNode (2, 2, gain, offset), id);
    };

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);

        addGain (10000, 2.0f, 0.0f);
        rig.connectAll (1, 10000, 2);
        rig.connectAll (10000, 2, 2);
        graph.rebuildRenderingOrder();
        expectSoon (2.0f, "one node");

        addGain (10001, 1.0f, 3.0f);
        rig.connectAll (10000, 10001, 2);
        rig.connectAll (10001, 2, 2);
        graph.removeConnection (10000, 0, 2, 0);
        graph.removeConnection (10000, 1, 2, 1);
        graph.rebuildRenderingOrder();
        expectSoon (5.0f, "two in series");

        useWorkers (3);
        graph.rebuildRenderingOrder();
        expectSoon (5.0f, "workers on");
        EXPECT_FALSE (graph.isSingleQueueMode());

        addGain (10002, 0.5f, 0.0f);
        rig.connectAll (1, 10002, 2);
        rig.connectAll (10002, 2, 2);
        // an unconnected node coming and going changes nothing
        addGain (10003, 1.0f, 50.0f);
        graph.rebuildRenderingOrder();
        expectSoon (5.5f, "a parallel lane");
        graph.removeNode (10003);

        graph.removeNode (10001);
        // the asynchronous rebuild, run by the message loop
        TestHelpers::runMessageLoopFor (20);
        expectSoon (0.5f, "series node removed");

        useWorkers (0);
        graph.rebuildRenderingOrder();
        expectSoon (0.5f, "workers off");
        EXPECT_TRUE (graph.isSingleQueueMode());

        graph.suspendAndStopWorkers();
        expectSoon (0.0f, "suspended");
        graph.resumeAndStartWorkers();
        expectSoon (0.5f, "resumed");

        useWorkers (2);
        graph.rebuildRenderingOrder();
        graph.suspendAndStopWorkers();
        graph.deleteWorkerThreads();
        graph.resumeAndStartWorkers();
        expectSoon (0.5f, "workers made anew");
        EXPECT_EQ (graph.getNumWorkers(), 2);

        addGain (10002, 4.0f, 0.0f); // replaces the node and its connections
        graph.rebuildRenderingOrder();
        expectSoon (0.0f, "replaced, not yet connected");
        rig.connectAll (1, 10002, 2);
        rig.connectAll (10002, 2, 2);
        graph.rebuildRenderingOrder();
        expectSoon (4.0f, "replacement connected");

        graph.removeNode (10000);
        graph.removeNode (10002);
        useWorkers (0);
        graph.rebuildRenderingOrder();
        expectSoon (0.0f, "empty");
    }

    audio.stop();
}

TEST_F (GraphThreads, RealTimeWorkersSharingTheAudioThreadsCoreDoNotStallIt)
{
    // A real-time audio thread and its workers, which take its priority, all
    // on one core (the workers inherit the audio thread's core): a worker
    // that spins between or within blocks must never keep the audio thread
    // from running, nor wait for a worker that cannot run.
    if (! canStartRealTimeThreads())
        GTEST_SKIP() << "no real-time scheduling here";

    useWorkers (3);
    std::atomic<int> blocks { 0 };
    std::atomic<bool> finished { false };

    std::thread audio ([&]
    {
        cpu_set_t one;
        CPU_ZERO (&one);
        CPU_SET (0, &one);
        pthread_setaffinity_np (pthread_self(), sizeof (one), &one);
        sched_param param {};
        param.sched_priority = sched_get_priority_min (SCHED_FIFO) + 10;
        pthread_setschedparam (pthread_self(), SCHED_FIFO, &param);

        // Three lanes of two nodes, summed.
        GraphRig rig;
        for (juce::uint32 lane = 0; lane < 3; ++lane)
        {
            const auto first = 1100 + 2 * lane;
            rig.add (first, 2, 2, 1.0f, 1.0f);
            rig.add (first + 1, 2, 2, 1.0f, 1.0f);
            rig.connectAll (1, first, 2);
            rig.connectAll (first, first + 1, 2);
            rig.connectAll (first + 1, 2, 2);
        }
        rig.graph.rebuildRenderingOrder();

        for (int i = 0; i < 20; ++i)
        {
            if (samplesOf (rig.render (rig.constant (1.0f)), 0) == std::vector<float> (64, 9.0f))
                ++blocks;
            std::this_thread::sleep_for (std::chrono::microseconds (1333));
        }

        finished = true;
    });

    // Each stalled block would last until the system throttles real-time
    // threads (about a second); twenty of them are far beyond this.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (TestHelpers::generousMs (10000));
    while (! finished && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    EXPECT_TRUE (finished.load());
    audio.join();
    EXPECT_EQ (blocks.load(), 20);
}
