#include "engine/graph/WorkerThread.h"

namespace
{
/** A worker sleeps at most this long before looking again for work or for
    the request to end. */
constexpr int idleWaitMs = 5000;
} // namespace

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
    // Thread priorities other than real-time ones mean nothing on Linux, and
    // real-time scheduling needs rights the user may not have.
    juce::Thread::RealtimeOptions options;
    options.priority = 10;

    if (startRealtimeThread (options))
        return true;

    return startThread (juce::Thread::Priority::highest);
}

void AudioProcessorGraphMultiThreaded::WorkerThread::requestStop() noexcept
{
    signalThreadShouldExit();
    graph.wakeWorkers();
}

void AudioProcessorGraphMultiThreaded::WorkerThread::stopRendering (int timeoutMs)
{
    if (! isThreadRunning())
        return;

    requestStop();
    stopThread (timeoutMs);
}

void AudioProcessorGraphMultiThreaded::WorkerThread::run()
{
    while (! threadShouldExit())
    {
        // Read the wake count before looking for work: a wake that comes in
        // between then ends the wait at once.
        const auto wakeCount = graph.getWakeCount();

        if (active.load (std::memory_order_acquire))
        {
            graph.runQueue (*this, this);
            active.store (false, std::memory_order_release);
            continue;
        }

        graph.waitForWake (wakeCount, idleWaitMs);
    }

    active.store (false, std::memory_order_release);
}
