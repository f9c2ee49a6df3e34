// Renders the same graphs through JUCE's AudioProcessorGraph and through the
// engine's multi-threaded graph (single-queue mode and 1, 2, 4 and cores - 1
// workers), checks that every mode delivers JUCE's output sample for sample,
// and prints one table: median and 99th-percentile time per block, the ratio
// to JUCE's graph, the ratio to the ideal bound max (total work / threads,
// critical path), and the heap allocations made while the measured blocks
// ran.
//
// Every node is the same allocation-free processor whose cost is a loop over
// the samples, calibrated at start-up to a fixed time per sample.  Blocks are
// rendered at the pace of a 48 kHz device from a thread of their own (a
// real-time thread where the system allows it), so that the workers sleep
// between blocks as they do in a show.
//
//     graph_bench [--quick] [--only <topology>] [--no-workers] [--node-ns <ns per sample and channel>]
#include "BenchSupport.h"
#include "engine/graph/AudioGraphIOProcessor.h"
#include "engine/graph/AudioProcessorGraphMultiThreaded.h"
#include "base/ProgramSettings.h"
#include "engine/ids/SettingsKeys.h"
#include "engine/graph/WorkerThread.h"
#include "engine/processors/PlainAudioProcessor.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <linux/futex.h>
#include <new>
#include <sys/syscall.h>
#include <unistd.h>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <vector>

//==============================================================================
// Every heap allocation of the process is counted: operator new, and the C
// allocation functions that JUCE's buffers use.
namespace
{
std::atomic<long long> heapAllocations { 0 };
}

extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);

void* malloc (size_t size)
{
    heapAllocations.fetch_add (1, std::memory_order_relaxed);
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    heapAllocations.fetch_add (1, std::memory_order_relaxed);
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, size_t size)
{
    heapAllocations.fetch_add (1, std::memory_order_relaxed);
    return __libc_realloc (pointer, size);
}

void* memalign (size_t alignment, size_t size)
{
    heapAllocations.fetch_add (1, std::memory_order_relaxed);
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    return memalign (alignment, size);
}

int posix_memalign (void** result, size_t alignment, size_t size)
{
    *result = memalign (alignment, size);
    return *result != nullptr ? 0 : ENOMEM;
}

void free (void* pointer)
{
    __libc_free (pointer);
}
}

namespace
{
void* countedNew (std::size_t size)
{
    heapAllocations.fetch_add (1, std::memory_order_relaxed);
    if (auto* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* countedAlignedNew (std::size_t size, std::align_val_t alignment)
{
    heapAllocations.fetch_add (1, std::memory_order_relaxed);
    if (auto* p = __libc_memalign ((size_t) alignment, size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return countedNew (size); }
void* operator new[] (std::size_t size) { return countedNew (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return __libc_malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return __libc_malloc (size == 0 ? 1 : size); }
void* operator new (std::size_t size, std::align_val_t a) { return countedAlignedNew (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return countedAlignedNew (size, a); }
void operator delete (void* p) noexcept { __libc_free (p); }
void operator delete[] (void* p) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { __libc_free (p); }

//==============================================================================
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int numChannels = 2;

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

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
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

    void render (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override { graph.processBlock (buffer, midi); }

private:
    struct Graph : public AudioProcessorGraphMultiThreaded
    {
        void connect (juce::uint32 s, int sc, juce::uint32 d, int dc) { insertConnection (s, sc, d, dc); }
    };

    Graph graph;
};

//==============================================================================
void fillInput (juce::AudioBuffer<float>& buffer, int block)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, (float) ((i * 7 + block * 13 + ch * 5) % 64 - 32) / 64.0f);
}

bool realtimeRenderThread = false;

/** What one renderer did in the measured blocks. */
struct Measured
{
    std::vector<double> times;
    long long allocations = 0;
    bool matches = true;

    double percentile (double p) const { return ::percentile (times, p); }
};

/** Renders every renderer once per device period, side by side: in each
    round every renderer gets the same input block, in an order that rotates
    from round to round, so that all of them meet the same conditions of the
    machine.  A lone normal node and a lone tiny node are timed in the same
    rounds for the ideal bound.  The first renderer is the reference whose
    output the others must match. */
std::vector<Measured> measureSideBySide (const std::vector<Renderer*>& renderers, int blockSize, int warmUp,
                                         int measured, double& normalCost, double& tinyCost)
{
    const auto n = renderers.size();
    std::vector<Measured> results (n);
    for (auto& r : results)
        r.times.resize ((size_t) measured);
    Measured normalNode, tinyNode;
    normalNode.times.resize ((size_t) measured);
    tinyNode.times.resize ((size_t) measured);

    std::thread thread ([&]
    {
        realtimeRenderThread = tryRealtime();
        juce::ScopedNoDenormals noDenormals;

        juce::AudioBuffer<float> input (numChannels, blockSize);
        std::vector<juce::AudioBuffer<float>> buffers (n, juce::AudioBuffer<float> (numChannels, blockSize));
        std::vector<juce::MidiBuffer> midi (n);
        for (auto& m : midi)
            m.ensureSize (1024);
        BenchProcessor normalAlone (normalTurns), tinyAlone (tinyTurns);
        juce::MidiBuffer noMidi;

        auto timed = [] (auto&& function)
        {
            const auto start = std::chrono::steady_clock::now();
            function();
            return std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count();
        };

        const auto period = std::chrono::nanoseconds ((long long) (1.0e9 * blockSize / sampleRate));
        auto next = std::chrono::steady_clock::now();

        for (int block = 0; block < warmUp + measured; ++block)
        {
            std::this_thread::sleep_until (next);
            next += period;

            fillInput (input, block);
            const int index = block - warmUp;

            for (size_t k = 0; k < n; ++k)
            {
                const auto r = ((size_t) block + k) % n;
                for (int ch = 0; ch < numChannels; ++ch)
                    buffers[r].copyFrom (ch, 0, input, ch, 0, blockSize);
                midi[r].clear();

                const auto allocationsBefore = heapAllocations.load();
                const double time = timed ([&] { renderers[r]->render (buffers[r], midi[r]); });

                if (index >= 0)
                {
                    results[r].allocations += heapAllocations.load() - allocationsBefore;
                    results[r].times[(size_t) index] = time;
                }
            }

            for (size_t r = 1; r < n; ++r)
                for (int ch = 0; ch < numChannels; ++ch)
                    if (! std::equal (buffers[r].getReadPointer (ch), buffers[r].getReadPointer (ch) + blockSize,
                                      buffers[0].getReadPointer (ch)))
                        results[r].matches = false;

            if (index >= 0)
            {
                buffers[0].copyFrom (0, 0, input, 0, 0, blockSize);
                normalNode.times[(size_t) index] = timed ([&] { normalAlone.processBlock (buffers[0], noMidi); });
                buffers[0].copyFrom (0, 0, input, 0, 0, blockSize);
                tinyNode.times[(size_t) index] = timed ([&] { tinyAlone.processBlock (buffers[0], noMidi); });
            }

            if (std::chrono::steady_clock::now() > next)
                next = std::chrono::steady_clock::now(); // late: no catching up
        }
    });
    thread.join();

    normalCost = normalNode.percentile (0.5);
    tinyCost = tinyNode.percentile (0.5);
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
            while (awake.load() < numThreads)
                std::this_thread::yield();
            times.push_back (std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count());
        }
    });
    waker.join();

    quit = true;
    ++wakeCount;
    syscall (SYS_futex, reinterpret_cast<juce::uint32*> (&wakeCount), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
    for (auto& t : threads)
        t.join();

    std::sort (times.begin(), times.end());
    return { times[times.size() / 2], times[times.size() * 99 / 100] };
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

/** Loop turns that cost the given time per sample and channel. */
int calibrate (double targetNanoseconds)
{
    juce::ScopedNoDenormals noDenormals;
    constexpr int probeTurns = 256, probeSamples = 4096;
    std::vector<float> data ((size_t) probeSamples, 0.5f);
    std::vector<double> times;
    float state = 0.0f;
    for (int i = 0; i < 50; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        state = BenchProcessor::run (data.data(), probeSamples, state, probeTurns);
        times.push_back (std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count());
    }
    std::sort (times.begin(), times.end());
    const double perTurn = times[times.size() / 2] / (probeSamples * (double) probeTurns);
    return std::max (1, (int) std::lround (targetNanoseconds / perTurn));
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
} // namespace

//==============================================================================
int main (int argc, char** argv)
{
    bool quick = false, noWorkers = false;
    double normalNanoseconds = 100.0; // a moderately heavy plug-in: 16 lanes of 4 fill about 60 % of one core
    juce::String only;
    for (int i = 1; i < argc; ++i)
    {
        if (juce::String (argv[i]) == "--quick")
            quick = true;
        else if (juce::String (argv[i]) == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (juce::String (argv[i]) == "--no-workers")
            noWorkers = true;
        else if (juce::String (argv[i]) == "--node-ns" && i + 1 < argc)
            normalNanoseconds = juce::jmax (1.0, juce::String (argv[++i]).getDoubleValue());
    }

    // The settings file of a temporary home, not the user's.
    auto home = juce::File::createTempFile ("graph-bench-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI juce;

    const int cores = (int) std::thread::hardware_concurrency();
    normalTurns = onRenderThread ([=] { return calibrate (normalNanoseconds); });
    tinyTurns = onRenderThread ([] { return calibrate (2.0); });

    struct Mode
    {
        juce::String name;
        int workers; // -1: JUCE's graph, 0: single-queue mode
    };
    std::vector<Mode> modes { { "JUCE graph", -1 }, { "single-queue", 0 }, { "1 worker", 1 }, { "2 workers", 2 }, { "4 workers", 4 } };
    if (cores - 1 > 4)
        modes.push_back ({ juce::String (cores - 1) + " workers", cores - 1 });
    if (noWorkers)
        modes.resize (2);

    std::printf ("graph_bench: %d logical cores; a node costs %.0f ns (normal, %d turns) or 2 ns (tiny, %d turns) per sample and channel\n",
                 cores, normalNanoseconds, normalTurns, tinyTurns);
    if (! noWorkers)
    {
        const auto [wakeMedian, wakeP99] = wakeLatency();
        std::printf ("waking 4 sleeping threads with one call takes %.1f us (median), %.1f us (p99) on this machine\n",
                     wakeMedian, wakeP99);
    }
    std::printf ("%-14s %5s  %-13s %10s %10s %9s %9s %8s %7s\n",
                 "topology", "block", "mode", "median us", "p99 us", "vs JUCE", "vs ideal", "allocs", "output");

    bool allMatch = true, noAllocations = true, singleWithinTarget = true;
    std::vector<std::pair<juce::String, double>> laneSpeedUps;

    for (const char* name : { "serial 16", "16 lanes x 4", "256 tiny", "fan 1-32-1" })
    {
        if (only.isNotEmpty() && only != name)
            continue;

        const auto topology = makeTopology (name);

        for (int blockSize : { 64, 256 })
        {
            const int warmUp = quick ? 50 : 200;
            const int measured = quick ? 300 : (blockSize == 64 ? 2000 : 800);

            std::vector<std::unique_ptr<Renderer>> renderers;
            std::vector<Renderer*> order;
            for (const auto& mode : modes)
            {
                if (mode.workers < 0)
                    renderers.push_back (std::make_unique<JuceRenderer> (topology, blockSize));
                else
                    renderers.push_back (std::make_unique<EngineRenderer> (topology, blockSize, mode.workers));
                order.push_back (renderers.back().get());
            }

            double normalCost = 0, tinyCost = 0;
            const auto results = measureSideBySide (order, blockSize, warmUp, measured, normalCost, tinyCost);
            renderers.clear();

            const auto [work, critical] = workAndCriticalPath (topology, normalCost, tinyCost);
            const double juceMedian = results[0].percentile (0.5);
            const double singleMedian = results[1].percentile (0.5);

            for (size_t m = 0; m < modes.size(); ++m)
            {
                const auto& mode = modes[m];
                const auto& run = results[m];
                const double median = run.percentile (0.5);
                const int threads = std::max (1, mode.workers);
                const double ideal = std::max (work / threads, critical);

                std::printf ("%-14s %5d  %-13s %10.1f %10.1f %9.3f %9.2f %8.2f %7s\n",
                             name, blockSize, mode.name.toRawUTF8(), median, run.percentile (0.99),
                             median / juceMedian, median / ideal, (double) run.allocations / measured,
                             m == 0 ? "ref" : (run.matches ? "same" : "DIFFERS"));

                allMatch = allMatch && run.matches;
                noAllocations = noAllocations && run.allocations == 0;

                if (mode.workers == 0)
                    singleWithinTarget = singleWithinTarget && median <= 1.10 * juceMedian;

                if (mode.workers == 4 && juce::String (name) == "16 lanes x 4")
                    laneSpeedUps.push_back ({ juce::String (blockSize), singleMedian / median });
            }

            std::printf ("%-14s %5d  one node %.2f us (tiny %.2f us), total work %.1f us, critical path %.1f us\n",
                         name, blockSize, normalCost, tinyCost, work, critical);
            std::fflush (stdout);
        }
    }

    std::printf ("\nrender thread: %s; blocks of every mode rendered side by side at the pace of a 48 kHz device\n",
                 realtimeRenderThread ? "real-time (SCHED_FIFO)" : "normal priority");
    std::printf ("target single-queue <= 1.10 x JUCE graph on every topology: %s\n", singleWithinTarget ? "met" : "MISSED");
    for (const auto& [block, speedUp] : laneSpeedUps)
        std::printf ("target 4 workers >= 2.5 x faster than single-queue on 16 lanes (block %s): %.2f x, %s%s\n",
                     block.toRawUTF8(), speedUp, speedUp >= 2.5 ? "met" : "MISSED",
                     cores < 4 ? " (fewer than 4 cores)" : "");
    std::printf ("target zero heap allocations in the measured blocks: %s\n", noAllocations ? "met" : "MISSED");
    std::printf ("every mode gave JUCE's output sample for sample: %s\n", allMatch ? "yes" : "NO");

    ProgramSettings::close();
    home.deleteRecursively();
    return allMatch ? 0 : 1;
}
