#include "engine/WorkerThread.h"
#include <cerrno>
#include <ctime>

namespace
{
/** A worker sleeps at most this long before looking again for work or for
    the request to end. */
constexpr int idleWaitMs = 5000;
} // namespace

AudioProcessorGraphMultiThreaded::WorkerThread::WorkerThread (AudioProcessorGraphMultiThreaded& owner, int number)
    : juce::Thread ("AudioProcessingThread"), DSPjobQueue (number), graph (owner)
{
    sem_init (&wakeSemaphore, 0, 0);
}

AudioProcessorGraphMultiThreaded::WorkerThread::~WorkerThread()
{
    stopRendering (10000);
    sem_destroy (&wakeSemaphore);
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
    wake();
}

void AudioProcessorGraphMultiThreaded::WorkerThread::stopRendering (int timeoutMs)
{
    if (! isThreadRunning())
        return;

    requestStop();
    stopThread (timeoutMs);
}

void AudioProcessorGraphMultiThreaded::WorkerThread::wake() noexcept
{
    sem_post (&wakeSemaphore);
}

void AudioProcessorGraphMultiThreaded::WorkerThread::run()
{
    while (! threadShouldExit())
    {
        if (active.load (std::memory_order_acquire))
        {
            graph.runQueue (*this, this);
            active.store (false, std::memory_order_release);
        }

        timespec deadline {};
        clock_gettime (CLOCK_REALTIME, &deadline);
        deadline.tv_sec += idleWaitMs / 1000;

        while (sem_timedwait (&wakeSemaphore, &deadline) != 0 && errno == EINTR)
        {
        }
    }

    active.store (false, std::memory_order_release);
}
