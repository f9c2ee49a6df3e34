// Renders the same graphs through JUCE's AudioProcessorGraph and through the
// engine's multi-threaded graph (single-queue mode and 1, 2, 4 and cores - 1
// workers, and a second single-queue graph as the control: its ratio to the
// first is how far a ratio between the same code strays in the run), checks
// that every mode delivers JUCE's output sample for sample, and prints one
// table: median and 99th-percentile time per block, the ratios to JUCE's
// graph, to single-queue mode and to the ideal bound
// max (total work / renderers, critical path), where the renderers are the
// workers and the audio thread, which renders too), and the heap allocations
// per block made on the rendering threads (the render thread and the
// workers).
//
// Every node is the same allocation-free processor whose cost is a loop over
// the samples.  Its number of loop turns is calibrated at start-up until a
// lone node, timed as the graphs run it (a block of 64 frames, two
// channels), costs what is asked per sample and channel; the program prints
// what a lone node measured, at start-up and while each table row was
// measured.
//
// Each table comes from many short trials, each a process of its own with
// fresh graphs made in an order that turns from trial to trial, so that no
// row is read against one instance that happens to sit badly in memory.
// In a trial the renderers take turns in bursts: each renders a burst of
// consecutive blocks at the pace of a 48 kHz device, from a thread of its
// own (a real-time thread where the system allows it), as a device would
// call it; the first blocks of a burst settle the renderer and are not
// measured.  Rounds of bursts, each in a shuffled order (burstOrder), go on
// until each renderer has its measured blocks, so all meet the same
// conditions of the machine and the same neighbours.  A ratio is the
// median of the trials' ratios with its 95 % interval; a goal is met when
// the whole interval is within it, and the program fails (status 1) when a
// goal is missed.
//
//     graph_bench [--quick] [--trials <n>] [--only <topology>] [--block <64|256>] [--no-workers]
//                 [--node-ns <ns per sample and channel>]
#include "BenchSupport.h"
#include "AllocationCounter.h"
#include "engine/graph/AudioGraphIOProcessor.h"
#include "engine/graph/AudioProcessorGraphMultiThreaded.h"
#include "base/ProgramSettings.h"
#include "engine/ids/SettingsKeys.h"
#include "engine/graph/WorkerThread.h"
#include "engine/graph/PlainAudioProcessor.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <array>
#include <vector>

//==============================================================================
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int numChannels = 2;

/** The block a lone node is timed with for the calibration. */
constexpr int calibrationBlockSize = 64;

/** Loop turns per sample and channel of the two kinds of node, set by the
    calibration. */
int normalTurns = 64;
int tinyTurns = 2;

/** The one processor of every graph: a stereo recursive smoother run a
    number of turns per sample, its output rounded to 1/64 so that sums are
    exact in any order and every graph can be compared sample for sample. */
class BenchProcessor : public PlainAudioProcessor<>
{
public:
    explicit BenchProcessor (int turnsPerSample)
        : PlainAudioProcessor (BusesProperties()
                                    .withInput ("In", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Out", juce::AudioChannelSet::stereo(), true)),
          turns (turnsPerSample)
    {
    }

    static float run (float* data, int numSamples, float state, int turns) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float x = data[i];
            for (int t = 0; t < turns; ++t)
                state = state * 0.75f + x * 0.25f;
            const float scaled = state * 64.0f;
            data[i] = (float) (int) (scaled + (scaled >= 0.0f ? 0.5f : -0.5f)) * (1.0f / 64.0f);
        }
        return state;
    }

    // Never inlined: the calibration, the graphs and the lone nodes all
    // time this one body (an inlined copy can compile to a loop of another
    // speed, and the nodes would not cost what the calibration measured).
    [[gnu::noinline]] void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        for (int ch = 0; ch < numChannels; ++ch)
            state[ch] = run (buffer.getWritePointer (ch), buffer.getNumSamples(), state[ch], turns);
    }

    using juce::AudioProcessor::processBlock;
    const juce::String getName() const override { return "Bench"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

private:
    const int turns;
    float state[numChannels] {};
};

//==============================================================================
/** A topology: nodes (by their loop turns) and stereo links between them;
    node 0 is the graph input and node 1 the graph output. */
struct Topology
{
    const char* name;
    std::vector<int> turns; // per node; the input and output nodes have 0
    std::vector<std::pair<int, int>> links;

    int add (int nodeTurns)
    {
        turns.push_back (nodeTurns);
        return (int) turns.size() - 1;
    }
};

Topology makeTopology (const char* name)
{
    Topology t { name, { 0, 0 }, {} };
    const juce::String kind (name);

    if (kind == "serial 16")
    {
        int previous = 0;
        for (int i = 0; i < 16; ++i)
        {
            const int node = t.add (normalTurns);
            t.links.push_back ({ previous, node });
            previous = node;
        }
        t.links.push_back ({ previous, 1 });
    }
    else if (kind == "16 lanes x 4" || kind == "256 tiny")
    {
        const bool tiny = kind == "256 tiny";
        const int lanes = 16, depth = tiny ? 16 : 4;
        std::vector<int> laneEnds;
        for (int lane = 0; lane < lanes; ++lane)
        {
            int previous = 0;
            for (int i = 0; i < depth; ++i)
            {
                const int node = t.add (tiny ? tinyTurns : normalTurns);
                t.links.push_back ({ previous, node });
                previous = node;
            }
            laneEnds.push_back (previous);
        }
        const int sum = t.add (tiny ? tinyTurns : normalTurns);
        for (int end : laneEnds)
            t.links.push_back ({ end, sum });
        t.links.push_back ({ sum, 1 });
    }
    else if (kind == "fan 1-32-1")
    {
        const int first = t.add (normalTurns);
        t.links.push_back ({ 0, first });
        std::vector<int> middle;
        for (int i = 0; i < 32; ++i)
        {
            const int node = t.add (normalTurns);
            t.links.push_back ({ first, node });
            middle.push_back (node);
        }
        const int last = t.add (normalTurns);
        for (int node : middle)
            t.links.push_back ({ node, last });
        t.links.push_back ({ last, 1 });
    }

    return t;
}

//==============================================================================
/** The renderers under test. */
class Renderer
{
public:
    virtual ~Renderer() = default;
    virtual void render (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) = 0;

    /** The share of blocks with workers that the audio thread rendered
        alone; negative where that does not apply. */
    virtual double shareRenderedAlone() const { return -1.0; }

    /** The share of measured blocks with workers in which a worker was
        still in its nap, or asleep until woken, when the block opened;
        negative where that does not apply. */
    virtual double shareWithNapperAtOpen() const { return -1.0; }

    /** False for the blocks that settle a burst (a burst's first block
        wakes workers that slept through the other renderers' bursts). */
    bool measuring = true;
};

class JuceRenderer : public Renderer
{
public:
    JuceRenderer (const Topology& t, int blockSize)
    {
        using Graph = juce::AudioProcessorGraph;
        graph.setPlayConfigDetails (numChannels, numChannels, sampleRate, blockSize);

        std::vector<Graph::NodeID> ids;
        for (size_t i = 0; i < t.turns.size(); ++i)
        {
            std::unique_ptr<juce::AudioProcessor> processor;
            if (i == 0)
                processor = std::make_unique<Graph::AudioGraphIOProcessor> (Graph::AudioGraphIOProcessor::audioInputNode);
            else if (i == 1)
                processor = std::make_unique<Graph::AudioGraphIOProcessor> (Graph::AudioGraphIOProcessor::audioOutputNode);
            else
                processor = std::make_unique<BenchProcessor> (t.turns[i]);
            ids.push_back (graph.addNode (std::move (processor), {}, Graph::UpdateKind::async)->nodeID);
        }

        for (auto [from, to] : t.links)
            for (int ch = 0; ch < numChannels; ++ch)
                graph.addConnection ({ { ids[(size_t) from], ch }, { ids[(size_t) to], ch } }, Graph::UpdateKind::async);

        // Preparing on the message thread builds the render sequence.
        graph.prepareToPlay (sampleRate, blockSize);
    }

    void render (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override { graph.processBlock (buffer, midi); }

private:
    juce::AudioProcessorGraph graph;
};

class EngineRenderer : public Renderer
{
public:
    EngineRenderer (const Topology& t, int blockSize, int workers)
    {
        ProgramSettings::get().setValue (SettingsKeys::UseMoreThreads, workers > 0);
        ProgramSettings::get().setValue (SettingsKeys::NumberOfThreads, juce::jmax (1, workers));
        graph.deleteWorkerThreads(); // the next ones count their allocations

        using IO = AudioProcessorGraphMultiThreaded::AudioGraphIOProcessor;
        graph.setPlayConfigDetails (numChannels, numChannels, sampleRate, blockSize);

        for (size_t i = 0; i < t.turns.size(); ++i)
        {
            juce::AudioProcessor* processor = nullptr;
            if (i == 0)
                processor = new IO (IO::audioInputNode);
            else if (i == 1)
                processor = new IO (IO::audioOutputNode);
            else
                processor = new BenchProcessor (t.turns[i]);
            graph.addNode (processor, (juce::uint32) i + 1);
        }

        for (auto [from, to] : t.links)
            for (int ch = 0; ch < numChannels; ++ch)
                graph.connect ((juce::uint32) from + 1, ch, (juce::uint32) to + 1, ch);

        graph.prepareToPlay (sampleRate, blockSize);
        graph.startWorkers();
    }

    ~EngineRenderer() override { graph.stopWorkers(); }

    void render (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        const auto aloneBefore = graph.getNumBlocksRenderedAlone();
        graph.processBlock (buffer, midi);
        ++blocksRendered;
        if (measuring && ! graph.isSingleQueueMode() && graph.getNumBlocksRenderedAlone() == aloneBefore)
        {
            ++blocksWithWorkers;
            const auto& waits = graph.getLastBlockWaits();
            blocksWithNapper += waits.workersNappingAtOpen + waits.workersAsleepAtOpen > 0 ? 1 : 0;
        }
    }

    double shareWithNapperAtOpen() const override
    {
        return blocksWithWorkers == 0 ? -1.0 : (double) blocksWithNapper / (double) blocksWithWorkers;
    }

    double shareRenderedAlone() const override
    {
        if (graph.isSingleQueueMode() || blocksRendered == 0)
            return -1.0;
        return (double) graph.getNumBlocksRenderedAlone() / (double) blocksRendered;
    }

private:
    struct Graph : public AudioProcessorGraphMultiThreaded
    {
        void connect (juce::uint32 s, int sc, juce::uint32 d, int dc) { insertConnection (s, sc, d, dc); }

    protected:
        WorkerThread* createWorker (int workerNumber) override { return new CountingWorker (*this, workerNumber); }
    };

    Graph graph;
    long long blocksRendered = 0, blocksWithWorkers = 0, blocksWithNapper = 0;
};

//==============================================================================
void fillInput (juce::AudioBuffer<float>& buffer, int block)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, (float) ((i * 7 + block * 13 + ch * 5) % 64 - 32) / 64.0f);
}

/** A fingerprint of a block's samples, bit for bit. */
juce::uint64 fingerprint (const juce::AudioBuffer<float>& buffer)
{
    juce::uint64 hash = 14695981039346656037ULL;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            juce::uint32 bits;
            const float value = buffer.getSample (ch, i);
            std::memcpy (&bits, &value, sizeof (bits));
            hash = (hash ^ bits) * 1099511628211ULL;
        }
    }
    return hash;
}

bool realtimeRenderThread = false;

/** What one renderer did in the measured blocks. */
struct Measured
{
    std::vector<double> times;
    std::vector<juce::uint64> fingerprints; // of every block, measured or not
    long long allocations = 0;

    double percentile (double p) const { return ::percentile (times, p); }
};

/** Times a lone node's block of the given size. */
double timeLoneNode (BenchProcessor& node, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const auto start = std::chrono::steady_clock::now();
    node.processBlock (buffer, midi);
    return std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count();
}

/** Renders every renderer in bursts at the pace of the device (see the top
    of this file) until each has the given number of measured blocks; a
    lone normal node and a lone tiny node are timed with the same blocks for
    the ideal bound.  Every renderer gets the same sequence of input
    blocks. */
std::vector<Measured> measureInBursts (const std::vector<Renderer*>& renderers, int blockSize, int measured,
                                       int blocksPerBurst, int settleBlocks, double& normalCost, double& tinyCost,
                                       int trial)
{
    const auto n = renderers.size();
    const int measuredPerBurst = blocksPerBurst - settleBlocks;
    const int bursts = (measured + measuredPerBurst - 1) / measuredPerBurst;

    std::vector<Measured> results (n);
    for (auto& r : results)
    {
        r.times.reserve ((size_t) (bursts * measuredPerBurst));
        r.fingerprints.reserve ((size_t) (bursts * blocksPerBurst));
    }
    std::vector<double> normalTimes, tinyTimes;
    normalTimes.reserve ((size_t) (bursts * measuredPerBurst));
    tinyTimes.reserve ((size_t) (bursts * measuredPerBurst));

    std::thread thread ([&]
    {
        realtimeRenderThread = tryRealtime();
        juce::ScopedNoDenormals noDenormals;

        juce::AudioBuffer<float> buffer (numChannels, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);
        BenchProcessor normalAlone (normalTurns), tinyAlone (tinyTurns);
        const auto period = std::chrono::nanoseconds ((long long) (1.0e9 * blockSize / sampleRate));
        std::vector<int> blocksRendered (n, 0);

        juce::Random random (trial + 1);
        for (int burst = 0; burst < bursts; ++burst)
        {
            const auto rounds = burstOrder (n, random);
            for (size_t k = 0; k < n; ++k)
            {
                const auto r = rounds[k];
                auto next = std::chrono::steady_clock::now();

                for (int b = 0; b < blocksPerBurst; ++b)
                {
                    std::this_thread::sleep_until (next);
                    next += period;

                    fillInput (buffer, blocksRendered[r]++);
                    midi.clear();

                    renderers[r]->measuring = b >= settleBlocks;
                    const auto allocationsBefore = BenchAllocations::get();
                    const auto start = std::chrono::steady_clock::now();
                    {
                        const BenchAllocations::ScopedRenderingThread marked;
                        renderers[r]->render (buffer, midi);
                    }
                    const double time = std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count();
                    const auto allocations = BenchAllocations::get() - allocationsBefore;

                    results[r].fingerprints.push_back (fingerprint (buffer));

                    if (b >= settleBlocks)
                    {
                        results[r].times.push_back (time);
                        results[r].allocations += allocations;

                        if (r == 0)
                        {
                            fillInput (buffer, 0);
                            normalTimes.push_back (timeLoneNode (normalAlone, buffer, midi));
                            fillInput (buffer, 0);
                            tinyTimes.push_back (timeLoneNode (tinyAlone, buffer, midi));
                        }
                    }

                    if (std::chrono::steady_clock::now() > next)
                        next = std::chrono::steady_clock::now(); // late: no catching up
                }
            }
        }
    });
    thread.join();

    normalCost = percentile (normalTimes, 0.5);
    tinyCost = percentile (tinyTimes, 0.5);
    return results;
}

/** How long waking sleeping threads takes on this machine: the workers'
    share of every block that no graph can avoid.  Wakes four real-time
    threads sleeping on one futex, once per 64-sample period. */
std::pair<double, double> wakeLatency()
{
    constexpr int numThreads = 4, rounds = 1000;
    std::atomic<juce::uint32> wakeCount { 0 };
    std::atomic<bool> quit { false };
    std::atomic<int> awake { 0 };
    std::vector<std::thread> threads;

    for (int i = 0; i < numThreads; ++i)
    {
        threads.emplace_back ([&]
        {
            sched_param param {};
            param.sched_priority = sched_get_priority_max (SCHED_RR);
            pthread_setschedparam (pthread_self(), SCHED_RR, &param);

            auto seen = wakeCount.load();
            while (! quit)
            {
                if (wakeCount.load() != seen)
                {
                    seen = wakeCount.load();
                    ++awake;
                    continue;
                }
                syscall (SYS_futex, reinterpret_cast<juce::uint32*> (&wakeCount), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
            }
        });
    }

    std::vector<double> times;
    std::thread waker ([&]
    {
        tryRealtime();
        for (int round = 0; round < rounds; ++round)
        {
            std::this_thread::sleep_for (std::chrono::microseconds (1333));
            awake = 0;
            const auto start = std::chrono::steady_clock::now();
            ++wakeCount;
            syscall (SYS_futex, reinterpret_cast<juce::uint32*> (&wakeCount), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
            // A thread that came in late for the last round may count once
            // for two: a round waits a bounded time and is dropped then.
            const auto giveUp = start + std::chrono::milliseconds (50);
            while (awake.load() < numThreads && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::yield();
            if (awake.load() >= numThreads)
                times.push_back (std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count());
        }
    });
    waker.join();

    quit = true;
    ++wakeCount;
    syscall (SYS_futex, reinterpret_cast<juce::uint32*> (&wakeCount), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
    for (auto& t : threads)
        t.join();

    if (times.empty())
        return { 0.0, 0.0 };
    std::sort (times.begin(), times.end());
    return { times[times.size() / 2], times[times.size() * 99 / 100] };
}

/** What five threads (the audio thread and four workers) can render side
    by side on this machine, with no graph and nothing shared: the bound of
    a 4-worker speed-up that no scheduling can pass.  Each period of 64
    frames, either the first thread alone or all five at once render
    nodesEach lone normal nodes back to back (alternating, so both see the
    same machine); the others spin meanwhile, as awake workers do.
    Returns the median time of a node alone, and of a node on the slowest
    of the five side by side (us). */
std::pair<double, double> sideBySideNodeCost (int nodesEach)
{
    constexpr int numThreads = 5, rounds = 400;
    const auto period = std::chrono::nanoseconds ((long long) (1.0e9 * calibrationBlockSize / sampleRate));
    std::atomic<int> round { -1 }, finished { 0 };
    std::array<std::atomic<double>, numThreads> roundCost {};
    std::vector<double> alone, together;

    const auto renderNodes = [nodesEach] (BenchProcessor& node, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < nodesEach; ++i)
            node.processBlock (buffer, midi);
        return std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count() / nodesEach;
    };

    std::vector<std::thread> threads;
    for (int t = 0; t < numThreads; ++t)
    {
        threads.emplace_back ([&, t]
        {
            tryRealtime();
            juce::ScopedNoDenormals noDenormals;
            BenchProcessor node (normalTurns);
            juce::AudioBuffer<float> buffer (numChannels, calibrationBlockSize);
            juce::MidiBuffer midi;
            fillInput (buffer, t);

            if (t == 0)
            {
                auto next = std::chrono::steady_clock::now();
                for (int r = 0; r < rounds; ++r)
                {
                    std::this_thread::sleep_until (next);
                    next += period;
                    const bool sideBySide = (r % 2) == 1;
                    finished = 0;
                    round = sideBySide ? r : -2 - r;
                    const double cost = renderNodes (node, buffer, midi);
                    if (! sideBySide)
                    {
                        alone.push_back (cost);
                        continue;
                    }
                    while (finished.load() < numThreads - 1)
                        std::this_thread::yield();
                    double slowest = cost;
                    for (int other = 1; other < numThreads; ++other)
                        slowest = std::max (slowest, roundCost[(size_t) other].load());
                    together.push_back (slowest);
                }
                round = rounds; // the others end
                return;
            }

            for (int seen = -1;;)
            {
                const int now = round.load();
                if (now >= rounds)
                    return;
                if (now < 0 || now == seen)
                {
                    std::this_thread::yield();
                    continue;
                }
                seen = now;
                roundCost[(size_t) t] = renderNodes (node, buffer, midi);
                ++finished;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();

    return { percentile (alone, 0.5), percentile (together, 0.5) };
}

/** Runs a function on a thread set up as the render thread is. */
template <typename Function>
auto onRenderThread (Function&& function)
{
    decltype (function()) result {};
    std::thread thread ([&]
    {
        tryRealtime();
        juce::ScopedNoDenormals noDenormals;
        result = function();
    });
    thread.join();
    return result;
}

/** Loop turns that make a lone node cost the given time per sample and
    channel, timed as the graphs run it: turns are adjusted until the
    median of many blocks is within 2 % of the target.  Also gives the cost
    measured with the turns found. */
int calibrate (double targetNanoseconds, double& measuredNanoseconds)
{
    juce::ScopedNoDenormals noDenormals;
    juce::AudioBuffer<float> buffer (numChannels, calibrationBlockSize);
    juce::MidiBuffer midi;
    const double perBlock = (double) calibrationBlockSize * numChannels;

    auto measure = [&] (int turns)
    {
        BenchProcessor node (turns);
        std::vector<double> times;
        for (int i = 0; i < 400; ++i)
        {
            fillInput (buffer, i);
            times.push_back (timeLoneNode (node, buffer, midi));
        }
        return percentile (times, 0.5) * 1000.0 / perBlock;
    };

    int turns = 16;
    for (int round = 0; round < 12; ++round)
    {
        measuredNanoseconds = measure (turns);
        if (std::abs (measuredNanoseconds - targetNanoseconds) <= 0.02 * targetNanoseconds)
            break;
        turns = std::max (1, (int) std::lround (turns * targetNanoseconds / std::max (0.01, measuredNanoseconds)));
    }

    measuredNanoseconds = measure (turns);
    return turns;
}

/** Total work and critical path of a topology, from the node costs. */
std::pair<double, double> workAndCriticalPath (const Topology& t, double normalCost, double tinyCost)
{
    auto cost = [&] (int node) { return t.turns[(size_t) node] == 0 ? 0.0 : (t.turns[(size_t) node] == normalTurns ? normalCost : tinyCost); };
    double total = 0;
    for (size_t i = 0; i < t.turns.size(); ++i)
        total += cost ((int) i);

    // Nodes are created after their sources, so one pass in order finds
    // the longest path to each.
    std::vector<double> finish (t.turns.size(), 0.0);
    for (size_t node = 2; node < t.turns.size(); ++node)
    {
        double start = 0;
        for (auto [from, to] : t.links)
            if (to == (int) node)
                start = std::max (start, finish[(size_t) from]);
        finish[node] = start + cost ((int) node);
    }
    double critical = 0;
    for (auto [from, to] : t.links)
        if (to == 1)
            critical = std::max (critical, finish[(size_t) from]);
    return { total, critical };
}

/** "Never slower": the upper end of the interval of the time ratio.  Two
    identical renderers read up to this (the control's interval). */
constexpr double neverSlower = 1.01;

//==============================================================================
/** The modes of a table: JUCE's graph, single-queue mode, the worker
    counts, and the control. */
struct Mode
{
    juce::String name;
    int workers; // -1: JUCE's graph, 0: single-queue mode
    bool control = false;
};

std::vector<Mode> modesFor (int cores, bool noWorkers)
{
    std::vector<Mode> modes { { "JUCE graph", -1 }, { "single-queue", 0 }, { "1 worker", 1 }, { "2 workers", 2 }, { "4 workers", 4 } };
    if (cores - 1 > 4)
        modes.push_back ({ juce::String (cores - 1) + " workers", cores - 1 });
    if (noWorkers)
        modes.resize (2);
    // The control: a second graph in single-queue mode, made anew in every
    // trial like the first.  Its ratio to the first is how far a ratio
    // between the same code strays.
    modes.push_back ({ "single (ctrl)", 0, true });
    return modes;
}

/** One trial (a process of its own): fresh renderers of every mode, made in
    an order that turns with the trial's number, measured in shuffled
    rounds of bursts; prints one line per mode: "trial <mode> <median us> <p99 us>
    <allocations per block> <1: JUCE's output> <share alone> <lone node us>
    <lone tiny node us> <share of blocks with workers with a napper at the
    open>". */
void runTrial (const std::vector<Mode>& modes, const char* name, int blockSize, int measured, int trial)
{
    const auto topology = makeTopology (name);
    const auto n = modes.size();
    std::vector<std::unique_ptr<Renderer>> renderers (n);
    for (size_t k = 0; k < n; ++k)
    {
        const auto m = (k + (size_t) trial) % n;
        if (modes[m].workers < 0)
            renderers[m] = std::make_unique<JuceRenderer> (topology, blockSize);
        else
            renderers[m] = std::make_unique<EngineRenderer> (topology, blockSize, modes[m].workers);
    }

    std::vector<Renderer*> order;
    for (auto& r : renderers)
        order.push_back (r.get());

    double normalCost = 0, tinyCost = 0;
    const auto results = measureInBursts (order, blockSize, measured, 25, 3, normalCost, tinyCost, trial);

    for (size_t m = 0; m < n; ++m)
        std::printf ("trial %d %.3f %.3f %.4f %d %.4f %.4f %.4f %.4f\n", (int) m, results[m].percentile (0.5),
                     results[m].percentile (0.99), (double) results[m].allocations / (double) results[m].times.size(),
                     results[m].fingerprints == results[0].fingerprints ? 1 : 0, renderers[m]->shareRenderedAlone(),
                     normalCost, tinyCost, renderers[m]->shareWithNapperAtOpen());
    std::printf ("trial realtime %d\n", realtimeRenderThread ? 1 : 0);
    std::fflush (stdout);
    renderers.clear();
}
} // namespace

//==============================================================================
int main (int argc, char** argv)
{
    bool quick = false, noWorkers = false;
    double normalNanoseconds = 100.0; // a moderately heavy plug-in
    constexpr double tinyNanoseconds = 2.0;
    juce::String only;
    int onlyBlock = 0, trial = -1, givenNormalTurns = 0, givenTinyTurns = 0, numTrials = 0;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--quick")
            quick = true;
        else if (arg == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (arg == "--block" && i + 1 < argc)
            onlyBlock = juce::String (argv[++i]).getIntValue();
        else if (arg == "--no-workers")
            noWorkers = true;
        else if (arg == "--node-ns" && i + 1 < argc)
            normalNanoseconds = juce::jmax (1.0, juce::String (argv[++i]).getDoubleValue());
        else if (arg == "--trials" && i + 1 < argc)
            numTrials = juce::jmax (1, juce::String (argv[++i]).getIntValue());
        else if (arg == "--trial" && i + 1 < argc)
            trial = juce::String (argv[++i]).getIntValue();
        else if (arg == "--turns" && i + 2 < argc)
        {
            givenNormalTurns = juce::String (argv[++i]).getIntValue();
            givenTinyTurns = juce::String (argv[++i]).getIntValue();
        }
    }

    // The settings file of a temporary home, not the user's.
    auto home = juce::File::createTempFile ("graph-bench-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    const int cores = (int) std::thread::hardware_concurrency();
    const auto modes = modesFor (cores, noWorkers);
    auto measuredBlocks = [quick] (int blockSize) { return quick ? (blockSize == 64 ? 88 : 44) : (blockSize == 64 ? 220 : 88); };

    if (trial >= 0)
    {
        int status = 1;
        {
            juce::ScopedJuceInitialiser_GUI juce;
            normalTurns = juce::jmax (1, givenNormalTurns);
            tinyTurns = juce::jmax (1, givenTinyTurns);
            if (only.isNotEmpty() && onlyBlock > 0)
            {
                runTrial (modes, only.toRawUTF8(), onlyBlock, measuredBlocks (onlyBlock), trial);
                status = 0;
            }
            ProgramSettings::close();
        }
        home.deleteRecursively();
        return status;
    }

    if (numTrials == 0)
        numTrials = quick ? 7 : 15;

    Goals goals;
    bool realtime = false;
    {
        juce::ScopedJuceInitialiser_GUI juce;

        double normalMeasured = 0, tinyMeasured = 0;
        normalTurns = onRenderThread ([&] { return calibrate (normalNanoseconds, normalMeasured); });
        tinyTurns = onRenderThread ([&] { return calibrate (tinyNanoseconds, tinyMeasured); });

        std::printf ("graph_bench: %d logical cores; a lone node (%d frames, 2 channels) measured %.1f ns per sample and\n"
                     "channel (normal node, %d turns, asked %.0f ns) and %.2f ns (tiny node, %d turns, asked %.0f ns)\n",
                     cores, calibrationBlockSize, normalMeasured, normalTurns, normalNanoseconds, tinyMeasured, tinyTurns,
                     tinyNanoseconds);
        if (! noWorkers)
        {
            const auto [wakeMedian, wakeP99] = wakeLatency();
            std::printf ("waking 4 sleeping threads with one call takes %.1f us (median), %.1f us (p99) on this machine\n",
                         wakeMedian, wakeP99);
            // 16 lanes x 4 at 64 frames: 64 nodes over five threads, 13 on
            // the busiest.
            constexpr int nodes = 64, busiest = 13;
            const auto [aloneUs, togetherUs] = sideBySideNodeCost (busiest);
            std::printf ("five threads rendering %d lone nodes each side by side, no graph: %.2f us a node on the slowest\n"
                         "against %.2f us alone, so 4 workers' speed-up on %d such nodes is at most %.2f x here\n",
                         busiest, togetherUs, aloneUs, nodes, nodes * aloneUs / (busiest * togetherUs));
        }
        std::printf ("%d trials per table, each a process of its own with fresh graphs; times: the median over the trials\n"
                     "of each trial's median and 99th percentile; ratios: the median of the trials' ratios\n",
                     numTrials);
        std::printf ("%-14s %5s  %-13s %9s %9s %8s %9s %8s %8s %7s %6s %7s\n",
                     "topology", "block", "mode", "median us", "p99 us", "vs JUCE", "vs single", "vs ideal", "allocs", "output",
                     "alone", "asleep");
        ProgramSettings::close();
    }

    bool allMatch = true, noAllocations = true;

    for (const char* name : { "serial 16", "16 lanes x 4", "256 tiny", "fan 1-32-1" })
    {
        if (only.isNotEmpty() && only != name)
            continue;

        const auto topology = makeTopology (name);
        const juce::String topologyName (name);

        for (int blockSize : { 64, 256 })
        {
            if (onlyBlock != 0 && blockSize != onlyBlock)
                continue;

            juce::StringArray arguments { "--only", name, "--block", juce::String (blockSize), "--turns",
                                          juce::String (normalTurns), juce::String (tinyTurns) };
            if (quick)
                arguments.add ("--quick");
            if (noWorkers)
                arguments.add ("--no-workers");
            const auto trials = runTrials (arguments, numTrials);

            // Per mode and trial: median, p99, allocations, output, share alone.
            const auto n = modes.size();
            std::vector<std::vector<double>> medians (n), p99s (n), vsJuce (n), vsSingle (n), alone (n), napping (n);
            std::vector<double> normalCosts, tinyCosts;
            std::vector<bool> same (n, true);
            std::vector<double> allocations (n, 0.0);
            for (const auto& lines : trials)
            {
                for (const auto& line : lines)
                {
                    if (line[0] == "realtime")
                    {
                        realtime = line[1] == "1";
                        continue;
                    }
                    const auto m = (size_t) line[0].getIntValue();
                    if (m >= n || line.size() < 9)
                        continue;
                    napping[m].push_back (line[8].getDoubleValue());
                    medians[m].push_back (line[1].getDoubleValue());
                    p99s[m].push_back (line[2].getDoubleValue());
                    allocations[m] = juce::jmax (allocations[m], line[3].getDoubleValue());
                    same[m] = same[m] && line[4] == "1";
                    alone[m].push_back (line[5].getDoubleValue());
                    if (m == 0)
                    {
                        normalCosts.push_back (line[6].getDoubleValue());
                        tinyCosts.push_back (line[7].getDoubleValue());
                    }
                }
                const auto& last = medians;
                for (size_t m = 0; m < n; ++m)
                {
                    if (last[m].size() != last[0].size() || last[m].empty())
                        continue;
                    vsJuce[m].push_back (last[m].back() / last[0].back());
                    if (last[1].size() == last[m].size())
                        vsSingle[m].push_back (last[m].back() / last[1].back());
                }
            }

            const double normalCost = percentile (normalCosts, 0.5), tinyCost = percentile (tinyCosts, 0.5);
            const auto [work, critical] = workAndCriticalPath (topology, normalCost, tinyCost);
            const auto where = topologyName + ", " + juce::String (blockSize) + " frames";

            for (size_t m = 0; m < n; ++m)
            {
                const auto& mode = modes[m];
                const double median = percentile (medians[m], 0.5);
                const int renderersOfMode = mode.workers > 0 ? mode.workers + 1 : 1;
                const double ideal = std::max (work / renderersOfMode, critical);
                const auto ratioJuce = medianWithInterval (vsJuce[m]);
                const auto ratioSingle = medianWithInterval (vsSingle[m]);
                const double shareAlone = percentile (alone[m], 0.5);

                const double shareNapping = percentile (napping[m], 0.5);
                std::printf ("%-14s %5d  %-13s %9.1f %9.1f %8.3f %9.3f %8.2f %8.2f %7s %6s %7s\n",
                             name, blockSize, mode.name.toRawUTF8(), median, percentile (p99s[m], 0.5),
                             ratioJuce.median, ratioSingle.median, median / ideal, allocations[m],
                             m == 0 ? "ref" : (same[m] ? "same" : "DIFFERS"),
                             shareAlone < 0 ? "" : (juce::String (juce::roundToInt (100.0 * shareAlone)) + "%").toRawUTF8(),
                             shareNapping < 0 ? "" : (juce::String (juce::roundToInt (100.0 * shareNapping)) + "%").toRawUTF8());

                allMatch = allMatch && same[m];
                noAllocations = noAllocations && allocations[m] == 0.0;

                if (mode.control)
                    goals.note ("control: single-queue against a second single-queue graph (" + where + "): median "
                                + ratioSingle.describe());
                if (mode.workers == 0 && ! mode.control)
                    goals.ratioAtMost ("single-queue's time / JUCE's (" + where + ")", ratioJuce, 1.05);
                if (mode.workers == 4 && topologyName == "16 lanes x 4")
                {
                    const double goal = blockSize == 64 ? 4.0 : 3.0;
                    std::vector<double> speedups;
                    for (double r : vsSingle[m])
                        speedups.push_back (1.0 / r);
                    goals.ratioAtLeast ("4 workers' speed-up on single-queue (" + where + ")", medianWithInterval (speedups),
                                        goal);
                }
                // Workers must never cost time: many light nodes are no
                // slower with any number of them.
                if (mode.workers > 0 && topologyName == "256 tiny")
                    goals.ratioAtMost (mode.name + "' time / single-queue's (" + where + ")", ratioSingle, neverSlower);
                if (mode.workers == 4 && topologyName == "fan 1-32-1")
                {
                    std::vector<double> speedups;
                    for (double r : vsSingle[m])
                        speedups.push_back (1.0 / r);
                    goals.ratioAtLeast ("4 workers' speed-up on single-queue (" + where + ")", medianWithInterval (speedups),
                                        2.5);
                }
                if (mode.workers > 0 && topologyName == "serial 16")
                    goals.ratioAtMost (mode.name + "' time / single-queue's (" + where + ")", ratioSingle, 1.05);
            }

            std::printf ("%-14s %5d  a lone node %.2f us (%.1f ns per sample and channel; tiny %.2f us), total work %.1f us,\n"
                         "%-14s %5s  critical path %.1f us\n",
                         name, blockSize, normalCost, 1000.0 * normalCost / (blockSize * numChannels), tinyCost, work,
                         "", "", critical);
            std::fflush (stdout);
        }
    }

    std::printf ("\n\"alone\": the share of blocks with workers that the audio thread rendered on its own, as the\n"
                 "measured times chose; \"asleep\": the share of the blocks rendered with the workers in which one was\n"
                 "still in its nap, or asleep until woken, when the block opened (medians over the trials)\n");
    std::printf ("\nrender thread: %s; in each trial every renderer played in bursts of 25 blocks at the pace of a 48 kHz\n"
                 "device (the first 3 of each burst not measured), in rounds of shuffled order; ratios: median of\n"
                 "the trials with its 95 %% interval (order statistics), a goal met when the whole interval is within it;\n"
                 "ideal bound: max (total work / renderers, critical path), the renderers of a mode with workers being the\n"
                 "workers and the audio thread\n",
                 realtime ? "real-time (SCHED_FIFO)" : "normal priority");
    if (cores < 5)
        std::printf ("fewer than 5 cores: the 4-worker targets cannot be met here\n");
    goals.check ("zero heap allocations per block on the rendering threads (render thread and workers)", noAllocations);
    goals.check ("every mode gives JUCE's output sample for sample", allMatch);

    home.deleteRecursively();
    return goals.report ("graph_bench");
}
