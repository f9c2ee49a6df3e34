#pragma once

#include "engine/AudioProcessorGraphMultiThreaded.h"
#include <semaphore.h>

/** One "AudioProcessingThread" of the graph: it owns a job queue, sleeps
    between blocks, and renders its queue when the audio thread wakes it.
    Waking it takes no lock and allocates nothing, so the audio thread can do
    it every block. */
class AudioProcessorGraphMultiThreaded::WorkerThread : public juce::Thread,
                                                       public AudioProcessorGraphMultiThreaded::DSPjobQueue
{
public:
    WorkerThread (AudioProcessorGraphMultiThreaded& owner, int workerNumber);
    ~WorkerThread() override;

    /** Starts the thread as a real-time thread where the system allows it,
        else as a normal one.  False when no thread could be started. */
    virtual bool startRendering();

    /** Asks the thread to end and wakes it; it ends cooperatively. */
    void requestStop() noexcept;

    /** requestStop, then waits up to the time-out for the thread to end. */
    void stopRendering (int timeoutMs);

    /** Wakes the thread for a block (real-time safe). */
    void wake() noexcept;

    void run() override;

private:
    AudioProcessorGraphMultiThreaded& graph;
    sem_t wakeSemaphore;

    JUCE_DECLARE_NON_COPYABLE (WorkerThread)
};
