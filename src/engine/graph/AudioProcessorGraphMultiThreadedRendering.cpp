#include "engine/graph/AudioProcessorGraphMultiThreaded.h"
#include "base/HotPath.h"
#include "engine/graph/WorkerThread.h"
#include "base/SpinWait.h"
#include <cerrno>
#include <climits>
#include <ctime>
#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

// The render path: what the audio thread does each block, and what every
// renderer (the audio thread or a worker) does with the jobs.
//
// A block with workers
// - Each node has a home: the worker queue the rebuild dealt it to.  A
//   worker walks its own queue first, in the dealt order, from where it
//   last took a job.
// - A renderer with nothing ready at home (and the audio thread, which has
//   no home) takes ready jobs from the other queues.  It leaves the first
//   ready job of a queue to its worker while that worker is in the block
//   and looking for work (it is about to take it, with its caches warm),
//   unless the renderer has found nothing for a while: that worker may have
//   lost its processor, and no renderer waits for a late one.
// - Whoever takes a job claims it in one atomic step, exchanging the node's
//   claim mark for the block's number: only one renderer sees the old
//   mark, so every node runs exactly once per block.  Only a node whose
//   ready count has reached its number of sources is claimed, so none runs
//   before its sources have finished.
// - Each renderer counts the jobs it has run on a line of its own (a
//   worker in its queue), so that a job's end writes nothing the others
//   read; the block is over when the counts add up to its jobs, which a
//   renderer looks at only when it finds nothing ready (or has run a job
//   that made nothing ready, as the graph's output does).  The audio
//   thread then closes it and waits until every worker has left it, so that
//   nothing touches a queue or a node once processBlock has returned.
//
// A block of the audio thread alone
// - Single-queue mode, and a block of a graph with workers that the audio
//   thread renders alone, walk the queue's order once: the rebuild put
//   every node after its sources, so nothing is counted or claimed.
//
// Waking
// - Between blocks a worker naps until shortly before the next block is
//   due, then spins for a bounded time (a small share of the period, so
//   that the system's limit on real-time threads is never reached).  A
//   block that has not come by then (the device thread woke late, or has
//   stopped) is looked for a period later, for a while; after that, and
//   while the audio thread renders alone, the worker sleeps until woken.
// - How long before the block a nap ends follows what is measured: each
//   worker follows how late its own timed sleeps end, and the audio thread
//   how early blocks open against when they were due (both as running 95th
//   percentiles); the lead is their sum and a margin, never less than a
//   share of the period and never more than half of it.  On a machine
//   whose idle processors take long to wake (a virtual machine), a fixed
//   lead would leave workers napping when the block opens.
// - While the solo/workers chooser has settled on the audio thread alone,
//   the workers sleep until woken or until the first block of its next
//   scheduled try is due (less the lead), so that they are awake when the
//   try opens and its first block measures them, not their waking.
// - Workers sleep on one futex word, napping and sleeping until woken
//   under different bits.  Counts of both spare the system call when
//   nobody sleeps, and a count of spinning workers spares waking anyone for
//   work a spinning worker is about to take.  Sleepers are woken one at a
//   time, by whoever has made more jobs ready than it takes itself; a
//   woken worker wakes the next while ready jobs are left, before it takes
//   a job.
// - The audio thread wakes only workers asleep until woken, never napping
//   ones: those wake by themselves before the next block, and until then
//   the audio thread takes their jobs.  Waking a thread whose processor is
//   idle can keep the waker in the system call for milliseconds on a
//   virtual machine (the hypervisor wakes that processor first), and a
//   worker that is late costs the block only its help.  A rebuild that
//   brings parallel work wakes sleeping workers from the message thread, so
//   that the blocks after it find them at the device's pace.
// - A graph without parallel work (a chain) is rendered by the audio
//   thread alone and wakes nobody, and so is any block that the measured
//   times give to the audio thread alone (SoloBlockChooser).

namespace
{
juce::int64 nowNs() noexcept
{
    timespec now {};
    clock_gettime (CLOCK_MONOTONIC, &now);
    return (juce::int64) now.tv_sec * 1000000000 + now.tv_nsec;
}

/** A renderer that has found nothing ready for this long also takes the
    job a worker that is looking for work would take next. */
constexpr juce::int64 patienceNs = 10000;

/** A worker that has found nothing ready in a block for this share of the
    period leaves the block and sleeps until woken. */
constexpr juce::int64 idleShareInBlock = 16;

/** Between blocks a worker spins from this share of the period before the
    next block is due (at most maxLeadNs) to this share after it.  The lead
    covers how late a timed sleep ends and how early a device's callback
    comes against the last one's start plus a period (tens of microseconds
    each on a busy machine): a worker still asleep when the block opens has
    to be woken, and that costs the block more than a worker's share. */
constexpr juce::int64 leadShare = 8;
constexpr juce::int64 maxLeadNs = 250000;
constexpr juce::int64 lateShare = 4;

/** The measured lead (see the top of this file) has this margin, and is
    at most this share of the period. */
constexpr juce::int64 leadMarginNs = 20000;
constexpr juce::int64 maxLeadShare = 2;

/** A running 95th percentile moves up by 19 of these steps when a
    measurement lies above it and down by one when below. */
constexpr juce::int64 percentileStepNs = 1000;

void followHighPercentile (juce::int64& estimate, juce::int64 measured) noexcept
{
    estimate = measured > estimate ? estimate + 19 * percentileStepNs
                                   : juce::jmax ((juce::int64) 0, estimate - percentileStepNs);
}

/** How long before a block is due a worker's nap ends. */
juce::int64 leadBeforeBlock (juce::int64 period, juce::int64 sleepLate, juce::int64 earlyOpen) noexcept
{
    const auto least = juce::jmin (maxLeadNs, period / leadShare);
    return juce::jlimit (least, juce::jmax (least, period / maxLeadShare), sleepLate + earlyOpen + leadMarginNs);
}

/** Sleep without a block in sight: the worker looks again after this. */
constexpr juce::int64 idleWaitNs = 5000000000LL;

/** A worker keeps to the device's pace for this long after the last block
    was due, then sleeps until woken. */
constexpr juce::int64 keepPaceNs = 100000000;

/** Samples of a channel that one cache line holds (64 bytes). */
constexpr int samplesPerCacheLine = 64 / (int) sizeof (float);

/** Blocks the audio thread renders alone while the workers sleep until
    woken read the clock for the device's pace at least this often. */
constexpr juce::int64 clockReadIntervalNs = keepPaceNs / 10;

/** The futex bits of a napping worker and of one asleep until woken. */
constexpr juce::uint32 nappingBit = 1, untilWokenBit = 2;
} // namespace

//==============================================================================
VR_HOT_PATH
void AudioProcessorGraphMultiThreaded::processBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    // Every renderer flushes denormal numbers to zero: a decaying filter or
    // envelope in a plug-in that does not do so itself would otherwise make
    // a block many times slower than the one before.
    const juce::ScopedNoDenormals noDenormals;
    const juce::ScopedLock rl (renderLock); // the callback lock

    if (isSuspended())
    {
        audio.clear();
        midi.clear();
        return;
    }

    if (! workersStarted.load (std::memory_order_acquire) || renderBlockSize <= 0)
    {
        audio.clear();
        midi.clear();
        return;
    }

    const int numSamples = audio.getNumSamples();

    if (numSamples <= renderBlockSize)
    {
        renderBlock (audio, midi);
        return;
    }

    // A block longer than the buffers were prepared for: render it in pieces.
    const int numChannels = audio.getNumChannels();
    chunkMidiOut.clear();

    for (int start = 0; start < numSamples; start += renderBlockSize)
    {
        const int length = juce::jmin (renderBlockSize, numSamples - start);

        chunkBuffer.setSize (numChannels, length, false, false, true);
        for (int ch = 0; ch < numChannels; ++ch)
            chunkBuffer.copyFrom (ch, 0, audio, ch, start, length);

        chunkMidi.clear();
        chunkMidi.addEvents (midi, start, length, -start);

        renderBlock (chunkBuffer, chunkMidi);

        for (int ch = 0; ch < numChannels; ++ch)
            audio.copyFrom (ch, start, chunkBuffer, ch, 0, length);

        chunkMidiOut.addEvents (chunkMidi, 0, length, start);
    }

    midi.swapWith (chunkMidiOut);
}

VR_HOT_PATH
void AudioProcessorGraphMultiThreaded::renderBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) noexcept
{
    const int numSamples = audio.getNumSamples();
    const int numChannels = audio.getNumChannels();

    currentInput = &audio;
    currentMidiInput = &midi;
    currentNumSamples = numSamples;

    outputBuffer.setSize (juce::jmax (1, numChannels), numSamples, false, false, true);
    outputBuffer.clear();
    midiOutputBuffer.clear();

    const auto block = blockNumber.load (std::memory_order_relaxed) + 1;

    if (singleQueueMode.load (std::memory_order_acquire))
    {
        // No worker joins a block of single-queue mode (the mode is set
        // under the render lock between blocks, and a worker looking for a
        // block reads it after the block's open mark), so the block opens
        // and closes without the full fences a block with workers needs
        // (the next such block fences before it opens).
        blockNumber.store (block, std::memory_order_relaxed);
        isProcessing.store (true, std::memory_order_release);
        ownQueue.paused.store (false, std::memory_order_relaxed);
        ownQueue.active.store (true, std::memory_order_relaxed);
        renderInOrder (ownQueue);
        ownQueue.active.store (false, std::memory_order_relaxed);
        isProcessing.store (false, std::memory_order_release);
    }
    else
    {
        const auto period = (juce::int64) (1.0e9 * numSamples / juce::jmax (1.0, getSampleRate()));

        if (! parallelWork.load (std::memory_order_relaxed))
        {
            renderChainBlock (block, period);
        }
        else
        {
            // Timed as a whole, waits included: what the choice is about.
            const auto start = nowNs();

            // While the chooser tries the audio thread alone, the workers
            // keep to the pace: the blocks after the try may be theirs.
            const bool alone = soloChooser.shouldRenderAlone (period);
            if (alone)
                renderAlone (block, period, ! soloChooser.isSettled(), soloChooser.blocksUntilScheduledTry());
            else
                renderWithWorkers (block, period);

            const auto time = nowNs() - start;
            soloChooser.blockRendered (time, alone ? time : lastBlockWorkNs);
        }
    }

    // A node run with workers has set its ready count back to 0 when it was
    // claimed, and one run in order counts nothing, so nothing needs
    // resetting here.
    for (int ch = 0; ch < numChannels; ++ch)
        audio.copyFrom (ch, 0, outputBuffer, ch, 0, numSamples);

    midi.clear();
    midi.addEvents (midiOutputBuffer, 0, numSamples, 0);

    currentInput = nullptr;
    currentMidiInput = nullptr;
}

VR_HOT_PATH
void AudioProcessorGraphMultiThreaded::renderAlone (juce::uint32 block, juce::int64 period, bool keepPace,
                                                     int blocksUntilTry) noexcept
{
    // The workers follow the audio thread's scheduling even while they
    // sleep, so that they wake with it.
    publishAudioThreadScheduling();

    // Workers may still be on their way out of an earlier block.  This
    // block has no jobs left for any that comes in (it leaves at once), and
    // unless they keep to the pace the workers sleep until a block with
    // workers (or a rebuild) wakes them.
    waitUntilNoRendererInBlock();
    jobsInBlock.store (0, std::memory_order_relaxed);

    // The device's pace.  While the workers sleep until woken it is read
    // only by a rebuild that brings parallel work, and a worker carries a
    // due time on by whole periods for a while (keepPaceNs): reading the
    // clock, which costs a block of a light graph a few percent, is then
    // needed only now and then.
    juce::int64 due = 0;
    if (keepPace || blocksUntilTry > 0 || sinceClockReadNs >= clockReadIntervalNs
        || blockPeriodNs.load (std::memory_order_relaxed) != period)
    {
        due = nowNs() + period;
        deviceDueNs.store (due, std::memory_order_relaxed);
        sinceClockReadNs = 0;
    }
    sinceClockReadNs += period;
    blockPeriodNs.store (period, std::memory_order_relaxed);
    lastDueNs = keepPace ? due : 0;
    nextBlockDueNs.store (keepPace ? due : (blocksUntilTry > 0 ? due + (blocksUntilTry - 1) * period : 0),
                          std::memory_order_relaxed);
    renderingAlone.store (true, std::memory_order_relaxed);

    renderSoloQueue (block);
}

VR_HOT_PATH
void AudioProcessorGraphMultiThreaded::renderChainBlock (juce::uint32 block, juce::int64 period) noexcept
{
    // A chain's blocks are all the audio thread's, and the workers sleep
    // until woken.  After one such block has done renderAlone's bookkeeping,
    // the next finds every word of it as it would leave it (no worker can
    // join a block without parallel work, and a rebuild that brings some
    // sends the next block the workers' way) until the clock is due to be
    // read for the device's pace or the period changes: it only renders,
    // as a block of single-queue mode does.  A new audio thread (a device
    // restart) publishes its scheduling at the next clock read, 10 ms later
    // at most; the workers sleep meanwhile.
    const bool asBefore = (juce::int64) block == lastChainBlock + 1
                          && sinceClockReadNs < clockReadIntervalNs
                          && blockPeriodNs.load (std::memory_order_relaxed) == period
                          && nextBlockDueNs.load (std::memory_order_relaxed) == 0;
    lastChainBlock = block;

    if (! asBefore)
        return renderAlone (block, period, false, 0);

    sinceClockReadNs += period;
    renderSoloQueue (block);
}

VR_HOT_PATH
void AudioProcessorGraphMultiThreaded::renderSoloQueue (juce::uint32 block) noexcept
{
    // No worker takes a job here (there are none), so, as in single-queue
    // mode, the block opens and closes with plain release stores; the next
    // block with workers fences before it looks for renderers inside.
    blockNumber.store (block, std::memory_order_relaxed);
    isProcessing.store (true, std::memory_order_release);
    renderInOrder (soloQueue);
    isProcessing.store (false, std::memory_order_release);

    blocksRenderedAlone.store (blocksRenderedAlone.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

void AudioProcessorGraphMultiThreaded::renderWithWorkers (juce::uint32 block, juce::int64 period) noexcept
{
    publishAudioThreadScheduling();

    // A worker may have come in late for an earlier block: it leaves at
    // once (no jobs are left there), and a block opens only when no
    // renderer is inside, so that none takes a job under another number.
    BlockWaits waits;
    const auto waitStart = nowNs();

    // A block rendered alone or in single-queue mode closed with a release
    // store only: the fence orders that close before the look for workers
    // inside, so that a late worker either is seen here or sees the closed
    // block (and leaves).
    std::atomic_thread_fence (std::memory_order_seq_cst);
    waitUntilNoRendererInBlock();

    const bool parallel = parallelWork.load (std::memory_order_relaxed);
    const auto start = nowNs();
    waits.enterWaitNs = start - waitStart;

    // When the next block is due, for the workers' sleep between blocks; a
    // graph without parallel work lets them sleep until woken.  A block
    // that opens a little after it was due (the audio thread woke late)
    // leaves the next where the device's pace puts it, a period after this
    // one was due, so that the workers are not late for it as well; one
    // that opens early, or far off, sets the pace anew.
    auto due = start + period;
    if (lastDueNs != 0 && start >= lastDueNs && start - lastDueNs < juce::jmin (maxLeadNs, period / leadShare))
        due = lastDueNs + period;
    if (lastDueNs != 0 && start - lastDueNs < period)
    {
        followHighPercentile (earlyOpenNs, lastDueNs - start);
        earlyOpenSeenNs.store (earlyOpenNs, std::memory_order_relaxed);
    }
    lastDueNs = parallel ? due : 0;

    blockPeriodNs.store (period, std::memory_order_relaxed);
    nextBlockDueNs.store (lastDueNs, std::memory_order_relaxed);
    deviceDueNs.store (due, std::memory_order_relaxed);
    renderingAlone.store (false, std::memory_order_relaxed);
    for (auto* worker : workers)
    {
        worker->busyNs.store (0, std::memory_order_relaxed);
        worker->doneCount.store (0, std::memory_order_relaxed);
    }
    jobsDoneByAudioThread.store (0, std::memory_order_relaxed);

    // The block waits only for the jobs that are in the queues now: after
    // the workers were stopped, and until a rebuild deals the nodes again,
    // there are none and the block is silence.  Nothing inside a block ever
    // waits for a rebuild, which waits for the block.
    jobsInBlock.store (countDealtJobs(), std::memory_order_relaxed);

    blockNumber.store (block, std::memory_order_relaxed);
    isProcessing.store (true, std::memory_order_seq_cst); // opens the block
    waits.workersAsleepAtOpen = sleepingWorkers.load (std::memory_order_relaxed);
    waits.workersNappingAtOpen = nappingWorkers.load (std::memory_order_relaxed);

    // The audio thread takes one of the jobs that are ready from the start.
    if (parallel)
        wakeAndMeasure (numSourceJobs - 1, waits);

    SpinWait wait;
    juce::int64 idleSince = 0;
    int firstQueue = 0;
    std::atomic<juce::int64> ownBusyNs { 0 };

    for (;;)
    {
        const bool impatient = idleSince != 0 && nowNs() - idleSince > patienceNs;

        if (auto* node = claimReadyJob (nullptr, firstQueue, block, impatient))
        {
            if (idleSince != 0)
                waits.idleNs += nowNs() - idleSince;
            idleSince = 0;

            const auto busyBefore = ownBusyNs.load (std::memory_order_relaxed);
            const int newlyReady = runClaimedJob (*node, block, ownBusyNs, jobsDoneByAudioThread);
            ++waits.jobsRun;

            if (const auto jobNs = ownBusyNs.load (std::memory_order_relaxed) - busyBefore; jobNs > waits.longestJobNs)
            {
                waits.longestJobNs = jobNs;
                waits.longestJobNodeId = node->nodeId;
            }

            if (newlyReady == 0 && allJobsDone())
                break;

            // This renderer goes on with one of the jobs made ready.
            wakeAndMeasure (newlyReady - 1, waits);
            wait.reset();
            continue;
        }

        if (allJobsDone())
            break;

        if (idleSince == 0)
            idleSince = nowNs();
        else if (waits.busyJobsWhenIdle < 0 && nowNs() - idleSince > BlockWaits::idleProbeNs)
            probeWhileIdle (waits);

        wait.pause();
    }

    if (idleSince != 0)
        waits.idleNs += nowNs() - idleSince;

    // The work of the block: every job has added its time before counting
    // itself done.
    lastBlockWorkNs = ownBusyNs.load (std::memory_order_relaxed);
    for (auto* worker : workers)
        lastBlockWorkNs += worker->busyNs.load (std::memory_order_relaxed);

    // Close the block.  Workers may still be inside it, on their way out:
    // every job has run, so none of them touches a processor or a buffer
    // again, and the block returns without waiting for one that has lost
    // its processor.  The next block, and every change to the nodes, the
    // queues or the workers, waits for them to have left.
    isProcessing.store (false, std::memory_order_seq_cst);
    lastBlockWaits = waits;
}

bool AudioProcessorGraphMultiThreaded::allJobsDone() const noexcept
{
    int done = jobsDoneByAudioThread.load (std::memory_order_acquire);
    for (auto* worker : workers)
        done += worker->doneCount.load (std::memory_order_acquire);
    return done >= jobsInBlock.load (std::memory_order_relaxed);
}

int AudioProcessorGraphMultiThreaded::countDealtJobs() const noexcept
{
    int count = 0;
    for (auto* worker : workers)
        count += worker->jobs.size();
    return count;
}

void AudioProcessorGraphMultiThreaded::waitUntilNoRendererInBlock() const noexcept
{
    SpinWait wait;
    while (renderersInBlock.load (std::memory_order_seq_cst) != 0)
        wait.pause();
}

void AudioProcessorGraphMultiThreaded::probeWhileIdle (BlockWaits& waits) const noexcept
{
    waits.busyJobsWhenIdle = 0;
    for (auto* worker : workers)
        if (const auto nodeId = worker->runningNodeId.load (std::memory_order_relaxed); nodeId != 0)
            if (waits.busyJobsWhenIdle++ == 0)
                waits.busyNodeWhenIdle = nodeId;

    waits.workersInBlockWhenIdle = renderersInBlock.load (std::memory_order_relaxed);
}

AudioProcessorGraphMultiThreaded::Node*
AudioProcessorGraphMultiThreaded::claimReadyJob (DSPjobQueue* home, int& firstQueue, juce::uint32 block,
                                                 bool impatient) noexcept
{
    auto isReady = [block] (const Node& node)
    {
        return node.claimedInBlock.load (std::memory_order_relaxed) != block
            && node.readySources.load (std::memory_order_acquire) >= node.numSources;
    };

    auto claim = [block] (Node& node)
    {
        return node.claimedInBlock.exchange (block, std::memory_order_acq_rel) != block;
    };

    // Home first, in the dealt order, from where the last job was taken.
    if (home != nullptr)
    {
        const int numJobs = home->jobs.size();

        for (int k = 0; k < numJobs; ++k)
        {
            int index = home->cursor + k;
            if (index >= numJobs)
                index -= numJobs;

            auto& node = *home->jobs.getUnchecked (index);

            if (isReady (node) && claim (node))
            {
                home->cursor = index + 1 < numJobs ? index + 1 : 0;
                return &node;
            }
        }
    }

    // Then the other queues, starting after the last one taken from.
    const int numQueues = workers.size();

    for (int q = 0; q < numQueues; ++q)
    {
        int queueIndex = firstQueue + q;
        if (queueIndex >= numQueues)
            queueIndex -= numQueues;

        auto* queue = workers.getUnchecked (queueIndex);
        if (queue == home)
            continue;

        // The first ready job of a worker that is looking for work is its own.
        bool leaveOne = ! impatient && queue->present.load (std::memory_order_relaxed);

        for (auto* node : queue->jobs)
        {
            if (! isReady (*node))
                continue;

            if (leaveOne)
            {
                leaveOne = false;
                continue;
            }

            if (claim (*node))
            {
                firstQueue = queueIndex;
                return node;
            }
        }
    }

    return nullptr;
}

void AudioProcessorGraphMultiThreaded::wakeAndMeasure (int readyJobs, BlockWaits& waits) noexcept
{
    const auto start = nowNs();
    if (wakeForReadyJobs (readyJobs, false))
        waits.longestWakeNs = juce::jmax (waits.longestWakeNs, nowNs() - start);
}

int AudioProcessorGraphMultiThreaded::runClaimedJob (Node& node, juce::uint32 block,
                                                     std::atomic<juce::int64>& busyNs,
                                                     std::atomic<int>& doneCount) noexcept
{
    const auto start = nowNs();

    // Every source has finished this block, so no more counts come before
    // the next one.
    node.readySources.store (0, std::memory_order_relaxed);

    if (node.prepared.load (std::memory_order_acquire))
        renderNode (node);
    else
        node.renderSilence (currentNumSamples);

    // Each destination hears once from this node.  One with no other
    // source gets a plain release store: a locked add waits until it owns
    // the line, which the renderers looking for work keep reading, and a
    // source of many nodes (the audio input) would wait for each in turn.
    int newlyReady = 0;
    for (auto* destination : node.destinations)
    {
        if (destination->numSources == 1)
        {
            destination->readySources.store (1, std::memory_order_release);
            ++newlyReady;
        }
        else if (destination->readySources.fetch_add (1, std::memory_order_acq_rel) + 1 == destination->numSources)
        {
            ++newlyReady;
        }
    }

    busyNs.store (busyNs.load (std::memory_order_relaxed) + nowNs() - start, std::memory_order_relaxed);
    doneCount.store (doneCount.load (std::memory_order_relaxed) + 1, std::memory_order_release);
    return newlyReady;
}

bool AudioProcessorGraphMultiThreaded::wakeForReadyJobs (int readyJobs, bool alsoNapping) noexcept
{
    if (readyJobs <= 0)
        return false;

    // Pairs with the fence of a worker going to sleep: either it sees the
    // ready jobs, or this sees it sleeping.
    std::atomic_thread_fence (std::memory_order_seq_cst);

    const int asleep = sleepingWorkers.load (std::memory_order_relaxed)
                     + (alsoNapping ? nappingWorkers.load (std::memory_order_relaxed) : 0);

    if (asleep == 0 || readyJobs <= spinningWorkers.load (std::memory_order_relaxed))
        return false;

    workerWakeCount.fetch_add (1, std::memory_order_release);
    syscall (SYS_futex, reinterpret_cast<juce::uint32*> (&workerWakeCount), FUTEX_WAKE_BITSET_PRIVATE, 1,
             nullptr, nullptr, alsoNapping ? (nappingBit | untilWokenBit) : untilWokenBit);
    return true;
}

int AudioProcessorGraphMultiThreaded::countReadyJobs (juce::uint32 block, int limit) const noexcept
{
    int count = 0;

    for (auto* queue : workers)
    {
        for (auto* node : queue->jobs)
        {
            if (node->claimedInBlock.load (std::memory_order_relaxed) != block
                && node->readySources.load (std::memory_order_relaxed) >= node->numSources
                && ++count >= limit)
                return count;
        }
    }

    return count;
}

void AudioProcessorGraphMultiThreaded::wakeAllWorkers() noexcept
{
    workerWakeCount.fetch_add (1, std::memory_order_release);
    syscall (SYS_futex, reinterpret_cast<juce::uint32*> (&workerWakeCount), FUTEX_WAKE_PRIVATE, INT_MAX,
             nullptr, nullptr, 0);
}

void AudioProcessorGraphMultiThreaded::wakeWorkersForParallelWork() noexcept
{
    if (singleQueueMode.load (std::memory_order_acquire) || ! parallelWork.load (std::memory_order_relaxed))
        return;

    // The device's pace as the audio thread last saw it: a worker finds the
    // coming block's time from it.
    const auto due = deviceDueNs.load (std::memory_order_relaxed);
    if (due == 0 || blockPeriodNs.load (std::memory_order_relaxed) <= 0)
        return;

    nextBlockDueNs.store (due, std::memory_order_relaxed);

    std::atomic_thread_fence (std::memory_order_seq_cst);
    if (sleepingWorkers.load (std::memory_order_relaxed) > 0)
        wakeAllWorkers();
}

juce::uint32 AudioProcessorGraphMultiThreaded::getWakeCount() const noexcept
{
    return workerWakeCount.load (std::memory_order_acquire);
}

void AudioProcessorGraphMultiThreaded::publishAudioThreadScheduling() noexcept
{
    // Once per audio thread: a device restart may bring a new one.
    const auto thread = juce::Thread::getCurrentThreadId();
    if (thread == schedulingPublishedBy)
        return;

    schedulingPublishedBy = thread;

    int policy = SCHED_OTHER;
    sched_param param {};
    if (pthread_getschedparam (pthread_self(), &policy, &param) != 0)
        policy = SCHED_OTHER;

    audioThreadPolicy.store (policy, std::memory_order_relaxed);
    audioThreadPriority.store (param.sched_priority, std::memory_order_relaxed);
    schedulingGeneration.fetch_add (1, std::memory_order_release);

    // Sleeping workers take it at once, not when work next wakes them.
    if (sleepingWorkers.load (std::memory_order_relaxed) > 0)
        wakeAllWorkers();
}

//==============================================================================
bool AudioProcessorGraphMultiThreaded::findBlockToJoin (juce::uint32 finishedBlock, juce::uint32& block) const noexcept
{
    if (! isProcessing.load (std::memory_order_acquire) || singleQueueMode.load (std::memory_order_relaxed)
        || ! parallelWork.load (std::memory_order_relaxed) || renderingAlone.load (std::memory_order_relaxed))
        return false;

    block = blockNumber.load (std::memory_order_relaxed);
    return block != finishedBlock;
}

void AudioProcessorGraphMultiThreaded::renderAsWorker (WorkerThread& worker, juce::uint32 block, bool woken) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    // Enter, then make sure the block is still open and has jobs left: the
    // audio thread closes a block, and opens the next, only when nobody is
    // inside, so while this worker is inside the block cannot change.
    renderersInBlock.fetch_add (1, std::memory_order_seq_cst);

    if (! isProcessing.load (std::memory_order_seq_cst) || blockNumber.load (std::memory_order_relaxed) != block
        || allJobsDone())
    {
        renderersInBlock.fetch_sub (1, std::memory_order_release);
        return;
    }

    worker.active.store (true, std::memory_order_relaxed);
    if (worker.cursorBlock != block)
    {
        worker.cursorBlock = block;
        worker.cursor = 0;
    }

    const auto idleLimit = blockPeriodNs.load (std::memory_order_relaxed) / idleShareInBlock;
    int firstQueue = worker.workerNumber + 1;
    SpinWait wait;
    juce::int64 idleSince = 0;

    // A woken worker wakes the next while ready jobs are left (one of them
    // is its own), before it takes a job: no job waits while it wakes.
    if (woken && sleepingWorkers.load (std::memory_order_relaxed) + nappingWorkers.load (std::memory_order_relaxed) > 0)
        wakeForReadyJobs (countReadyJobs (block, spinningWorkers.load (std::memory_order_relaxed) + 2) - 1, true);

    worker.present.store (true, std::memory_order_relaxed);

    while (! worker.threadShouldExit())
    {
        const bool impatient = idleSince != 0 && nowNs() - idleSince > patienceNs;

        if (auto* node = claimReadyJob (&worker, firstQueue, block, impatient))
        {
            if (idleSince != 0)
                spinningWorkers.fetch_sub (1, std::memory_order_relaxed);

            worker.present.store (false, std::memory_order_relaxed);
            worker.runningNodeId.store (node->nodeId, std::memory_order_relaxed);
            wakeForReadyJobs (runClaimedJob (*node, block, worker.busyNs, worker.doneCount) - 1, true); // and goes on with one of them
            worker.runningNodeId.store (0, std::memory_order_relaxed);
            worker.present.store (true, std::memory_order_relaxed);
            wait.reset();
            idleSince = 0;
            continue;
        }

        if (allJobsDone())
            break;

        if (idleSince == 0)
        {
            idleSince = nowNs();
            spinningWorkers.fetch_add (1, std::memory_order_relaxed);
        }
        else if (nowNs() - idleSince > idleLimit)
        {
            break; // nothing for a long while: sleep until woken
        }

        wait.pause();
    }

    if (idleSince != 0)
        spinningWorkers.fetch_sub (1, std::memory_order_relaxed);

    worker.present.store (false, std::memory_order_relaxed);
    worker.active.store (false, std::memory_order_relaxed);
    renderersInBlock.fetch_sub (1, std::memory_order_release);
}

void AudioProcessorGraphMultiThreaded::idleBetweenBlocks (WorkerThread& worker, juce::uint32 finishedBlock,
                                                          juce::uint32 wakeCount) noexcept
{
    const auto due = nextBlockDueNs.load (std::memory_order_relaxed);
    const auto period = blockPeriodNs.load (std::memory_order_relaxed);
    const auto now = nowNs();

    if (due == 0 || period <= 0)
    {
        sleepAsWorker (worker, finishedBlock, wakeCount, now + idleWaitNs, false);
        return;
    }

    // A block that has not come by a share of the period after it was due
    // (the device thread woke late, or has stopped) is looked for a period
    // later, for a while: a worker asleep until woken would cost the audio
    // thread a wake once it comes.
    auto nextDue = due;
    if (now >= due + period / lateShare)
    {
        if (now - due > keepPaceNs)
        {
            sleepAsWorker (worker, finishedBlock, wakeCount, now + idleWaitNs, false);
            return;
        }

        nextDue += ((now - due) / period + 1) * period;
    }

    const auto spinFrom = nextDue - leadBeforeBlock (period, worker.sleepLateNs,
                                                     earlyOpenSeenNs.load (std::memory_order_relaxed));
    const auto spinUntil = nextDue + period / lateShare;

    if (now < spinFrom)
    {
        // A block further off than a period (the chooser's next try) may
        // come sooner: the audio thread can wake a worker asleep until then.
        sleepAsWorker (worker, finishedBlock, wakeCount, spinFrom, spinFrom - now <= period);
        return;
    }

    // Spin until the block begins, giving the processor away at each turn
    // so that an audio thread of the same priority on this core can run.
    spinningWorkers.fetch_add (1, std::memory_order_relaxed);
    juce::uint32 block = 0;

    while (! findBlockToJoin (finishedBlock, block) && ! worker.threadShouldExit()
           && getWakeCount() == wakeCount && nowNs() < spinUntil)
    {
        for (int i = 0; i < 16; ++i)
        {
           #if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
           #elif defined(__aarch64__)
            asm volatile ("yield");
           #endif
        }
        sched_yield();
    }

    spinningWorkers.fetch_sub (1, std::memory_order_relaxed);
}

void AudioProcessorGraphMultiThreaded::sleepAsWorker (WorkerThread& worker, juce::uint32 finishedBlock,
                                                      juce::uint32 wakeCount, juce::int64 untilNs, bool napping) noexcept
{
    auto& count = napping ? nappingWorkers : sleepingWorkers;
    count.fetch_add (1, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_seq_cst);

    juce::uint32 block = 0;
    if (! findBlockToJoin (finishedBlock, block))
    {
        timespec until {};
        until.tv_sec = (time_t) (untilNs / 1000000000);
        until.tv_nsec = (long) (untilNs % 1000000000);
        const auto result = syscall (SYS_futex, reinterpret_cast<juce::uint32*> (&workerWakeCount),
                                     FUTEX_WAIT_BITSET_PRIVATE, wakeCount, &until, nullptr,
                                     napping ? nappingBit : untilWokenBit);

        // A sleep that ran to its time: how late it ended.
        if (result != 0 && errno == ETIMEDOUT)
            followHighPercentile (worker.sleepLateNs, nowNs() - untilNs);
    }

    count.fetch_sub (1, std::memory_order_relaxed);
}

//==============================================================================
VR_HOT_PATH
void AudioProcessorGraphMultiThreaded::renderInOrder (DSPjobQueue& queue) noexcept
{
    // The only renderer, walking an order in which every node comes after
    // its sources: nothing to count, claim or check.
    const int numJobs = queue.jobs.size();
    auto* const* const jobs = queue.jobs.begin();

    for (int i = 0; i < numJobs; ++i)
    {
        auto& node = *jobs[i];

        // While this node runs, fetch what the ones after it read: the set-up
        // and channel lines of the node after next, and for the next node
        // (whose lines the last turn asked for) what they point at.
        if (i + 2 < numJobs)
        {
            const auto& later = *jobs[i + 2];
            __builtin_prefetch (&later.prepared);
            __builtin_prefetch (&later.channels);
        }
        if (i + 1 < numJobs)
        {
            const auto& next = *jobs[i + 1];
            __builtin_prefetch (next.channels.get());
            __builtin_prefetch (next.audioFeeds.begin());
            __builtin_prefetch (next.processor.get());
        }

        if (node.prepared.load (std::memory_order_acquire))
            renderNode (node);
        else
            node.renderSilence (currentNumSamples);
    }

    queue.doneCount.store (numJobs, std::memory_order_relaxed);
}

VR_HOT_PATH
void AudioProcessorGraphMultiThreaded::renderNode (Node& node) noexcept
{
    const int numSamples = currentNumSamples;
    const int numChannels = node.numChannels;
    float** const channels = node.channels;

    // Small nodes may work on channels lent by their sources; their channel
    // table starts each block on their own samples.
    const bool canBorrow = numChannels <= Node::maxLendingChannels;
    if (canBorrow)
        node.useOwnSamples();

    // Audio inputs, sorted by destination channel: the first connection into
    // a channel copies its source (or borrows it, when it is the only one and
    // that source channel feeds nothing else), every further one adds;
    // channels that no connection feeds are cleared.
    int nextUntouched = 0;
    int lastFed = -1;

    // The audio input node works on the block's input buffer itself (the
    // player's, which nothing else writes before the block's output is
    // copied into it at the end): its destinations read the device's
    // samples, or borrow them, without a copy in between, and its processor
    // finds them in place.  Channels the block does not have are silent.
    // (renderBlock sets the block's input, of the block's length, before any
    // node runs.)
    if (node.isAudioInput && canBorrow)
    {
        jassert (currentInput != nullptr && currentInput->getNumSamples() >= numSamples);
        for (const int lent = juce::jmin (numChannels, currentInput->getNumChannels()); nextUntouched < lent;
             ++nextUntouched)
            channels[nextUntouched] = currentInput->getWritePointer (nextUntouched);
    }

    // A feed whose source has no such channel, or too few samples, is left out.
    auto sourceSamples = [numSamples] (const Node::AudioFeed& feed) -> float*
    {
        const auto* source = feed.source;
        return feed.sourceChannel < source->numChannels && source->capacity >= numSamples
                 ? source->channels[feed.sourceChannel]
                 : nullptr;
    };

    // A node that sums several sources (a mix of chains) reads samples that
    // other renderers have just written, each line a transfer between
    // cores: ask for all of them first, so that the transfers overlap.
    if (node.audioFeeds.size() > numChannels)
        for (const auto& feed : node.audioFeeds)
            if (const auto* samples = sourceSamples (feed))
                for (int i = 0; i < numSamples; i += samplesPerCacheLine)
                    __builtin_prefetch (samples + i);

    for (const auto& feed : node.audioFeeds)
    {
        if (feed.destChannel >= numChannels)
            break;

        float* const sourceData = sourceSamples (feed);
        if (sourceData == nullptr)
            continue;

        if (feed.destChannel == lastFed)
        {
            juce::FloatVectorOperations::add (channels[feed.destChannel], sourceData, numSamples);
            continue;
        }

        for (; nextUntouched < feed.destChannel; ++nextUntouched)
            juce::FloatVectorOperations::clear (channels[nextUntouched], numSamples);

        if (feed.lends && canBorrow)
            channels[feed.destChannel] = sourceData;
        else
            juce::FloatVectorOperations::copy (channels[feed.destChannel], sourceData, numSamples);

        lastFed = feed.destChannel;
        nextUntouched = lastFed + 1;
    }

    for (; nextUntouched < numChannels; ++nextUntouched)
        juce::FloatVectorOperations::clear (channels[nextUntouched], numSamples);

    // MIDI: the sources' MIDI, then what was queued for the node, at sample 0.
    // Cleared only when it holds events: clearing writes to the node even
    // when there is nothing to clear, taking that line from the caches of
    // the renderers on other cores that read the node's fields.
    auto& midi = node.midiBuffer;
    if (! midi.isEmpty())
        midi.clear();

    if (node.takesMidi)
        for (auto* source : node.midiSources)
            midi.addEvents (source->midiBuffer, 0, -1, 0);

    if (node.midiQueue.getNumReady() > 0)
    {
        juce::MidiMessage message;
        while (node.midiQueue.pop (message))
            midi.addEvent (message, 0);
    }

    // A small node's view is made on the stack (no allocation below 32
    // channels), where it costs no cache misses; a wide node's was set up by
    // the rebuild and changes only with the length of the block.
    if (canBorrow)
    {
        juce::AudioBuffer<float> view (channels, numChannels, numSamples);
        node.processor->processBlock (view, midi);
        return;
    }

    if (node.buffer.getNumSamples() != numSamples)
        node.buffer.setDataToReferTo (channels, numChannels, numSamples);

    node.processor->processBlock (node.buffer, midi);
}
