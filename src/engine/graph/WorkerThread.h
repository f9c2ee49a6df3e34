#pragma once

#include "engine/graph/AudioProcessorGraphMultiThreaded.h"

/** One "AudioProcessingThread" of the graph: it owns a job queue, sleeps
    between blocks, and renders its queue when the audio thread wakes the
    workers for a block. */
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

    void run() override;

private:
    AudioProcessorGraphMultiThreaded& graph;

    JUCE_DECLARE_NON_COPYABLE (WorkerThread)
};
