#pragma once

#include <juce_core/juce_core.h>

/** Decides, block by block, whether the audio thread renders a block of a
    graph with workers alone or shares it with the workers, from the
    measured times of both.  Handing a job to another thread costs more
    than running a light one, so a graph of many light nodes renders faster
    on one thread, while heavy side-by-side nodes gain from every worker.

    A cycle first tries the workers for probeBlocks blocks, then the audio
    thread alone for as many, and keeps whichever took less time: the
    median of each try's blocks (the first settlingBlocks of a try only
    wake the workers and bring the processors' state to the caches of the
    threads that now run them).  The median, not the shortest block:
    on a busy machine a worker kept from its processor now and then makes
    blocks with workers spread far wider than blocks alone, and the
    shortest of a few would pick the workers for luck.  Alone wins unless
    the workers are clearly faster: it leaves the other processors free.

    A new cycle starts every cycleInterval blocks, so a graph whose load
    changes is followed; soon after a reset (firstCycleInterval), as the
    first tries ran with cold caches; at once when a block rendered alone
    took more than half its period; and when most blocks of a window of
    recheckBlocks took longer than the way not chosen did in its try (alone:
    the better of its last two tries), so that a choice the machine's load
    has turned around is not kept for a whole cycle.

    Workers cannot gain when the jobs are too light: with R renderers a
    job of t saves at most t (R - 1) / R, while handing it to another
    thread costs handOverNs.  When the mean job of the try alone saves less
    than that, the cycle settles alone whatever the workers' try measured,
    so a noisy try never gives such a graph to the workers.  The workers'
    try ends after lightTryBlocks counted blocks when their job times
    already show jobs that light, and the next cycles do not try the
    workers at all: they only measure the blocks alone as they come (the
    last probeBlocks), until the mean job has grown heavy enough.

    Alone is tried only when that is safe for the deadline: when the work
    of the workers' try (the job times of every renderer, summed; the
    workers' time times the number of renderers where it is not known) is
    below half the block's period in each of its blocks; a try that meets
    a block longer than that ends at once.  The job times, not the time of
    the block, tell the work on a busy machine, where a block with workers
    takes long when a worker is kept from its processor.  So a rig that
    needs its workers to keep up never loses them, not even for one block.

    Audio thread only, without allocating or waiting; the rebuild resets it
    under the render lock. */
class SoloBlockChooser
{
public:
    static constexpr int probeBlocks = 8;
    static constexpr int settlingBlocks = 2; // of a try, not counted
    static constexpr int cycleInterval = 1000;
    static constexpr int firstCycleInterval = 64;
    static constexpr int recheckBlocks = 32;
    static constexpr int lightTryBlocks = 2; // of a workers' try whose jobs are too light, counted

    /** What handing one job to another renderer costs (claiming it, its
        buffers moving between cores, waking): about 0.4 us measured with
        graph_bench (256 tiny nodes, 1 to 7 workers). */
    static constexpr juce::int64 handOverNs = 500;

    /** Starts a new cycle; numRenderers counts the workers and the audio
        thread, numJobs the nodes of a block (0: not known). */
    void reset (int numRenderers, int numJobs = 0) noexcept;

    /** For the coming block: true to render it alone.  Call
        blockRendered once it has been rendered. */
    bool shouldRenderAlone (juce::int64 periodNs) noexcept;

    /** The time the block decided by the last shouldRenderAlone took, and
        its work: the job times of every renderer summed (-1: not known). */
    void blockRendered (juce::int64 nanoseconds, juce::int64 workNs = -1) noexcept;

    bool isSettled() const noexcept { return phase == Phase::settled; }

    /** Settled on the audio thread alone: in how many blocks from the
        coming one the next cycle's first try block comes, as the cycle
        interval schedules it (1: the block after the coming one); 0 when
        no try is scheduled.  A cycle that a slow block or the recheck
        starts is not foreseen, nor one that jobs grown too heavy to be
        left alone start. */
    int blocksUntilScheduledTry() const noexcept
    {
        if (phase != Phase::settled || ! settledAlone || tooLightToTry)
            return 0;
        return juce::jmax (1, (firstCycle ? firstCycleInterval : cycleInterval) - blocksInPhase);
    }

private:
    enum class Phase
    {
        tryingWorkers,
        tryingAlone,
        settled
    };

    void startCycle() noexcept;
    void settle (bool alone) noexcept;
    /** The median of the blocks in tryNs, from one up to another. */
    juce::int64 medianOfBlocks (int from, int to) const noexcept;
    /** True when the mean job of a block with this work (the job times
        summed) is too light to gain from any worker. */
    bool jobsTooLightToHandOver (juce::int64 workNs) const noexcept;

    Phase phase = Phase::tryingWorkers;
    int renderers = 1;
    int jobs = 0;
    int blocksInPhase = 0;
    bool aloneNow = false, settledAlone = false, firstCycle = true;
    bool tooLightToTry = false; // settled alone: the jobs were too light for the workers
    juce::int64 periodNs = 0;
    juce::int64 tryNs[probeBlocks] {}; // the measured blocks of the current try (settled: the last ones)
    juce::int64 workersNs = 0, aloneNs = 0; // medians of the tries
    juce::int64 mostWorkNs = 0; // of the workers' try; -1: not known
    juce::int64 lastAloneNs = 0; // the median of the last try alone (0: none since the reset)
    juce::int64 otherWayNs = 0; // settled: the way not chosen, in its try (0: not compared)
    int slowerInWindow = 0;     // settled: blocks of this window that took longer
};
