/*
 * Brings the graph's worker threads up and down in step with its rendering. Starting creates
 * workers when there are none, starts their threads and rebuilds the rendering order; stopping
 * empties the render list and the queues, then ends the threads but keeps the worker objects for
 * the next start. The worker list, render list and queues change under renderLock, once
 * waitUntilNoRendererInBlock has returned, while the slow waits for threads to end come after that
 * lock is released. Where listLock is taken too, it is taken first.
 */
#include "engine/graph/AudioProcessorGraphMultiThreaded.h"
#include "base/ProgramSettings.h"
#include "engine/ids/SettingsKeys.h"
#include "engine/graph/WorkerThread.h"

// The worker threads' life cycle: creating, starting, stopping and deleting
// them, and the engine's start and stop that go with it.

namespace
{
/** The most worker threads the graph creates, whatever the setting says. */
constexpr int maxNumWorkers = 256;

/** Time a worker thread gets to end when the workers are stopped. */
constexpr int workerStopTimeoutMs = 10000;
} // namespace

//==============================================================================
void AudioProcessorGraphMultiThreaded::createWorkerThreads()
{
    if (! readUseMoreThreads())
        return;

    // The setting is clamped to 1..256: a stored 0 gives one worker, 1000 gives 256.
    const int count = juce::jlimit (1, maxNumWorkers,
                                    ProgramSettings::get().getIntValue (SettingsKeys::NumberOfThreads,
                                                                        SettingsKeys::Defaults::numberOfThreads()));

    // Built before the lock is taken, so the renderers are not held up by the allocations. The
    // numbers go on from the workers present: with 2 there and 3 to add, the new ones get 2, 3 and
    // 4.
    juce::OwnedArray<WorkerThread> created;
    for (int i = 0; i < count; ++i)
        created.add (createWorker (workers.size() + i));

    const juce::ScopedLock rl (renderLock);
    waitUntilNoRendererInBlock();
    for (auto* worker : created)
        workers.add (worker);
    // Gives up ownership without deleting: workers owns the same objects by now, and both arrays
    // would otherwise delete them.
    created.clear (false);
}

AudioProcessorGraphMultiThreaded::WorkerThread* AudioProcessorGraphMultiThreaded::createWorker (int workerNumber)
{
    return new WorkerThread (*this, workerNumber);
}

bool AudioProcessorGraphMultiThreaded::startWorkerThreads()
{
    for (auto* worker : workers)
    {
        if (worker->isThreadRunning())
            continue;

        // Set before the thread runs, so that it begins paused and inactive, whatever an earlier
        // run left here.
        worker->paused.store (true);
        worker->active.store (false);

        // The first failure ends the loop and leaves the workers started so far running;
        // startWorkers then destroys them all.
        if (! worker->startRendering())
            return false;
    }

    return true;
}

void AudioProcessorGraphMultiThreaded::destroyWorkers()
{
    juce::OwnedArray<WorkerThread> old;

    {
        const juce::ScopedLock rl (renderLock);
        waitUntilNoRendererInBlock();
        // From here on the list is empty for the renderers, and old deletes the workers when the
        // method returns, after the stop calls below.
        old.swapWith (workers);

        // Nothing may wait for a worker that is going away.
        if (! singleQueueMode.load())
        {
            singleQueueMode.store (true);
            ownQueue.jobs.clearQuick();
            ownQueue.total.store (0);
            ownQueue.doneCount.store (0);
            ownQueue.cursor = 0;
        }

        soloQueue.jobs.clearQuick();
        soloQueue.total.store (0);
        soloQueue.doneCount.store (0);
        soloQueue.cursor = 0;

        numSourceJobs = 0;
        parallelWork.store (false, std::memory_order_relaxed);
    }

    // All are asked to stop before the first is waited for, so they wind down side by side and not
    // one after another.
    for (auto* worker : old)
        worker->requestStop();

    for (auto* worker : old)
        worker->stopRendering (workerStopTimeoutMs);
}

void AudioProcessorGraphMultiThreaded::startWorkers()
{
    const juce::ScopedLock sl (listLock);

    workerStartFailed = false;

    if (workers.isEmpty())
        createWorkerThreads();

    if (! startWorkerThreads())
    {
        juce::Logger::writeToLog ("The audio processing threads could not be started: rendering on the audio thread alone");
        destroyWorkers();
        workerStartFailed = true;
    }

    // Set after a failed start too: the graph then renders without workers, and stopWorkers, which
    // returns early while this is false, still does its work.
    workersStarted.store (true);
    rebuildRenderingOrder();
}

void AudioProcessorGraphMultiThreaded::stopWorkers()
{
    if (! workersStarted.load())
        return;

    // Declared outside the locked block, so that nodes whose last reference is held here are
    // deleted after renderLock is released.
    juce::ReferenceCountedArray<Node> oldRenderList;

    {
        const juce::ScopedLock rl (renderLock);
        waitUntilNoRendererInBlock();
        workersStarted.store (false);

        oldRenderList.swapWith (renderList);

        auto emptyQueue = [] (DSPjobQueue& queue)
        {
            queue.jobs.clearQuick();
            queue.total.store (0);
            queue.doneCount.store (0);
            queue.cursor = 0;
            queue.active.store (false);
        };

        emptyQueue (ownQueue);
        emptyQueue (soloQueue);
        for (auto* worker : workers)
            emptyQueue (*worker);

        numSourceJobs = 0;
        parallelWork.store (false, std::memory_order_relaxed);
    }

    for (auto* worker : workers)
        worker->requestStop();

    for (auto* worker : workers)
        worker->stopRendering (workerStopTimeoutMs);

    // The connection lists hold the nodes too: empty them, so that nodes
    // that are no longer in the graph can go.
    for (auto* node : oldRenderList)
    {
        node->inputs.clear();
        node->outputs.clear();
        node->audioFeeds.clear();
        node->midiSources.clear();
        node->destinations.clear();
    }
}

void AudioProcessorGraphMultiThreaded::deleteWorkerThreads()
{
    const juce::ScopedLock sl (listLock);
    destroyWorkers();

    // While the engine runs, the nodes need a renderer at once.
    if (workersStarted.load())
        rebuildRenderingOrder();
}

void AudioProcessorGraphMultiThreaded::suspendAndStopWorkers()
{
    suspendProcessing (true);
    stopWorkers();
}

void AudioProcessorGraphMultiThreaded::resumeAndStartWorkers()
{
    suspendProcessing (false);
    startWorkers();
}

const AudioProcessorGraphMultiThreaded::DSPjobQueue* AudioProcessorGraphMultiThreaded::getWorkerQueue (int index) const noexcept
{
    // An index outside the list gives nullptr.
    return workers[index];
}

