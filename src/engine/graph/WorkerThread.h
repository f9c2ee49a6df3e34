#pragma once

#include "engine/graph/AudioProcessorGraphMultiThreaded.h"

/** One "AudioProcessingThread" of the graph: it owns a job queue (the
    nodes whose home it is), joins the blocks that have parallel work, takes
    the audio thread's scheduling, and sleeps between blocks. */
class AudioProcessorGraphMultiThreaded::WorkerThread : public juce::Thread,
                                                       public AudioProcessorGraphMultiThreaded::DSPjobQueue
{
public:
    WorkerThread (AudioProcessorGraphMultiThreaded& owner, int workerNumber);
    ~WorkerThread() override;

    /** Starts the thread (as a normal one: it follows the audio thread's
        scheduling from the first block on).  False when it could not be
        started. */
    virtual bool startRendering();

    /** Asks the thread to end and wakes it; it ends cooperatively. */
    void requestStop() noexcept;

    /** requestStop, then waits up to the time-out for the thread to end. */
    void stopRendering (int timeoutMs);

    void run() override;

private:
    /** Takes the audio thread's real-time priority where the system allows
        it, else a normal priority. */
    void followAudioThreadScheduling() noexcept;

    AudioProcessorGraphMultiThreaded& graph;
    juce::uint32 followedGeneration = 0;

    JUCE_DECLARE_NON_COPYABLE (WorkerThread)
};
