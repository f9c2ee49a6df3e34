// The real engine with hosted plug-ins, next to JUCE's graph with the same
// plug-ins.
//
// 1. N signal chains of M hosted VelarionTestGain plug-ins (VST3) between
//    the hardware input and output, at 64 and 256 frames, played through
//    the graph player (the device callback) in single-queue mode and with 2
//    and 4 workers, side by side with the same plug-ins as N lanes of M
//    nodes of JUCE's AudioProcessorGraph played by JUCE's
//    AudioProcessorPlayer.  The renderers take turns in bursts of blocks at
//    the pace of a 48 kHz device (the first blocks of a burst are not
//    measured).  Prints the median and 99th-percentile time per block, the
//    ratios to JUCE's graph and to single-queue mode, the engine's own time
//    per plug-in slot in single-queue mode in microseconds, and the heap
//    allocations per block on the rendering threads (the device thread and
//    the workers): the host's, and apart from them those called from the
//    plug-in's own code.  A second single-queue engine in the same rotation
//    is the control: its ratio to the first is how far a ratio between the
//    same code strays in the run.
//
// 2. Plug-ins added to, removed from and moved between the chains on the
//    message thread while a device-like thread plays blocks at the pace of a
//    48 kHz device, at 64 and 256 frames, with the same run without edits as
//    the control, in every mode of part 1 in the same run: the longest
//    block, the blocks over their deadline (block length / sample rate), the
//    blocks in which a chain was silent, the allocations on the rendering
//    threads, and what the message thread was doing during every block over
//    its deadline.
//
// Part 1 comes from many short trials, each a process of its own with
// fresh graphs made in an order that turns from trial to trial; a ratio is
// the median of the trials' ratios with its 95 % interval, and a goal on
// it is met when the whole interval is within it.  The program fails
// (status 1) when any goal is missed: a ratio, one heap allocation by the
// host on a rendering thread (with edits or without), a wrong output, a
// mode with workers with more blocks over the deadline at 64 frames than
// single-queue mode, or edits putting more blocks over the deadline than
// the same run without them.
//
//     engine_bench [--quick] [--trials <n>] [--plugin <VelarionTestGain.vst3>]
//                  [--rig <N>x<M>] [--block <64|256>] [--no-edits]
//
// --rig and --block measure only that rig and block size in part 1, and
// --no-edits leaves part 2 out (diagnostics: every goal is still printed
// for what was measured).
#include "BenchSupport.h"
#include "AllocationCounter.h"
#include "../tests/engine/support/FakeAudioDevice.h"
#include "engine/graph/AudioGraphIOProcessor.h"
#include "engine/player/GraphProcessor.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/hosting/PluginFormatList.h"
#include "engine/chains/ProcessorChain.h"
#include "base/ProgramSettings.h"
#include "engine/routing/Router.h"
#include "engine/ids/SettingsKeys.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_events/juce_events.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <tuple>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <thread>
#include <vector>

#ifndef VELARION_TEST_PLUGIN_VST3_FOLDER
 #define VELARION_TEST_PLUGIN_VST3_FOLDER ""
#endif

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int numChannels = 2;
constexpr juce::uint32 firstChainNodeId = 1000;

using Clock = std::chrono::steady_clock;

double microsecondsBetween (Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::micro> (to - from).count();
}

//==============================================================================
/** Makes instances of the test gain plug-in through the program's format
    list, on the message thread. */
class GainPluginSource
{
public:
    explicit GainPluginSource (const juce::File& bundle)
    {
        PluginFormatList::addFormatsTo (formats);
        juce::OwnedArray<juce::PluginDescription> found;
        if (auto* format = formats.getFormat (PluginFormatList::vst3Index))
            format->findAllTypesForFile (found, bundle.getFullPathName());
        if (! found.isEmpty())
        {
            description = *found.getFirst();

            // One instance lives as long as the source, so the plug-in's
            // module stays loaded at one address and the allocations its own
            // code makes can be told from the host's.
            keptLoaded = create (256);
            codeCountedApart = BenchAllocations::countApartCodeOf ((bundle.getFileNameWithoutExtension() + ".so").toRawUTF8());
        }
    }

    bool isValid() const { return description.fileOrIdentifier.isNotEmpty(); }

    const juce::PluginDescription& getDescription() const noexcept { return description; }

    /** True if allocations called from the plug-in's own code are counted
        apart from the host's. */
    bool isCodeCountedApart() const { return codeCountedApart; }

    std::unique_ptr<juce::AudioPluginInstance> create (int blockSize)
    {
        juce::String error;
        auto instance = formats.createPluginInstance (description, sampleRate, blockSize, error);
        if (instance == nullptr)
        {
            std::fprintf (stderr, "engine_bench: the gain plug-in could not be loaded: %s\n", error.toRawUTF8());
            std::exit (1);
        }
        return instance;
    }

private:
    juce::AudioPluginFormatManager formats;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> keptLoaded;
    bool codeCountedApart = false;
};

//==============================================================================
/** One way of playing N chains of M gain plug-ins through a device
    callback. */
class Renderer
{
public:
    virtual ~Renderer() = default;
    virtual void render (const float* const* inputs, float* const* outputs, int numSamples) = 0;
    /** How many blocks a graph with workers has rendered on the device
        thread alone so far (0 for others). */
    virtual juce::uint32 getNumBlocksRenderedAlone() const { return 0; }
    /** Where the device thread's time went in the last block with workers
        (nullptr for others). */
    virtual const AudioProcessorGraphMultiThreaded::BlockWaits* getWaits() const { return nullptr; }
};

/** JUCE's graph: N lanes of M plug-in nodes from the input node to the
    output node, played by JUCE's player. */
class JuceRenderer : public Renderer
{
public:
    JuceRenderer (GainPluginSource& source, int numChains, int chainLength, int blockSize) : device (sampleRate, blockSize, 2, 2)
    {
        using Graph = juce::AudioProcessorGraph;
        using IO = Graph::AudioGraphIOProcessor;
        const auto async = Graph::UpdateKind::async;

        // The I/O nodes take their channel counts from the graph's.
        graph.setPlayConfigDetails (numChannels, numChannels, sampleRate, blockSize);
        const auto input = graph.addNode (std::make_unique<IO> (IO::audioInputNode), {}, async)->nodeID;
        const auto output = graph.addNode (std::make_unique<IO> (IO::audioOutputNode), {}, async)->nodeID;

        for (int c = 0; c < numChains; ++c)
        {
            auto previous = input;
            for (int m = 0; m < chainLength; ++m)
            {
                const auto node = graph.addNode (source.create (blockSize), {}, async)->nodeID;
                connectStereo (previous, node);
                previous = node;
            }
            connectStereo (previous, output);
        }

        // Preparing on the message thread builds the render sequence.
        player.setProcessor (&graph);
        player.audioDeviceAboutToStart (&device);
    }

    bool hasAllConnections (int numChains, int chainLength) const
    {
        return graph.getConnections().size() == (size_t) (numChains * (chainLength + 1) * numChannels);
    }

    ~JuceRenderer() override
    {
        player.audioDeviceStopped();
        player.setProcessor (nullptr);
    }

    void render (const float* const* inputs, float* const* outputs, int numSamples) override
    {
        player.audioDeviceIOCallbackWithContext (inputs, numChannels, outputs, numChannels, numSamples, {});
    }

private:
    void connectStereo (juce::AudioProcessorGraph::NodeID from, juce::AudioProcessorGraph::NodeID to)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            graph.addConnection ({ { from, ch }, { to, ch } }, juce::AudioProcessorGraph::UpdateKind::async);
    }

    FakeAudioDevice device;
    juce::AudioProcessorGraph graph;
    juce::AudioProcessorPlayer player;
};

/** The engine: N signal chains of M plug-in slots, each chain one node of
    the router between the hardware nodes, played by the graph player.
    workers 0 is single-queue mode. */
class EngineRenderer : public Renderer
{
public:
    EngineRenderer (GainPluginSource& sourceToUse, int numChains, int chainLength, int blockSize, int workers)
        : source (sourceToUse), threadSettings (workers), device (sampleRate, blockSize, 2, 2), preparedBlockSize (blockSize)
    {
        router.deleteWorkerThreads(); // the next ones count their allocations

        using IO = AudioProcessorGraphMultiThreaded::AudioGraphIOProcessor;
        router.addNode (new IO (IO::audioInputNode), Router::hardwareInputNodeId);
        router.addNode (new IO (IO::audioOutputNode), Router::hardwareOutputNodeId);

        for (int c = 0; c < numChains; ++c)
        {
            auto* chain = new ProcessorChain (nullptr);
            chain->setProcessorId ((int) firstChainNodeId + c);
            chain->setProcessorName ("Chain " + juce::String (c + 1), false);
            chain->setRouter (&router);
            for (int m = 0; m < chainLength; ++m)
                chain->addPlugin (makeSlot(), -1);
            router.addNode (chain, firstChainNodeId + (juce::uint32) c);
            chains.push_back (chain);
        }

        // As the audio core does it: the graph's play head, then the player.
        router.setPlayHead (&player);
        player.setProcessor (&router);
        player.audioDeviceAboutToStart (&device);

        for (int c = 0; c < numChains; ++c)
            for (int ch = 0; ch < numChannels; ++ch)
            {
                const auto node = firstChainNodeId + (juce::uint32) c;
                router.addConnection (Router::hardwareInputNodeId, node, ch, ch, 0);
                router.addConnection (node, Router::hardwareOutputNodeId, ch, ch, 0);
            }

        router.startWorkers();
    }

    ~EngineRenderer() override
    {
        player.audioDeviceStopped();
        player.setProcessor (nullptr);
        router.stopWorkers();
    }

    void render (const float* const* inputs, float* const* outputs, int numSamples) override
    {
        player.audioDeviceIOCallbackWithContext (inputs, numChannels, outputs, numChannels, numSamples, {});
    }

    /** A new slot holding a new instance of the gain plug-in. */
    PluginContainer* makeSlot()
    {
        auto* slot = new PluginContainer (source.create (preparedBlockSize), nullptr, source.getDescription());
        slot->setProcessorId (nextSlotId++);
        return slot;
    }

    juce::uint32 getNumBlocksRenderedAlone() const override { return router.getNumBlocksRenderedAlone(); }
    const AudioProcessorGraphMultiThreaded::BlockWaits* getWaits() const override { return &router.getLastBlockWaits(); }

    /** The mode the graph really runs in, for the table. */
    juce::String describeMode() const
    {
        return router.isSingleQueueMode() ? juce::String ("single-queue")
                                          : juce::String (router.getNumWorkers()) + " workers";
    }

    /** Where the device thread's time went in the last block with workers. */
    const AudioProcessorGraphMultiThreaded::BlockWaits& getLastBlockWaits() const { return router.getLastBlockWaits(); }

    bool hasAllConnections() const { return router.getNumConnections() == (int) chains.size() * 2 * numChannels; }

    ProcessorChain& chain (size_t index) { return *chains[index]; }
    size_t getNumChains() const { return chains.size(); }

private:
    /** The router, with workers that count their allocations. */
    struct BenchRouter : public Router
    {
    protected:
        WorkerThread* createWorker (int workerNumber) override { return new CountingWorker (*this, workerNumber); }
    };

    /** Sets the thread settings before the graph is made: the graph reads
        them when it is created and on every rebuild. */
    struct ThreadSettings
    {
        explicit ThreadSettings (int workers)
        {
            ProgramSettings::get().setValue (SettingsKeys::UseMoreThreads, workers > 0);
            ProgramSettings::get().setValue (SettingsKeys::NumberOfThreads, juce::jmax (1, workers));
        }
    };

    GainPluginSource& source;
    ThreadSettings threadSettings;
    FakeAudioDevice device;
    GraphProcessor player;
    BenchRouter router;
    std::vector<ProcessorChain*> chains; // owned by the router
    const int preparedBlockSize;
    int nextSlotId = 5000;
};

//==============================================================================
/** The device-side buffers of one renderer: the input every renderer gets,
    and its own output. */
struct DeviceBuffers
{
    explicit DeviceBuffers (int blockSize) : input (numChannels, blockSize), output (numChannels, blockSize) {}

    void fillInput (int block)
    {
        // Multiples of 1/64: sums of them are exact in any order.
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                input.setSample (ch, i, (float) ((i * 7 + block * 13 + ch * 5) % 64 - 32) / 64.0f);
    }

    struct Allocations
    {
        long long host = 0, plugins = 0;
    };

    /** Renders one block as the device thread; returns the allocations
        made on the rendering threads meanwhile, the host's and those the
        hosted plug-ins' own code made. */
    Allocations render (Renderer& renderer)
    {
        const float* ins[numChannels];
        float* outs[numChannels];
        for (int ch = 0; ch < numChannels; ++ch)
        {
            ins[ch] = input.getReadPointer (ch);
            outs[ch] = output.getWritePointer (ch);
        }

        const auto before = BenchAllocations::get();
        const auto pluginsBefore = BenchAllocations::getForeign();
        const BenchAllocations::ScopedRenderingThread marked;
        renderer.render (ins, outs, output.getNumSamples());
        return { BenchAllocations::get() - before, BenchAllocations::getForeign() - pluginsBefore };
    }

    /** Every chain is heard at unity gain: the output is the input times the
        number of chains. */
    bool outputIsSumOfChains (int numChains) const
    {
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < output.getNumSamples(); ++i)
                if (std::abs (output.getSample (ch, i) - (float) numChains * input.getSample (ch, i)) > 1.0e-5f)
                    return false;
        return true;
    }

    juce::AudioBuffer<float> input, output;
};

bool realtimeRenderThread = false;

/** Diagnostics: only this rig ("4x4"; empty: all) and block size (0: both)
    in part 1, and part 2 left out. */
juce::String onlyRig;
int onlyBlockSize = 0;
bool skipEdits = false;

//==============================================================================
/** What one renderer did in the measured blocks. */
struct Measured
{
    std::vector<double> times;
    std::vector<bool> alone; // per measured block: rendered by the device thread alone
    // Summed over the measured blocks with workers: the device thread's waits.
    double enterWaitUs = 0, idleUs = 0, jobsRun = 0, asleepAtOpen = 0, longestWakeUs = 0;
    long long allocations = 0, pluginAllocations = 0;
    bool correct = true;
};

/** Renders every renderer in bursts of blocks at the pace of the device,
    from a thread of its own, in rounds of bursts in shuffled order, until
    each has the given number of measured blocks (the first blocks of each
    burst settle it and are not measured). */
std::vector<Measured> measureInBursts (const std::vector<Renderer*>& renderers, int numChains, int blockSize,
                                       int measured, int blocksPerBurst, int settleBlocks, int trial)
{
    const auto n = renderers.size();
    const int measuredPerBurst = blocksPerBurst - settleBlocks;
    const int bursts = (measured + measuredPerBurst - 1) / measuredPerBurst;
    std::vector<Measured> results (n);
    for (auto& r : results)
        r.times.reserve ((size_t) (bursts * measuredPerBurst));

    std::thread thread ([&]
    {
        realtimeRenderThread = tryRealtime();
        juce::ScopedNoDenormals noDenormals;
        DeviceBuffers buffers (blockSize);
        const auto period = std::chrono::nanoseconds ((long long) (1.0e9 * blockSize / sampleRate));
        std::vector<int> blocksRendered (n, 0);

        juce::Random random (trial + 1);
        for (int burst = 0; burst < bursts; ++burst)
        {
            const auto rounds = burstOrder (n, random);
            for (size_t k = 0; k < n; ++k)
            {
                const auto r = rounds[k];
                auto next = Clock::now();

                for (int b = 0; b < blocksPerBurst; ++b)
                {
                    std::this_thread::sleep_until (next);
                    next += period;

                    buffers.fillInput (blocksRendered[r]++);
                    const auto aloneBefore = renderers[r]->getNumBlocksRenderedAlone();
                    const auto start = Clock::now();
                    const auto allocations = buffers.render (*renderers[r]);
                    const auto end = Clock::now();

                    if (b >= settleBlocks)
                    {
                        results[r].times.push_back (microsecondsBetween (start, end));
                        results[r].alone.push_back (renderers[r]->getNumBlocksRenderedAlone() != aloneBefore);
                        if (auto* w = renderers[r]->getWaits(); w != nullptr && ! results[r].alone.back())
                        {
                            results[r].enterWaitUs += (double) w->enterWaitNs / 1000.0;
                            results[r].idleUs += (double) w->idleNs / 1000.0;
                            results[r].jobsRun += w->jobsRun;
                            results[r].asleepAtOpen += w->workersAsleepAtOpen;
                            results[r].longestWakeUs += (double) w->longestWakeNs / 1000.0;
                        }
                        results[r].allocations += allocations.host;
                        results[r].pluginAllocations += allocations.plugins;
                        if (! buffers.outputIsSumOfChains (numChains))
                            results[r].correct = false;
                    }

                    if (Clock::now() > next)
                        next = Clock::now(); // late: no catching up
                }
            }
        }
    });
    thread.join();
    return results;
}

/** The engine's modes measured: single-queue (0) and 2 and 4 workers. */
std::vector<int> modesOf (int cores)
{
    return cores < 3 ? std::vector<int> { 0, 1 } : std::vector<int> { 0, 2, 4 };
}

/** The renderers of one row of part 1: JUCE's graph, the engine's modes,
    and the control (a second single-queue engine). */
std::vector<int> rowModes (int cores)
{
    std::vector<int> modes { -1 };
    for (int workers : modesOf (cores))
        modes.push_back (workers);
    modes.push_back (0); // the control
    return modes;
}

/** One trial of part 1 (a process of its own): fresh renderers of every
    mode, made in an order that turns with the trial's number, measured in
    shuffled rounds of bursts; prints one line per renderer: "trial <index> <median
    us> <p99 us> <host allocations per block> <plug-in allocations per
    block> <1: output right> <blocks alone> <median alone us> <blocks with
    workers> <median with workers us> <entry wait us> <idle us> <jobs run>
    <workers asleep at the open> <longest wake us> <mode name>", the waits
    per block with workers. */
void runSideBySideTrial (GainPluginSource& source, bool quick, int cores, int numChains, int chainLength, int blockSize,
                         int trial)
{
    const auto modes = rowModes (cores);
    const auto n = modes.size();
    std::vector<std::unique_ptr<Renderer>> renderers (n);

    for (size_t k = 0; k < n; ++k)
    {
        const auto r = (k + (size_t) trial) % n;
        if (modes[r] < 0)
        {
            auto juceGraph = std::make_unique<JuceRenderer> (source, numChains, chainLength, blockSize);
            if (! juceGraph->hasAllConnections (numChains, chainLength))
            {
                std::fprintf (stderr, "engine_bench: JUCE's graph refused a connection\n");
                std::exit (1);
            }
            renderers[r] = std::move (juceGraph);
        }
        else
        {
            auto engine = std::make_unique<EngineRenderer> (source, numChains, chainLength, blockSize, modes[r]);
            if (! engine->hasAllConnections())
            {
                std::fprintf (stderr, "engine_bench: the router refused a chain connection\n");
                std::exit (1);
            }
            renderers[r] = std::move (engine);
        }
    }

    std::vector<Renderer*> order;
    for (auto& r : renderers)
        order.push_back (r.get());

    const auto results = measureInBursts (order, numChains, blockSize, quick ? 66 : (blockSize == 64 ? 198 : 66), 25, 3, trial);

    for (size_t r = 0; r < n; ++r)
    {
        const auto& run = results[r];
        // The graphs read the thread settings on every rebuild: the mode
        // each engine really ran in.
        auto name = modes[r] < 0 ? juce::String ("JUCE graph")
                                 : static_cast<EngineRenderer&> (*renderers[r]).describeMode();
        if (r == n - 1)
            name = "single (ctrl)";

        std::vector<double> aloneTimes, workerTimes;
        for (size_t b = 0; b < run.times.size(); ++b)
            (run.alone[b] ? aloneTimes : workerTimes).push_back (run.times[b]);
        const auto withWorkers = (double) juce::jmax ((size_t) 1, workerTimes.size());
        const auto blocks = (double) run.times.size();

        std::printf ("trial %d %.3f %.3f %.4f %.4f %d %zu %.3f %zu %.3f %.3f %.3f %.3f %.3f %.3f %s\n", (int) r,
                     percentile (run.times, 0.5), percentile (run.times, 0.99), (double) run.allocations / blocks,
                     (double) run.pluginAllocations / blocks, run.correct ? 1 : 0, aloneTimes.size(),
                     percentile (aloneTimes, 0.5), workerTimes.size(), percentile (workerTimes, 0.5),
                     run.enterWaitUs / withWorkers, run.idleUs / withWorkers, run.jobsRun / withWorkers,
                     run.asleepAtOpen / withWorkers, run.longestWakeUs / withWorkers, name.toRawUTF8());
    }
    std::printf ("trial realtime %d\n", realtimeRenderThread ? 1 : 0);
    std::fflush (stdout);
    renderers.clear();
}

/** Part 1: every row from trials in fresh processes. */
/** "Never slower": the upper end of the interval of the time ratio.  Two
    identical engines read up to this (the control's interval). */
constexpr double neverSlower = 1.01;

void runSideBySide (const juce::String& pluginPath, bool quick, int cores, int numTrials, Goals& goals, bool& noAllocations)
{
    const std::vector<std::pair<int, int>> sizes { { 1, 1 }, { 4, 4 }, { 8, 8 }, { 16, 4 } };
    const auto modes = rowModes (cores);
    const auto n = modes.size();

    std::printf ("\n1. N chains of M hosted gain plug-ins (VST3) at %.0f Hz, all modes side by side in each of %d trials\n"
                 "   (a process of its own with fresh graphs); times: the median over the trials of each trial's median and\n"
                 "   99th percentile; ratios: the median of the trials' ratios; \"per slot\": the engine's own time per\n"
                 "   plug-in slot in single-queue mode, (median - JUCE's median) / (N x M)\n",
                 sampleRate, numTrials);
    std::printf ("%-6s %5s %-13s %10s %10s %9s %9s %9s %8s %8s %7s\n", "N x M", "block", "mode", "median us", "p99 us",
                 "vs JUCE", "vs single", "per slot", "allocs", "plug-in", "output");

    for (int blockSize : { 64, 256 })
    for (auto [numChains, chainLength] : sizes)
    {
        const auto label = juce::String (numChains) + "x" + juce::String (chainLength);
        if ((onlyBlockSize != 0 && blockSize != onlyBlockSize) || (onlyRig.isNotEmpty() && onlyRig != label))
            continue;

        juce::StringArray arguments { "--plugin", pluginPath, "--rig", label, "--block", juce::String (blockSize) };
        if (quick)
            arguments.add ("--quick");
        const auto trials = runTrials (arguments, numTrials);

        std::vector<std::vector<double>> medians (n), p99s (n), vsJuce (n), vsSingle (n);
        std::vector<std::vector<std::vector<double>>> details (n, std::vector<std::vector<double>> (9));
        std::vector<double> hostAllocations (n, 0.0), pluginAllocations (n, 0.0);
        std::vector<bool> correct (n, true);
        juce::StringArray names;
        for (size_t r = 0; r < n; ++r)
            names.add ("");

        for (const auto& lines : trials)
        {
            for (const auto& line : lines)
            {
                if (line[0] == "realtime")
                {
                    realtimeRenderThread = line[1] == "1";
                    continue;
                }
                const auto r = (size_t) line[0].getIntValue();
                if (r >= n || line.size() < 16)
                    continue;
                medians[r].push_back (line[1].getDoubleValue());
                p99s[r].push_back (line[2].getDoubleValue());
                hostAllocations[r] = juce::jmax (hostAllocations[r], line[3].getDoubleValue());
                pluginAllocations[r] = juce::jmax (pluginAllocations[r], line[4].getDoubleValue());
                correct[r] = correct[r] && line[5] == "1";
                for (int d = 0; d < 9; ++d)
                    details[r][(size_t) d].push_back (line[6 + d].getDoubleValue());
                auto name = line.joinIntoString (" ", 15);
                if (names[(int) r].isNotEmpty() && names[(int) r] != name)
                    name += " (mode changed)";
                names.set ((int) r, name);
            }

            for (size_t r = 0; r < n; ++r)
            {
                if (medians[r].size() != medians[0].size() || medians[1].size() != medians[r].size() || medians[r].empty())
                    continue;
                vsJuce[r].push_back (medians[r].back() / medians[0].back());
                vsSingle[r].push_back (medians[r].back() / medians[1].back());
            }
        }

        const double juceMedian = percentile (medians[0], 0.5);
        const double singleMedian = percentile (medians[1], 0.5);
        const auto where = label + ", " + juce::String (blockSize) + " frames";
        const double perSlot = (singleMedian - juceMedian) / (double) (numChains * chainLength);

        for (size_t r = 0; r < n; ++r)
        {
            const auto ratioJuce = medianWithInterval (vsJuce[r]);
            const auto ratioSingle = medianWithInterval (vsSingle[r]);
            std::printf ("%-6s %5d %-13s %10.1f %10.1f %9.3f %9s %9s %8.2f %8.2f %7s\n", label.toRawUTF8(), blockSize,
                         names[(int) r].toRawUTF8(), percentile (medians[r], 0.5), percentile (p99s[r], 0.5),
                         ratioJuce.median, r == 0 ? "" : juce::String (ratioSingle.median, 3).toRawUTF8(),
                         r == 1 ? juce::String (perSlot, 3).toRawUTF8() : "", hostAllocations[r], pluginAllocations[r],
                         correct[r] ? "ok" : "WRONG");

            if (modes[r] > 0 && r < n - 1)
            {
                // Where a mode with workers spent its blocks: alone or with
                // the workers (the graph's own choice, block by block).
                const auto& d = details[r];
                auto mid = [&d] (int i) { return percentile (d[(size_t) i], 0.5); };
                std::printf ("       %s, per trial (median of the trials): %.0f blocks alone (median %.1f us), %.0f with\n"
                             "       workers (median %.1f us); with workers, device thread per block: entry wait %.1f us,\n"
                             "       idle %.1f us, %.2f jobs, %.2f workers asleep at the open, longest wake %.1f us\n",
                             names[(int) r].toRawUTF8(), mid (0), mid (1), mid (2), mid (3), mid (4), mid (5), mid (6),
                             mid (7), mid (8));
            }

            if (r > 0)
                noAllocations = noAllocations && hostAllocations[r] == 0.0;
            if (r > 0)
                goals.check ("the engine's output is every chain at unity gain (" + names[(int) r] + ", " + where + ")",
                             correct[r]);
            if (r == 1)
            {
                // One chain of one plug-in is where the engine's own cost
                // per block shows most.
                const double limit = numChains * chainLength == 1 && blockSize == 64 ? 1.05 : 1.08;
                goals.ratioAtMost ("single-queue's time / JUCE's (" + where + ")", ratioJuce, limit);
                goals.note ("   the engine's own time per slot (" + where + "): " + juce::String (perSlot, 3) + " us");
            }
            if (r == n - 1)
                goals.note ("control: single-queue against a second single-queue engine (" + where + "): median "
                            + ratioSingle.describe());
            else if (r > 1)
                goals.ratioAtMost (names[(int) r] + "' time / single-queue's, never slower (" + where + ")", ratioSingle,
                                   neverSlower);
        }
        std::fflush (stdout);
    }
}

//==============================================================================
/** What the message thread did, and when. */
struct Phase
{
    const char* what;
    Clock::time_point start, end;
};

/** One block of the device thread, with what the kernel counted for the
    thread during it. */
struct Block
{
    Clock::time_point start;
    double microseconds;
    bool allChainsHeard;
    long long allocations;       // the host's, on the rendering threads
    long long pluginAllocations; // the hosted plug-ins' own
    long pageFaults, waits, preemptions;
    double cpuMicroseconds;
    AudioProcessorGraphMultiThreaded::BlockWaits graphWaits;
};

struct ThreadCounts
{
    long pageFaults = 0, waits = 0, preemptions = 0;
    double cpuMicroseconds = 0; // the thread's own processor time

    static ThreadCounts now()
    {
        rusage usage {};
        getrusage (RUSAGE_THREAD, &usage);
        timespec cpu {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &cpu);
        return { usage.ru_minflt + usage.ru_majflt, usage.ru_nvcsw, usage.ru_nivcsw,
                 (double) cpu.tv_sec * 1.0e6 + (double) cpu.tv_nsec / 1000.0 };
    }
};

struct EditRunResult
{
    std::vector<Block> blocks;
    std::vector<Phase> phases;
    int additions = 0, removals = 0, moves = 0;
};

/** Plays blocks at the device's pace on a thread of its own for the given
    time while the message thread, after a short settling time, either only
    dispatches messages or, in turns, adds a new plug-in slot to one chain,
    removes the oldest slot of the next and moves the last slot of the one
    after into the fourth (every chain keeps its length over a round). */
EditRunResult runWithEdits (EngineRenderer& engine, int blockSize, double seconds, bool edit)
{
    EditRunResult result;
    const auto numChains = engine.getNumChains();
    const auto period = std::chrono::nanoseconds ((long long) (1.0e9 * blockSize / sampleRate));
    const auto settle = std::chrono::milliseconds (300);
    result.blocks.reserve ((size_t) ((seconds + 1.0) * sampleRate / blockSize) + 64);
    result.phases.reserve (100000);

    std::atomic<bool> stop { false };
    const auto begin = Clock::now();
    const auto measureFrom = begin + settle;

    std::thread device ([&]
    {
        tryRealtime();
        juce::ScopedNoDenormals noDenormals;
        DeviceBuffers buffers (blockSize);
        auto next = Clock::now();

        for (int block = 0; ! stop.load(); ++block)
        {
            std::this_thread::sleep_until (next);
            next += period;

            buffers.fillInput (block);
            const auto countsBefore = ThreadCounts::now();
            const auto start = Clock::now();
            const auto allocations = buffers.render (engine);
            const auto end = Clock::now();
            const auto countsAfter = ThreadCounts::now();

            if (start >= measureFrom && result.blocks.size() < result.blocks.capacity())
                result.blocks.push_back ({ start, microsecondsBetween (start, end),
                                           buffers.outputIsSumOfChains ((int) numChains), allocations.host, allocations.plugins,
                                           countsAfter.pageFaults - countsBefore.pageFaults,
                                           countsAfter.waits - countsBefore.waits,
                                           countsAfter.preemptions - countsBefore.preemptions,
                                           countsAfter.cpuMicroseconds - countsBefore.cpuMicroseconds,
                                           engine.getLastBlockWaits() });

            if (Clock::now() > next)
                next = Clock::now(); // late: no catching up
        }
    });

    auto* messages = juce::MessageManager::getInstance();
    auto timed = [&] (const char* what, auto&& function)
    {
        const auto start = Clock::now();
        function();
        result.phases.push_back ({ what, start, Clock::now() });
    };

    timed ("settling", [&] { messages->runDispatchLoopUntil ((int) settle.count()); });
    const auto end = measureFrom + std::chrono::milliseconds ((long long) (seconds * 1000.0));

    for (size_t turn = 0; Clock::now() < end; ++turn)
    {
        if (edit)
        {
            auto& target = engine.chain (turn % numChains);
            PluginContainer* slot = nullptr;
            timed ("loading a plug-in", [&] { slot = engine.makeSlot(); });
            timed ("adding a slot", [&] { target.addPlugin (slot, target.getNumPlugins() / 2); });
            ++result.additions;
            timed ("dispatching messages", [&] { messages->runDispatchLoopUntil (2); });

            auto& other = engine.chain ((turn + 1) % numChains);
            timed ("removing a slot", [&] { other.removePlugin (other.getPlugin (0)); });
            ++result.removals;
            timed ("dispatching messages", [&] { messages->runDispatchLoopUntil (2); });

            auto& from = engine.chain ((turn + 2) % numChains);
            auto& to = engine.chain ((turn + 3) % numChains);
            if (from.getNumPlugins() > 0)
            {
                timed ("moving a slot", [&] { from.movePluginToChain (from.getPlugin (from.getNumPlugins() - 1), &to, 0); });
                ++result.moves;
                timed ("dispatching messages", [&] { messages->runDispatchLoopUntil (2); });
            }
        }
        else
        {
            timed ("dispatching messages", [&] { messages->runDispatchLoopUntil (5); });
        }
    }

    stop = true;
    device.join();
    return result;
}

void runEdits (GainPluginSource& source, bool quick, int cores, Goals& goals, bool& noAllocations,
               bool& noAllocationsWithEdits)
{
    constexpr int numChains = 8, chainLength = 4;
    const double seconds = quick ? 1.0 : 3.0;

    // What the machine itself does to real-time threads, for reading the
    // deadline counts below: one thread busy like a device thread, and four
    // that never give their processors away.
    std::printf ("\n2. deadlines; first, what the machine itself does to real-time threads that only read the clock:\n");
    for (const auto& [threads, share] : { std::pair { 1, 0.25 }, std::pair { 4, 1.0 } })
    {
        const auto stalls = ProcessorStalls::measure (threads, share, quick ? 1.0 : 3.0);
        std::printf ("   the machine stopped %d real-time thread%s busy %.0f %% of each 1333 us %d times for over 500 us "
                     "and %d times for over 1 ms in %.1f busy s (%.2f per busy s, the longest %.0f us), with %ld "
                     "preemptions counted by its kernel\n",
                     threads, threads == 1 ? "" : "s", share * 100.0, stalls.over500us, stalls.over1ms, stalls.busySeconds,
                     stalls.over500us / std::max (0.001, stalls.busySeconds), stalls.longestMicroseconds, stalls.preemptions);
    }

    std::printf ("\n   %d chains of %d gain plug-ins played at the pace of a %.0f Hz device for %.0f s; with edits the\n"
                 "   message thread adds a new slot (a newly loaded plug-in) to one chain, removes the oldest slot\n"
                 "   of the next and moves the last slot of the one after into the fourth, in turns\n",
                 numChains, chainLength, sampleRate, seconds);
    std::printf ("%-13s %5s %-6s %7s %7s %11s %11s %9s %9s %9s %9s %7s %8s\n", "mode", "block", "edits", "adds", "blocks",
                 "longest us", "deadline us", "over", "p99 us", "add ms", "silenced", "allocs", "plug-in");

    juce::StringArray overruns, overDetails, editAllocations;
    std::map<std::tuple<int, int, bool>, int> overByRun; // (workers, block size, edits)

    for (int mode : modesOf (cores))
    {
        int overWithEdits = 0, overWithout = 0;
        juce::String modeName;

        for (int blockSize : { 64, 256 })
        {
            for (bool edit : { false, true })
            {
                EngineRenderer engine (source, numChains, chainLength, blockSize, mode);
                const auto run = runWithEdits (engine, blockSize, seconds, edit);
                const double deadline = 1.0e6 * blockSize / sampleRate;

                std::vector<double> times, addTimes;
                int over = 0, silenced = 0;
                long long allocations = 0, pluginAllocations = 0;
                double longest = 0;
                std::map<juce::String, int> during;
                ThreadCounts overCounts;
                const auto label = "   " + engine.describeMode() + ", " + juce::String (blockSize) + " frames, edits "
                                 + (edit ? "on" : "off") + ": ";

                for (const auto& b : run.blocks)
                {
                    times.push_back (b.microseconds);
                    allocations += b.allocations;
                    pluginAllocations += b.pluginAllocations;
                    longest = std::max (longest, b.microseconds);
                    silenced += b.allChainsHeard ? 0 : 1;

                    if (b.microseconds <= deadline)
                        continue;

                    ++over;
                    overCounts.pageFaults += b.pageFaults;
                    overCounts.waits += b.waits;
                    overCounts.preemptions += b.preemptions;
                    const auto blockEnd = b.start + std::chrono::nanoseconds ((long long) (b.microseconds * 1000.0));
                    juce::String what = "nothing (between phases)";
                    for (const auto& p : run.phases)
                        if (p.start < blockEnd && p.end > b.start)
                            what = p.what;
                    ++during[what];

                    const auto& w = b.graphWaits;
                    juce::String where = juce::String (b.microseconds, 0) + " us ("
                                       + juce::String (b.cpuMicroseconds, 0) + " us on a processor)";
                    if (engine.describeMode() != "single-queue")
                        where << ": waited " << juce::String (w.enterWaitNs / 1000) << " us to open ("
                              << w.workersAsleepAtOpen << " workers asleep until woken, " << w.workersNappingAtOpen
                              << " napping), idle "
                              << juce::String (w.idleNs / 1000) << " us; ran " << w.jobsRun << " jobs, the longest "
                              << juce::String (w.longestJobNs / 1000) << " us (node " << (int) w.longestJobNodeId
                              << "); longest wake of a worker " << juce::String (w.longestWakeNs / 1000)
                              << " us; when idle " << w.busyJobsWhenIdle << " jobs running elsewhere (node "
                              << (int) w.busyNodeWhenIdle << "), " << w.workersInBlockWhenIdle << " workers in the block";
                    overDetails.add (label + where);
                }

                for (const auto& p : run.phases)
                    if (juce::String (p.what) == "adding a slot")
                        addTimes.push_back (microsecondsBetween (p.start, p.end) / 1000.0);

                (edit ? overWithEdits : overWithout) += over;
                overByRun[{ mode, blockSize, edit }] = over;
                if (edit)
                {
                    editAllocations.add ("   " + engine.describeMode() + ", " + juce::String (blockSize) + " frames: "
                                         + juce::String (allocations) + " in " + juce::String (run.additions) + " additions, "
                                         + juce::String (run.removals) + " removals and " + juce::String (run.moves) + " moves");
                    noAllocationsWithEdits = noAllocationsWithEdits && allocations == 0;
                }
                else
                {
                    noAllocations = noAllocations && allocations == 0;
                }
                modeName = engine.describeMode();
                std::printf ("%-13s %5d %-6s %7d %7d %11.1f %11.1f %9d %9.1f %9s %9d %7lld %8lld\n", modeName.toRawUTF8(), blockSize,
                             edit ? "yes" : "no", run.additions, (int) run.blocks.size(), longest, deadline, over,
                             percentile (times, 0.99),
                             edit ? juce::String (percentile (addTimes, 0.5), 2).toRawUTF8() : "",
                             silenced, allocations, pluginAllocations);

                for (const auto& [what, count] : during)
                    overruns.add (label + juce::String (count) + " over the deadline while " + what);
                if (over > 0)
                    overruns.add (label + "in those blocks the device thread had " + juce::String (overCounts.pageFaults)
                                  + " page faults, waited " + juce::String (overCounts.waits) + " times, was preempted "
                                  + juce::String (overCounts.preemptions) + " times");
                std::fflush (stdout);
            }
        }

        // The same run without edits is the control: what the machine
        // itself puts over the deadline.
        goals.check ("adding, removing and moving plug-ins puts no block over its deadline that the same run without "
                     "edits does not, " + modeName + ": " + juce::String (overWithEdits) + " blocks over with edits, "
                     + juce::String (overWithout) + " without",
                     overWithEdits <= overWithout);
    }

    for (int mode : modesOf (cores))
    {
        if (mode == 0)
            continue;

        for (bool edit : { false, true })
        {
            const int over = overByRun[{ mode, 64, edit }], single = overByRun[{ 0, 64, edit }];
            goals.check (juce::String (mode) + " workers at 64 frames, edits " + (edit ? "on" : "off")
                         + ": no more blocks over the deadline than single-queue: " + juce::String (over) + " vs "
                         + juce::String (single), over <= single);
        }
    }

    std::printf ("\"add ms\": median time the message thread spent in one addPlugin; \"silenced\": blocks in which at\n"
                 "least one chain was not heard at full level (it skips a block while an edit holds its locks,\n"
                 "and a slot fades in or out); \"allocs\": heap allocations on the rendering threads (the device\n"
                 "thread and the workers) in the measured blocks, made by the host; \"plug-in\": those called from\n"
                 "the hosted plug-in's own code (counted apart: they are the plug-in's, whoever hosts it)\n");
    std::printf ("the host's allocations on the rendering threads with edits (a slot plays its first block on the\n"
                 "message thread before it joins a chain, so that JUCE's VST3 hosting sizes its channel lists there):\n");
    for (const auto& line : editAllocations)
        std::printf ("%s\n", line.toRawUTF8());
    if (! overruns.isEmpty())
    {
        std::printf ("what the message thread was doing during the blocks over their deadline:\n");
        for (const auto& line : overruns)
            std::printf ("%s\n", line.toRawUTF8());
        std::printf ("where the device thread's time went in each block over its deadline:\n");
        for (const auto& line : overDetails)
            std::printf ("%s\n", line.toRawUTF8());
    }
}
} // namespace

//==============================================================================
int main (int argc, char** argv)
{
    bool quick = false;
    int numTrials = 0, trial = -1;
    juce::String pluginPath = juce::String (VELARION_TEST_PLUGIN_VST3_FOLDER) + "/VelarionTestGain.vst3";
    for (int i = 1; i < argc; ++i)
    {
        if (juce::String (argv[i]) == "--quick")
            quick = true;
        else if (juce::String (argv[i]) == "--plugin" && i + 1 < argc)
            pluginPath = argv[++i];
        else if (juce::String (argv[i]) == "--rig" && i + 1 < argc)
            onlyRig = argv[++i];
        else if (juce::String (argv[i]) == "--block" && i + 1 < argc)
            onlyBlockSize = juce::String (argv[++i]).getIntValue();
        else if (juce::String (argv[i]) == "--no-edits")
            skipEdits = true;
        else if (juce::String (argv[i]) == "--trials" && i + 1 < argc)
            numTrials = juce::jmax (1, juce::String (argv[++i]).getIntValue());
        else if (juce::String (argv[i]) == "--trial" && i + 1 < argc)
            trial = juce::String (argv[++i]).getIntValue();
    }
    if (numTrials == 0)
        numTrials = quick ? 7 : 21;

    // The settings file of a temporary home, not the user's.
    auto home = juce::File::createTempFile ("engine-bench-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    int status = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        const int cores = (int) std::thread::hardware_concurrency();

        GainPluginSource source { juce::File (pluginPath) };
        if (! source.isValid())
        {
            std::fprintf (stderr, "engine_bench: no VST3 plug-in found in %s (build the target velarion_test_plugins)\n",
                          pluginPath.toRawUTF8());
            status = 1;
        }
        else if (trial >= 0)
        {
            // One trial of part 1, for the program that runs the trials.
            const auto rig = juce::StringArray::fromTokens (onlyRig, "x", "");
            if (rig.size() == 2 && onlyBlockSize > 0)
                runSideBySideTrial (source, quick, cores, rig[0].getIntValue(), rig[1].getIntValue(), onlyBlockSize, trial);
            else
                status = 1;
        }
        else
        {
            std::printf ("engine_bench: %d logical cores; plug-in %s\n", cores, pluginPath.toRawUTF8());
            if (! source.isCodeCountedApart())
                std::printf ("engine_bench: the plug-in's code was not found among the loaded objects: its own allocations\n"
                             "count as the host's\n");
            Goals goals;
            bool noAllocations = true, noAllocationsWithEdits = true;
            runSideBySide (pluginPath, quick, cores, numTrials, goals, noAllocations);
            if (! skipEdits)
                runEdits (source, quick, cores, goals, noAllocations, noAllocationsWithEdits);
            for (const auto& [met, what] : { std::pair { noAllocations, "steady state (engine modes, no edits)" },
                                             std::pair { noAllocationsWithEdits, "while plug-ins are added, removed and moved "
                                                                                 "(engine modes, edits)" } })
                goals.check (juce::String ("zero heap allocations by the host on the rendering threads with hosted "
                                           "plug-ins, ") + what, met);

            std::printf ("\ndevice thread: %s; a ratio goal is met when the whole 95 %% interval of the trials' median\n"
                         "(order statistics) is within it\n",
                         realtimeRenderThread ? "real-time (SCHED_FIFO)" : "normal priority");
            status = goals.report ("engine_bench");
        }

        ProgramSettings::close();
    }

    home.deleteRecursively();
    return status;
}
