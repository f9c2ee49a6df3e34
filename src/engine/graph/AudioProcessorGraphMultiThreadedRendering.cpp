#include "engine/graph/AudioProcessorGraphMultiThreaded.h"
#include "engine/graph/WorkerThread.h"
#include <climits>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

// The render path: what the audio thread does each block, and what every
// renderer (the audio thread or a worker) does with its job queue.

namespace
{
/** Waiting inside a block: spin briefly, then give the processor away at
    each turn, so that a renderer waiting for another never keeps that one
    from running when there are more threads than cores. */
class SpinWait
{
public:
    void pause() noexcept
    {
        if (++turns <= spinTurns)
        {
           #if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
           #elif defined(__aarch64__)
            asm volatile ("yield");
           #endif
        }
        else
        {
            std::this_thread::yield();
        }
    }

    void reset() noexcept { turns = 0; }

private:
    static constexpr int spinTurns = 64;
    int turns = 0;
};
} // namespace

//==============================================================================
void AudioProcessorGraphMultiThreaded::processBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    const juce::ScopedLock cl (getCallbackLock());

    if (isSuspended())
    {
        audio.clear();
        midi.clear();
        return;
    }

    const juce::ScopedLock rl (renderLock);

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

    ++blockNumber;
    isProcessing.store (true, std::memory_order_release);

    if (singleQueueMode.load (std::memory_order_acquire))
    {
        ownQueue.cursor = 0;
        ownQueue.doneCount.store (0, std::memory_order_relaxed);
        ownQueue.paused.store (false, std::memory_order_relaxed);
        ownQueue.active.store (true, std::memory_order_relaxed);
        runQueue (ownQueue, nullptr, true);
        ownQueue.active.store (false, std::memory_order_relaxed);
    }
    else
    {
        for (auto* worker : workers)
        {
            if (worker->total.load (std::memory_order_relaxed) > 0)
            {
                worker->cursor = 0;
                worker->doneCount.store (0, std::memory_order_relaxed);
                worker->paused.store (false, std::memory_order_relaxed);
                worker->active.store (true, std::memory_order_release);
            }
        }

        wakeWorkers();

        SpinWait wait;

        for (auto* worker : workers)
        {
            while (worker->active.load (std::memory_order_acquire))
            {
                // A worker whose thread has gone would leave this block
                // unfinished: render its jobs here instead.
                if (! worker->isThreadRunning())
                {
                    runQueue (*worker);
                    worker->active.store (false, std::memory_order_release);
                    break;
                }

                wait.pause();
            }
        }
    }

    // Each node has set its ready count back to 0 and marked itself done in
    // this block's number, so nothing needs resetting here.
    isProcessing.store (false, std::memory_order_relaxed);

    for (int ch = 0; ch < numChannels; ++ch)
        audio.copyFrom (ch, 0, outputBuffer, ch, 0, numSamples);

    midi.clear();
    midi.addEvents (midiOutputBuffer, 0, numSamples, 0);

    currentInput = nullptr;
    currentMidiInput = nullptr;
}

void AudioProcessorGraphMultiThreaded::wakeWorkers() noexcept
{
    // One call wakes every worker at once.  Were they woken one by one, the
    // first, running at a higher priority than the audio thread, could take
    // the audio thread's processor and spin waiting for nodes of workers not
    // yet woken.
    workerWakeCount.fetch_add (1, std::memory_order_release);
    syscall (SYS_futex, reinterpret_cast<juce::uint32*> (&workerWakeCount), FUTEX_WAKE_PRIVATE, INT_MAX,
             nullptr, nullptr, 0);
}

juce::uint32 AudioProcessorGraphMultiThreaded::getWakeCount() const noexcept
{
    return workerWakeCount.load (std::memory_order_acquire);
}

void AudioProcessorGraphMultiThreaded::waitForWake (juce::uint32 lastWakeCount, int timeoutMs) const noexcept
{
    timespec timeout {};
    timeout.tv_sec = timeoutMs / 1000;
    timeout.tv_nsec = (long) (timeoutMs % 1000) * 1000000L;
    syscall (SYS_futex, reinterpret_cast<const juce::uint32*> (&workerWakeCount), FUTEX_WAIT_PRIVATE, lastWakeCount,
             &timeout, nullptr, 0);
}

void AudioProcessorGraphMultiThreaded::runQueue (DSPjobQueue& queue, const juce::Thread* thread, bool alone) noexcept
{
    const int total = queue.total.load (std::memory_order_relaxed);
    const int numJobs = queue.jobs.size();
    int fruitlessVisits = 0;
    SpinWait wait;

    for (int done = queue.doneCount.load (std::memory_order_relaxed); done != total;)
    {
        if (thread != nullptr && thread->threadShouldExit())
            break;

        if (! queue.paused.load (std::memory_order_relaxed))
            processNextJob (queue, alone);

        const int nowDone = queue.doneCount.load (std::memory_order_relaxed);

        if (nowDone != done)
        {
            done = nowDone;
            fruitlessVisits = 0;
            wait.reset();
        }
        else if (++fruitlessVisits >= numJobs)
        {
            // A whole pass found nothing ready: the sources run elsewhere.
            fruitlessVisits = 0;
            wait.pause();
        }
    }
}

void AudioProcessorGraphMultiThreaded::processNextJob (DSPjobQueue& queue, bool alone) noexcept
{
    const int numJobs = queue.jobs.size();
    int cursor = queue.cursor;

    if (cursor < numJobs)
    {
        auto& node = *queue.jobs.getUnchecked (cursor);

        const auto block = blockNumber;

        if (node.doneInBlock.load (std::memory_order_relaxed) != block
            && isProcessing.load (std::memory_order_relaxed)
            && node.readyInputs.load (std::memory_order_acquire) >= node.numInputs)
        {
            // Every source has finished this block, so no more counts come
            // before the next one.
            node.readyInputs.store (0, std::memory_order_relaxed);
            node.busy.store (true, std::memory_order_relaxed);

            // Fetch what comes next while this node runs.
            if (cursor + 1 < numJobs)
            {
                auto* next = queue.jobs.getUnchecked (cursor + 1);
                __builtin_prefetch (&next->readyInputs);
                __builtin_prefetch (&next->doneInBlock);
            }

            for (auto* destination : node.destinations)
                __builtin_prefetch (&destination->readyInputs, 1);

            if (node.prepared.load (std::memory_order_acquire))
                renderNode (node);
            else if (node.channels != nullptr)
                node.useOwnSamples(); // its destinations read its own (old) samples

            if (alone)
            {
                for (auto* destination : node.destinations)
                    destination->readyInputs.store (destination->readyInputs.load (std::memory_order_relaxed) + 1,
                                                    std::memory_order_relaxed);
            }
            else
            {
                for (auto* destination : node.destinations)
                    destination->readyInputs.fetch_add (1, std::memory_order_release);
            }

            node.doneInBlock.store (block, std::memory_order_relaxed);
            node.busy.store (false, std::memory_order_relaxed);
            queue.doneCount.store (queue.doneCount.load (std::memory_order_relaxed) + 1, std::memory_order_release);
        }
    }

    if (++cursor >= numJobs)
        cursor = 0;

    queue.cursor = cursor;
}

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

    for (const auto& feed : node.audioFeeds)
    {
        if (feed.destChannel >= numChannels)
            break;

        const auto* source = feed.source;
        if (feed.sourceChannel >= source->numChannels || source->capacity < numSamples)
            continue;

        float* const sourceData = source->channels[feed.sourceChannel];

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
    auto& midi = node.midiBuffer;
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

    // A wide node's view was set up by the rebuild and changes only with the
    // length of the block.
    if (canBorrow || node.buffer.getNumSamples() != numSamples)
        node.buffer.setDataToReferTo (channels, numChannels, numSamples);

    node.processor->processBlock (node.buffer, midi);
}
