#include "engine/graph/WorkerThread.h"
#include <pthread.h>
#include <sched.h>

AudioProcessorGraphMultiThreaded::WorkerThread::WorkerThread (AudioProcessorGraphMultiThreaded& owner, int number)
    : juce::Thread ("AudioProcessingThread"), DSPjobQueue (number), graph (owner)
{
}

AudioProcessorGraphMultiThreaded::WorkerThread::~WorkerThread()
{
    stopRendering (10000);
}

bool AudioProcessorGraphMultiThreaded::WorkerThread::startRendering()
{
    // A normal thread: it takes the audio thread's scheduling once it has
    // seen the first block.
    return startThread();
}

void AudioProcessorGraphMultiThreaded::WorkerThread::requestStop() noexcept
{
    signalThreadShouldExit();
    graph.wakeAllWorkers();
}

void AudioProcessorGraphMultiThreaded::WorkerThread::stopRendering (int timeoutMs)
{
    if (! isThreadRunning())
        return;

    requestStop();
    stopThread (timeoutMs);
}

void AudioProcessorGraphMultiThreaded::WorkerThread::followAudioThreadScheduling() noexcept
{
    const auto generation = graph.schedulingGeneration.load (std::memory_order_acquire);
    if (generation == followedGeneration)
        return;

    followedGeneration = generation;
    const int policy = graph.audioThreadPolicy.load (std::memory_order_relaxed);

    // The audio thread's real-time priority, never above it: a worker that
    // spins or renders never keeps the audio thread from its core.
    sched_param param {};
    if (policy == SCHED_FIFO || policy == SCHED_RR)
    {
        param.sched_priority = graph.audioThreadPriority.load (std::memory_order_relaxed);
        if (pthread_setschedparam (pthread_self(), policy, &param) == 0)
            return;
    }

    param.sched_priority = 0;
    pthread_setschedparam (pthread_self(), SCHED_OTHER, &param);
}

void AudioProcessorGraphMultiThreaded::WorkerThread::run()
{
    juce::uint32 finishedBlock = 0;
    bool woken = false;

    while (! threadShouldExit())
    {
        followAudioThreadScheduling();

        // Read the wake count before looking for work: a wake that comes in
        // between then ends the wait at once.
        const auto wakeCount = graph.getWakeCount();

        if (juce::uint32 block = 0; graph.findBlockToJoin (finishedBlock, block))
        {
            graph.renderAsWorker (*this, block, woken);
            finishedBlock = block;
            woken = false;
            continue;
        }

        graph.idleBetweenBlocks (*this, finishedBlock, wakeCount);

        // Woken for ready work: it may be in the block this worker left.
        if (graph.getWakeCount() != wakeCount)
        {
            finishedBlock = 0;
            woken = true;
        }
    }

    active.store (false, std::memory_order_release);
}
