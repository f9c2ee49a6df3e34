#pragma once

#include "engine/graph/SoloBlockChooser.h"
#include "engine/midi/MidiMessageFifo.h"
#include "engine/graph/PlainAudioProcessor.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>

/** The engine's node graph: an audio processor that holds other processors as
    nodes, joins their audio channels and MIDI streams by connections and
    renders all of them once per audio block.

    The nodes are run either by the audio device thread alone (single-queue
    mode, the default) or, when the setting "UseMoreThreads" is on, by a pool
    of "AudioProcessingThread" workers together with the audio thread, which
    returns once every node has run.  With workers, rendering is driven by
    data flow: each node counts how many of its sources (the nodes with
    connections into it) have finished in the current block and runs as
    soon as that count reaches their number.  The audio thread alone walks
    the order that such a walk by one thread takes, found once by the
    rebuild: each node after its sources, and nothing to count.

    Threads and locks
    - Message thread: every edit of nodes and connections (under the list
      lock, which the audio thread never takes), the rebuild, starting and
      stopping the workers, prepareToPlay and releaseResources.
    - Audio thread: processBlock, holding the render lock for the whole
      block.  The render lock is the processor's callback lock, which the
      player holds around processBlock anyway: a block takes one lock, and
      from the player only again (recursively), not a second one.  Lock
      order: the list lock before the render lock.
    - The rebuild prepares new processors, allocates their buffers and builds
      every connection list with only the list lock held; it takes the render
      lock just long enough to swap the new state in, and lets go of removed
      nodes (whose processors may take long to delete) after releasing it.
    - Nothing on the audio or worker threads allocates, touches files or
      waits on a lock other than the render and callback locks (a MIDI buffer
      may grow the first time a block carries more MIDI than any before).
      A node's per-block counts are atomics, reset by the audio thread after
      the renderers have finished or by the rebuild under the render lock.
    - Each node has a home: the worker queue the rebuild dealt it to, in
      round-robin order.  Within a block a renderer walks its own queue
      first; one with nothing ready (the audio thread included) takes ready
      jobs from other queues, so no renderer waits for a late one.  A job is
      claimed in one atomic step, so every node runs exactly once per block,
      and only once its sources have finished.
    - A graph with workers keeps every node in a second order too, for
      the audio thread alone (the order of single-queue mode): a graph without side-by-side work (a chain)
      is always rendered that way, and others whenever the measured times
      say that one thread is faster than handing jobs over (many light
      nodes); see SoloBlockChooser.  Workers stay out of such blocks.
    - Workers take the audio thread's scheduling: a real-time priority no
      higher than its own, a normal one when it has none or when real-time
      is refused.  Between blocks they nap until shortly before the next
      block is due and spin for a bounded time; the audio thread never
      waits in waking a napping worker.  See the render path's source for
      the details.

    A node added by addNode is not rendered before the next rebuild, which is
    triggered asynchronously by every edit; a removed node keeps rendering,
    without connections, until then.  Every block is silence until the
    workers have been started once (startWorkers), and while the graph is
    suspended. */
class AudioProcessorGraphMultiThreaded : public PlainAudioProcessor<>,
                                         public juce::AsyncUpdater
{
public:
    //==============================================================================
    /** Fixed node ids of the engine. */
    static constexpr juce::uint32 hardwareInputNodeId = 1;
    static constexpr juce::uint32 hardwareOutputNodeId = 2;
    static constexpr juce::uint32 firstMidiInputNodeId = 10;
    static constexpr juce::uint32 firstMidiOutputNodeId = 64;
    static constexpr juce::uint32 listenBusNodeId = 158;
    static constexpr juce::uint32 audioCueEngineNodeId = 159;

    /** The channel index of MIDI connections: a connection whose source and
        destination channels are both this value carries MIDI. */
    static constexpr int midiChannelIndex = 4096;

    class AudioGraphIOProcessor; // engine/graph/AudioGraphIOProcessor.h
    class WorkerThread;          // engine/graph/WorkerThread.h

    //==============================================================================
    /** One connection: a source channel of one node feeding a destination
        channel of another.  The graph keeps its connections sorted by source
        node, destination node (unsigned), source channel, destination channel
        (signed). */
    struct Connection
    {
        juce::uint32 sourceNodeId = 0;
        int sourceChannelIndex = 0;
        juce::uint32 destNodeId = 0;
        int destChannelIndex = 0;

        bool isMidi() const noexcept
        {
            return sourceChannelIndex == midiChannelIndex && destChannelIndex == midiChannelIndex;
        }

        bool operator== (const Connection& other) const noexcept
        {
            return sourceNodeId == other.sourceNodeId && sourceChannelIndex == other.sourceChannelIndex
                && destNodeId == other.destNodeId && destChannelIndex == other.destChannelIndex;
        }

        bool operator!= (const Connection& other) const noexcept { return ! operator== (other); }

        /** The graph's sort order. */
        bool operator< (const Connection& other) const noexcept;
    };

    //==============================================================================
    /** A processor in the graph, with its buffers and its connections as the
        last rebuild found them.  Nodes are reference-counted: the node list,
        the render list and the connection lists of other nodes hold them, and
        a node deletes its processor when the last of them lets go. */
    class Node : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<Node>;

        /** A connection that ends at this node, with its source node. */
        struct Input
        {
            Connection connection;
            Ptr source;
        };

        /** A connection that starts at this node, with its destination node. */
        struct Output
        {
            Connection connection;
            Ptr destination;
        };

        ~Node() override;

        const juce::uint32 nodeId;

        juce::AudioProcessor* getProcessor() const noexcept { return processor.get(); }
        AudioProcessorGraphMultiThreaded* getGraph() const noexcept { return graph; }

        /** Messages pushed here from another thread are delivered at sample 0
            of the node's next block, after the MIDI of its MIDI connections. */
        MidiMessageFifo& getMidiQueue() noexcept { return midiQueue; }

        /** True once the rebuild has prepared the processor. */
        bool isPrepared() const noexcept { return prepared.load (std::memory_order_acquire); }

        /** The node's connections as the last rebuild found them: read them on
            the message thread only. */
        const juce::Array<Input>& getInputs() const noexcept { return inputs; }
        const juce::Array<Output>& getOutputs() const noexcept { return outputs; }

        /** The node's MIDI buffer: its renderer writes it during a block;
            read it only between blocks. */
        const juce::MidiBuffer& getMidiBuffer() const noexcept { return midiBuffer; }

    private:
        friend class AudioProcessorGraphMultiThreaded;

        Node (juce::uint32 id, juce::AudioProcessor* processorToOwn, AudioProcessorGraphMultiThreaded* owner);

        /** One audio input as the renderer applies it: the inputs in list
            order, stably sorted by destination channel. */
        struct AudioFeed
        {
            Node* source;
            int sourceChannel;
            int destChannel;
            /** The only feed into its channel, from a source channel that
                feeds nothing else: the node works on the source's samples in
                place instead of copying them. */
            bool lends;
        };

        /** Nodes with up to this many channels can work on lent channels:
            the view onto them is set up anew every block without
            allocating.  Wider nodes keep the view set up by the rebuild. */
        static constexpr int maxLendingChannels = 31;

        /** Points every channel at the node's own samples. */
        void useOwnSamples() noexcept;

        /** A block the node does not render (it is not prepared): its
            destinations read silence and no MIDI, never what it played
            before. */
        void renderSilence (int numSamples) noexcept;

        // Counted up once by the renderer of each of this node's sources
        // (however many connections it has into the node); set back to 0 by
        // its own renderer once it has seen them all.
        alignas (64) std::atomic<int> readySources { 0 };

        /** The number of the block in which a renderer with workers last
            claimed the node: exchanged for the block's number in one step,
            so that only one renderer runs it.  Beside the ready count: a
            renderer looking for work reads both, and the claim brings the
            line that the claimer then sets back to 0. */
        std::atomic<juce::uint32> claimedInBlock { 0 };

        // What the renderer of the node works with, kept together: set up by
        // the rebuild, so that during blocks it stays in every renderer's
        // cache.
        alignas (64) std::atomic<bool> prepared { false };
        bool takesMidi = false;
        /** The graph's audio input node: its channels are the block's input
            buffer itself (see renderNode). */
        bool isAudioInput = false;
        int numSources = 0; // nodes with connections into this one
        int numChannels = 0; // of the node's own samples
        int capacity = 0;    // samples per channel of its own samples
        std::unique_ptr<juce::AudioProcessor> processor;
        juce::Array<AudioFeed> audioFeeds;
        juce::Array<Node*> midiSources;
        juce::Array<Node*> destinations; // each node this one feeds, once
        /** Where each channel lies in this block: in the node's own samples,
            or lent by a source.  Its destinations read its output here. */
        juce::HeapBlock<float*> channels;
        juce::HeapBlock<float> samples; // numChannels x capacity
        juce::MidiBuffer midiBuffer;
        MidiMessageFifo midiQueue;
        /** What the processor of a wide node gets: a view onto the channels.
            Narrower nodes get a view made anew on the renderer's stack. */
        juce::AudioBuffer<float> buffer;

        AudioProcessorGraphMultiThreaded* const graph;
        juce::Array<Input> inputs;
        juce::Array<Output> outputs;

        // The rebuild's work in progress, swapped in under the render lock.
        juce::Array<Input> pendingInputs;
        juce::Array<Output> pendingOutputs;
        juce::Array<AudioFeed> pendingAudioFeeds;
        juce::Array<Node*> pendingMidiSources;
        juce::Array<Node*> pendingDestinations;
        int pendingNumSources = 0;
        juce::HeapBlock<float*> pendingChannels;
        juce::HeapBlock<float> pendingSamples;
        int pendingNumChannels = 0, pendingCapacity = 0;
        bool hasPendingSamples = false;
        bool pendingTakesMidi = false;
        double preparedSampleRate = 0.0;
        int preparedBlockSize = 0;

        JUCE_DECLARE_WEAK_REFERENCEABLE (Node)
        JUCE_DECLARE_NON_COPYABLE (Node)
    };

    //==============================================================================
    /** The job list of one renderer: the audio thread's own queue, or a
        worker's.  The jobs are the nodes dealt to it by the last rebuild. */
    class DSPjobQueue
    {
    public:
        explicit DSPjobQueue (int workerNumberToUse = -1) : workerNumber (workerNumberToUse) {}

        int getWorkerNumber() const noexcept { return workerNumber; }
        int getTotal() const noexcept { return total.load (std::memory_order_acquire); }
        int getDoneCount() const noexcept { return doneCount.load (std::memory_order_acquire); }
        bool isActive() const noexcept { return active.load (std::memory_order_acquire); }
        bool isPaused() const noexcept { return paused.load (std::memory_order_acquire); }

        /** The jobs: read them on the message thread only. */
        const juce::Array<Node*>& getJobs() const noexcept { return jobs; }

    private:
        friend class AudioProcessorGraphMultiThreaded;

        int workerNumber = -1;

        // Read by every renderer that looks for work in this queue, changed
        // only between blocks under the render lock (a rebuild, workers
        // going): kept off the line that the owner writes at every job's
        // end, so that a look into the queue finds it cached.
        juce::Array<Node*> jobs;
        std::atomic<int> total { 0 };

        // Touched by the renderer that owns the queue during a block.
        alignas (64) int cursor = 0;
        juce::uint32 cursorBlock = 0; // the block the cursor belongs to
        /** The worker's own: how late its timed sleeps end, a running 95th
            percentile (the lead of its naps before a block follows it). */
        juce::int64 sleepLateNs = 0;
        /** Time spent running jobs in the open block: set to 0 by the audio
            thread before it opens one, added to before each job counts as
            done, so the audio thread reads it whole once no job is left. */
        std::atomic<juce::int64> busyNs { 0 };
        /** Jobs the worker has run in the open block (set to 0 with busyNs),
            counted after its time is added; a queue walked in order alone
            holds the number of its jobs once done. */
        std::atomic<int> doneCount { 0 };
        juce::Array<Node*> pendingJobs;

        friend class WorkerThread;

        // Handed between the audio thread and the renderer.  A worker's
        // queue is active while the worker is in a block, and present while
        // it is there looking for work (not running a job).  The node it is
        // running (0: none) changes with present, on the same line, so that
        // the audio thread can see what keeps a block waiting without the
        // renderers writing to the nodes' lines.
        alignas (64) std::atomic<bool> active { false };
        std::atomic<bool> paused { true };
        std::atomic<bool> present { false };
        std::atomic<juce::uint32> runningNodeId { 0 };
    };

    //==============================================================================
    AudioProcessorGraphMultiThreaded();
    ~AudioProcessorGraphMultiThreaded() override;

    //==============================================================================
    /** Adds a processor as a node; the graph owns it from now on.  A null
        processor changes nothing.  Id 0 takes the last node id + 1; any other
        id first removes the node that has it (with its connections).  Returns
        the new node. */
    Node* addNode (juce::AudioProcessor* processor, juce::uint32 nodeId);

    /** Disconnects the node, rebuilds at once, then removes it from the node
        list.  The node keeps rendering without connections until the next
        rebuild, which lets go of it. */
    void removeNode (juce::uint32 nodeId);

    int getNumNodes() const noexcept { return nodes.size(); }
    Node* getNode (int index) const noexcept { return nodes.getObjectPointer (index); }
    /** Searches from the last node to the first. */
    Node* getNodeForId (juce::uint32 nodeId) const;
    int indexOfNode (const Node* node) const noexcept;

    //==============================================================================
    int getNumConnections() const noexcept { return connections.size(); }
    const Connection* getConnection (int index) const noexcept { return connections[index]; }
    const Connection* getConnectionBetween (juce::uint32 sourceNodeId, int sourceChannel,
                                            juce::uint32 destNodeId, int destChannel) const;

    /** True when a connection between these channels would be legal: distinct,
        existing nodes, channels in range (4096 on both ends for MIDI, where
        the source produces and the destination accepts MIDI), and not there
        already.  Loops are the business of isAnInputTo. */
    bool canConnect (juce::uint32 sourceNodeId, int sourceChannel,
                     juce::uint32 destNodeId, int destChannel) const;

    void removeConnection (int index);
    void removeConnection (juce::uint32 sourceNodeId, int sourceChannel,
                           juce::uint32 destNodeId, int destChannel);
    /** Removes every connection that starts or ends at the node. */
    void disconnectNode (juce::uint32 nodeId);

    /** True when audio or MIDI flows from possibleSource to destination
        through one or more connections. */
    bool isAnInputTo (juce::uint32 possibleSourceNodeId, juce::uint32 destNodeId) const;

    //==============================================================================
    /** Makes the edits so far audible: prepares new processors, rebuilds the
        connection lists and deals the nodes to the renderers.  Runs on the
        message thread (asynchronously after every edit). */
    void rebuildRenderingOrder();

    /** Creates the worker threads (when "UseMoreThreads" is on, with the count
        "NumberOfThreads"); they are not started. */
    void createWorkerThreads();

    /** Starts the engine: starts the worker threads (creating them when there
        are none), then rebuilds so that audio flows at once.  A worker that
        cannot be started leaves the graph in single-queue mode. */
    void startWorkers();

    /** Stops the engine: every block is silence from now on; the worker
        threads end and every job queue is emptied. */
    void stopWorkers();

    /** Deletes the worker threads (stopping them first); the next start
        creates new ones with the current thread count.  Meant for a stopped
        engine; while it runs, the rebuild that follows deals the nodes anew. */
    void deleteWorkerThreads();

    /** Suspends the graph (silence), then stopWorkers. */
    void suspendAndStopWorkers();
    /** Resumes the graph, then startWorkers. */
    void resumeAndStartWorkers();

    bool areWorkersStarted() const noexcept { return workersStarted.load (std::memory_order_acquire); }
    bool isSingleQueueMode() const noexcept { return singleQueueMode.load (std::memory_order_acquire); }
    int getNumWorkers() const noexcept { return workers.size(); }
    /** A worker's job queue (null for an index out of range). */
    const DSPjobQueue* getWorkerQueue (int index) const noexcept;
    WorkerThread* getWorker (int index) const noexcept { return workers[index]; }
    const DSPjobQueue& getOwnQueue() const noexcept { return ownQueue; }
    /** With workers, every node in the order the audio thread renders them
        in a block it renders alone; empty in single-queue mode. */
    const DSPjobQueue& getSoloQueue() const noexcept { return soloQueue; }
    /** The number of blocks with workers that the audio thread rendered
        alone (read it between blocks). */
    juce::uint32 getNumBlocksRenderedAlone() const noexcept { return blocksRenderedAlone.load (std::memory_order_relaxed); }
    int getRenderListSize() const noexcept { return renderList.size(); }

    /** The number of the block being rendered, or of the last one between
        blocks: it goes up by one with every block (each piece of a block
        longer than the prepared size counts as one).  A renderer sees the
        new number before it takes the block's first job, so a processor
        reads the same number on every thread during one block.  The listen
        bus and its writers tag their hand-over with it. */
    juce::uint32 getBlockNumber() const noexcept { return blockNumber.load (std::memory_order_relaxed); }

    /** Where the audio thread's time went in the last block it rendered
        with workers: for measuring, not for steering.  Written by the audio
        thread at the end of such a block; read it on that thread after
        processBlock has returned. */
    struct BlockWaits
    {
        juce::int64 enterWaitNs = 0; // until renderers of an earlier block had left
        juce::int64 idleNs = 0;      // inside the block with no job ready to take
        int jobsRun = 0;             // by the audio thread
        juce::int64 longestJobNs = 0; // of those, and its node
        juce::uint32 longestJobNodeId = 0;
        juce::int64 longestWakeNs = 0; // a wake of a sleeping worker, system call included
        int workersAsleepAtOpen = 0;   // until woken: the audio thread wakes them once work is ready
        int workersNappingAtOpen = 0;  // until shortly before the block was due: nobody wakes them
        /** Seen once the audio thread had been idle for idleProbeNs: jobs
            another renderer was running (the first one's node), and workers
            inside the block. */
        int busyJobsWhenIdle = -1, workersInBlockWhenIdle = -1;
        juce::uint32 busyNodeWhenIdle = 0;
        static constexpr juce::int64 idleProbeNs = 100000;
    };

    const BlockWaits& getLastBlockWaits() const noexcept { return lastBlockWaits; }

    //==============================================================================
    /** The block being rendered, for the I/O processors: valid only while a
        renderer runs a node. */
    juce::AudioBuffer<float>* getCurrentInput() const noexcept { return currentInput; }
    juce::MidiBuffer* getCurrentMidiInput() const noexcept { return currentMidiInput; }
    juce::AudioBuffer<float>& getOutputBuffer() noexcept { return outputBuffer; }
    juce::MidiBuffer& getMidiOutputBuffer() noexcept { return midiOutputBuffer; }

    juce::CriticalSection& getListLock() noexcept { return listLock; }
    const juce::CriticalSection& getRenderLock() const noexcept { return renderLock; }

    //==============================================================================
    const juce::String getName() const override { return "Audio Graph"; }
    void prepareToPlay (double sampleRate, int blockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    /** The graph has no programs. */
    int getNumPrograms() override { return 0; }

    void handleAsyncUpdate() override;

protected:
    //==============================================================================
    /** For the routing layer: inserts the connection at its place in the
        sorted list and triggers the rebuild.  Refuses (returns false) what
        canConnect refuses and a connection that would close a loop. */
    bool insertConnection (juce::uint32 sourceNodeId, int sourceChannel,
                           juce::uint32 destNodeId, int destChannel);

    /** For the routing layer, after a node's processor changed its channel
        layout: the node stops rendering, its processor's resources are
        released, and the next rebuild prepares it again. */
    void unprepareNode (juce::uint32 nodeId);

    /** Makes one worker thread (not started). */
    virtual WorkerThread* createWorker (int workerNumber);

    /** Every node, in the order of adding, and the sorted connections: read
        and change them under the list lock only. */
    juce::ReferenceCountedArray<Node> nodes;
    juce::OwnedArray<Connection> connections;

private:
    void renderBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) noexcept;
    void renderNode (Node& node) noexcept;

    /** The audio thread alone (single-queue mode, or a block it renders
        alone with workers): runs the queue's jobs in their order, which has
        every node after its sources. */
    void renderInOrder (DSPjobQueue& queue) noexcept;

    // With workers: the audio thread's part of a block, and the jobs.
    void renderWithWorkers (juce::uint32 block, juce::int64 periodNs) noexcept;
    /** A block of a graph with workers that the audio thread renders on
        its own, from the solo queue; the workers stay out.  keepPace: the
        workers keep to the device's pace meanwhile (a block with them may
        follow), else they sleep until woken, or until the first block of
        the chooser's next try when one is due in blocksUntilTry blocks (0:
        none in sight), so that they are awake when it opens. */
    void renderAlone (juce::uint32 block, juce::int64 periodNs, bool keepPace, int blocksUntilTry) noexcept;
    /** A block of a graph without parallel work (a chain): renderAlone's,
        its bookkeeping done only when the block before was not such a
        block, the period changed, a due time is set, or the clock is due
        to be read. */
    void renderChainBlock (juce::uint32 block, juce::int64 periodNs) noexcept;
    /** Opens the block, runs the solo queue in order and closes it. */
    void renderSoloQueue (juce::uint32 block) noexcept;
    void probeWhileIdle (BlockWaits& waits) const noexcept;
    void wakeAndMeasure (int readyJobs, BlockWaits& waits) noexcept;
    /** Workers may still be on their way out of a finished block: the next
        block, and every change to the nodes, the job queues or the workers,
        waits for them (under the render lock, so that none comes in). */
    void waitUntilNoRendererInBlock() const noexcept;
    /** Finds a ready job and claims it: at home first (a worker's own
        queue, walked from its cursor), then in the other queues from
        firstQueue on.  Leaves the first ready job of a worker that is
        looking for work to it, unless impatient. */
    Node* claimReadyJob (DSPjobQueue* home, int& firstQueue, juce::uint32 block, bool impatient) noexcept;
    /** Runs the node, adds its time to busyNs, counts it done for its
        destinations and then in doneCount (the renderer's own); returns how
        many of its destinations it made ready. */
    int runClaimedJob (Node& node, juce::uint32 block, std::atomic<juce::int64>& busyNs,
                       std::atomic<int>& doneCount) noexcept;
    /** Whether the renderers' counts of jobs done add up to the open
        block's jobs. */
    bool allJobsDone() const noexcept;
    /** Ready jobs not yet claimed, counted up to limit. */
    int countReadyJobs (juce::uint32 block, int limit) const noexcept;
    /** Wakes one sleeping worker when there are more ready jobs than
        spinning workers to take them (real-time safe).  The audio thread
        wakes only workers asleep until woken, never napping ones (see the
        render path's source); a worker wakes either. */
    bool wakeForReadyJobs (int readyJobs, bool alsoNapping) noexcept; // true: it woke one
    /** The audio thread's scheduling, for the workers to follow. */
    void publishAudioThreadScheduling() noexcept;

    // The workers' side (WorkerThread::run).
    /** True, with its number, when a block with parallel work is open that
        is not the one the worker has finished with. */
    bool findBlockToJoin (juce::uint32 finishedBlock, juce::uint32& block) const noexcept;
    /** Renders in the block until it ends, or until nothing has been ready
        for a while; a woken worker wakes the next when jobs are left. */
    void renderAsWorker (WorkerThread& worker, juce::uint32 block, bool woken) noexcept;
    /** Sleeps until shortly before the next block is due, spins for a
        bounded time, else sleeps until woken. */
    void idleBetweenBlocks (WorkerThread& worker, juce::uint32 finishedBlock, juce::uint32 wakeCount) noexcept;
    /** Sleeps until woken or until the time (CLOCK_MONOTONIC); napping: a
        sleep that ends before the next block is due, which the audio thread
        never cuts short. */
    void sleepAsWorker (WorkerThread& worker, juce::uint32 finishedBlock, juce::uint32 wakeCount, juce::int64 untilNs,
                        bool napping) noexcept;
    juce::uint32 getWakeCount() const noexcept;
    /** Wakes every worker, to end them or to have them follow a change. */
    void wakeAllWorkers() noexcept;
    /** After a rebuild, on the message thread: workers asleep until woken
        take up the device's pace again when the new graph has parallel
        work, so that its first block need not wake them. */
    void wakeWorkersForParallelWork() noexcept;

    bool readUseMoreThreads() const;
    void prepareNode (Node& node, double sampleRate, int blockSize);

    // The stages of rebuildRenderingOrder, in their order.  All but
    // swapInRenderState work on the rebuild's pending state, outside the
    // render lock.
    /** Switching from single-queue to multi-threaded mode: new workers with
        the current thread count, started at once while the engine runs. */
    void replaceIdleWorkersIfSwitchingToThreads (bool useMoreThreads);
    /** Prepares new processors and those prepared for another sample rate or
        block size. */
    void prepareChangedProcessors (const juce::ReferenceCountedArray<Node>& newRenderList,
                                   double sampleRate, int blockSize);
    /** Each node's inputs, outputs and destinations. */
    void buildConnectionLists (const juce::ReferenceCountedArray<Node>& newRenderList) const;
    /** Each node's audio feeds (which may lend their channels) and MIDI
        sources, from its inputs. */
    void buildInputFeeds (const juce::ReferenceCountedArray<Node>& newRenderList) const;
    /** Deals the nodes round-robin to the workers, and puts them in order
        for the audio thread alone (the own queue, or the solo queue). */
    void dealJobs (const juce::ReferenceCountedArray<Node>& newRenderList, bool multiThreaded);
    void orderForOneRenderer (const juce::ReferenceCountedArray<Node>& newRenderList,
                              juce::Array<Node*>& order) const;
    /** Whether any two nodes can run side by side (two at the same distance
        from the graph's sources), and how many nodes have no inputs. */
    void measureParallelWork (const juce::ReferenceCountedArray<Node>& newRenderList);
    /** Under the render lock: the new render list, connection lists, buffers
        and job queues take the place of the old; newRenderList is left
        holding the old render list. */
    void swapInRenderState (juce::ReferenceCountedArray<Node>& newRenderList, int newRenderBlockSize,
                            bool multiThreaded);
    /** After the render lock: frees what was swapped out and lets go of
        removed nodes (whose processors may take long to delete). */
    void letGoOfOldRenderState (juce::ReferenceCountedArray<Node>& oldRenderList);

    /** The jobs in the worker queues: what a block with workers runs.
        Render lock held. */
    int countDealtJobs() const noexcept;
    /** Starts every worker thread that is not running; false when one could
        not be started. */
    bool startWorkerThreads();
    /** Takes the workers out of the graph and lets their threads end. */
    void destroyWorkers();
    void insertConnectionSorted (const Connection& connection);

    std::atomic<bool> isProcessing { false };

    juce::ReferenceCountedArray<Node> renderList;
    juce::uint32 lastNodeId = 0;

    const juce::CriticalSection& renderLock { getCallbackLock() };
    juce::CriticalSection listLock;

    std::atomic<bool> workersStarted { false };
    std::atomic<bool> singleQueueMode { true };
    bool workerStartFailed = false;
    DSPjobQueue ownQueue;
    DSPjobQueue soloQueue;
    SoloBlockChooser soloChooser;              // audio thread; reset by the rebuild
    std::atomic<bool> renderingAlone { false }; // the open block is the audio thread's alone
    std::atomic<juce::uint32> blocksRenderedAlone { 0 };
    juce::int64 lastChainBlock = -1; // the number of the last block rendered by renderChainBlock (audio thread)

    juce::AudioBuffer<float>* currentInput = nullptr;
    juce::AudioBuffer<float> outputBuffer { 1, 1 };
    juce::MidiBuffer* currentMidiInput = nullptr;
    juce::MidiBuffer midiOutputBuffer;

    juce::OwnedArray<WorkerThread> workers;

    // Rendering with workers.
    alignas (64) std::atomic<juce::uint32> workerWakeCount { 0 };
    std::atomic<int> sleepingWorkers { 0 }; // until woken
    std::atomic<int> nappingWorkers { 0 };  // until shortly before the next block is due
    std::atomic<int> spinningWorkers { 0 };
    // The jobs of the open block, and how many of them the audio thread has
    // run (a worker counts its own in its queue's done count).
    alignas (64) std::atomic<int> jobsInBlock { 0 };
    alignas (64) std::atomic<int> jobsDoneByAudioThread { 0 };
    alignas (64) std::atomic<int> renderersInBlock { 0 };
    alignas (64) std::atomic<juce::uint32> blockNumber { 0 };
    std::atomic<bool> parallelWork { false };
    std::atomic<juce::int64> nextBlockDueNs { 0 }; // 0: not known, or no block for the workers in sight
    std::atomic<juce::int64> deviceDueNs { 0 };    // the device's pace, also while the audio thread renders alone
    juce::int64 lastDueNs = 0; // when the open or last block was due (audio thread)
    juce::int64 sinceClockReadNs = 0; // periods of blocks alone since the clock was last read for deviceDueNs (audio thread)
    juce::int64 earlyOpenNs = 0; // how early blocks open against when they were due, a running 95th percentile (audio thread)
    std::atomic<juce::int64> earlyOpenSeenNs { 0 }; // the same, for the workers
    std::atomic<juce::int64> blockPeriodNs { 0 };
    std::atomic<int> audioThreadPolicy { 0 };
    std::atomic<int> audioThreadPriority { 0 };
    std::atomic<juce::uint32> schedulingGeneration { 0 };
    juce::Thread::ThreadID schedulingPublishedBy = nullptr;
    int numSourceJobs = 0;
    BlockWaits lastBlockWaits;
    juce::int64 lastBlockWorkNs = 0; // the job times of the last block with workers, summed
    bool pendingParallelWork = false;
    int pendingNumSourceJobs = 0;

    // Rendering state of the audio thread.
    int renderBlockSize = 0;
    int currentNumSamples = 0;
    juce::AudioBuffer<float> chunkBuffer { 1, 0 };
    juce::MidiBuffer chunkMidi, chunkMidiOut;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioProcessorGraphMultiThreaded)
};
