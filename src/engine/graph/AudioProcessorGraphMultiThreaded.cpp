/*
 * Keeps the graph's nodes and connections and turns them into the state that the audio thread and
 * the workers render from. Edits change the lists under the list lock and ask for an asynchronous
 * rebuild. The rebuild prepares everything in pending fields, swaps it in under the render lock
 * and frees the old state once that lock is released. Wherever both locks are held, the list lock
 * is taken first; the reverse order could deadlock. prepareToPlay sizes the block buffers and
 * rebuilds at once, and releaseResources stops the workers and marks every node unprepared.
 */
#include "engine/graph/AudioProcessorGraphMultiThreaded.h"
#include "engine/graph/AudioGraphIOProcessor.h"
#include "base/ProgramSettings.h"
#include "engine/ids/SettingsKeys.h"
#include "engine/graph/WorkerThread.h"
#include <algorithm>
#include <map>
#include <tuple>
#include <unordered_set>
#include <vector>

namespace
{
/** Room reserved in every MIDI buffer of the graph, so that ordinary blocks
    never grow one on the audio thread. */
constexpr size_t midiBufferReserveBytes = 2048;
} // namespace

//==============================================================================
bool AudioProcessorGraphMultiThreaded::Connection::operator< (const Connection& other) const noexcept
{
    // The destination node ranks before the channels, so all connections from one node into
    // another lie side by side: 1 to 2 on channel 0, 1 to 2 on channel 1, then 1 to 3. The binary
    // searches and the source count in buildConnectionLists depend on this order.
    if (sourceNodeId != other.sourceNodeId)
        return sourceNodeId < other.sourceNodeId;
    if (destNodeId != other.destNodeId)
        return destNodeId < other.destNodeId;
    if (sourceChannelIndex != other.sourceChannelIndex)
        return sourceChannelIndex < other.sourceChannelIndex;
    return destChannelIndex < other.destChannelIndex;
}

//==============================================================================
AudioProcessorGraphMultiThreaded::Node::Node (juce::uint32 id, juce::AudioProcessor* processorToOwn,
                                              AudioProcessorGraphMultiThreaded* owner)
    : nodeId (id), processor (processorToOwn), graph (owner)
{
    // Noted once here, so that buildInputFeeds can tell audio input nodes apart without a cast.
    if (auto* io = dynamic_cast<AudioGraphIOProcessor*> (processor.get()))
        isAudioInput = io->getType() == AudioGraphIOProcessor::audioInputNode;
}

AudioProcessorGraphMultiThreaded::Node::~Node() = default;

// Points each channel at its own strip of the single sample block: with a capacity of 512, channel
// 2 starts at sample 1024. Channels may point at samples lent by a source, and this takes them
// back.
void AudioProcessorGraphMultiThreaded::Node::useOwnSamples() noexcept
{
    for (int ch = 0; ch < numChannels; ++ch)
        channels[ch] = samples + (size_t) ch * (size_t) capacity;
}

void AudioProcessorGraphMultiThreaded::Node::renderSilence (int numSamples) noexcept
{
    // The channel table is null until the node's first preparation has been swapped in; until then
    // there is only MIDI to clear.
    if (channels != nullptr)
    {
        // Must come before the clearing, which would otherwise wipe the samples of a source that
        // lent its channel.
        useOwnSamples();
        // The limit keeps an oversized block from running past the strip into the next channel.
        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::clear (channels[ch], juce::jmin (numSamples, capacity));
    }
    midiBuffer.clear();
}

//==============================================================================
AudioProcessorGraphMultiThreaded::AudioProcessorGraphMultiThreaded()
{
    midiOutputBuffer.ensureSize (midiBufferReserveBytes);
    createWorkerThreads();
}

AudioProcessorGraphMultiThreaded::~AudioProcessorGraphMultiThreaded()
{
    // The order matters: no rebuild may start any more, then the workers stop, and only then do
    // the nodes they render go away.
    cancelPendingUpdate();
    stopWorkers();
    destroyWorkers();

    const juce::ScopedLock sl (listLock);

    // Through these lists nodes refer to one another in both directions, so they are emptied
    // before the arrays let go of the nodes.
    auto forgetConnections = [] (Node& node)
    {
        node.inputs.clear();
        node.outputs.clear();
        node.pendingInputs.clear();
        node.pendingOutputs.clear();
        node.audioFeeds.clear();
        node.midiSources.clear();
        node.destinations.clear();
    };

    for (auto* node : nodes)
        forgetConnections (*node);
    // A node removed since the last rebuild is no longer in the node list but still in this one.
    for (auto* node : renderList)
        forgetConnections (*node);

    ownQueue.jobs.clear();
    soloQueue.jobs.clear();
    renderList.clear();
    nodes.clear();
    connections.clear();
}

//==============================================================================
AudioProcessorGraphMultiThreaded::Node* AudioProcessorGraphMultiThreaded::addNode (juce::AudioProcessor* processor,
                                                                                   juce::uint32 nodeId)
{
    if (processor == nullptr)
        return nullptr;

    const juce::ScopedLock sl (listLock);

    // Id 0 asks for a fresh id. A given id replaces the node that has it and lifts the counter if
    // needed: after 5, adding a node as 9 makes the next automatic id 10, while adding one as 3
    // leaves the next at 6.
    if (nodeId == 0)
    {
        nodeId = ++lastNodeId;
    }
    else
    {
        removeNode (nodeId);
        lastNodeId = juce::jmax (lastNodeId, nodeId);
    }

    // The node owns the processor from here on and deletes it when it dies itself.
    auto* node = new Node (nodeId, processor, this);
    node->midiBuffer.ensureSize (midiBufferReserveBytes);

    // The channel counts are needed at once, not just at the rebuild, because canConnect checks
    // them as soon as someone connects the node.
    if (auto* io = dynamic_cast<AudioGraphIOProcessor*> (processor))
        io->setParentGraph (this);

    nodes.add (node);
    triggerAsyncUpdate();
    return node;
}

// The first rebuild takes the node's connections out of the rendering while the node is still
// listed. After the removal the render list still holds a reference, so the node lives on until
// the asynchronous rebuild drops it outside the render lock. For an unknown id nothing is removed,
// but the rebuild still runs.
void AudioProcessorGraphMultiThreaded::removeNode (juce::uint32 nodeId)
{
    const juce::ScopedLock sl (listLock);

    disconnectNode (nodeId);
    rebuildRenderingOrder();

    for (int i = nodes.size(); --i >= 0;)
    {
        if (nodes.getObjectPointerUnchecked (i)->nodeId == nodeId)
        {
            nodes.remove (i);
            triggerAsyncUpdate();
            break;
        }
    }
}

AudioProcessorGraphMultiThreaded::Node* AudioProcessorGraphMultiThreaded::getNodeForId (juce::uint32 nodeId) const
{
    const juce::ScopedLock sl (listLock);

    for (int i = nodes.size(); --i >= 0;)
        if (auto* node = nodes.getObjectPointerUnchecked (i); node->nodeId == nodeId)
            return node;

    return nullptr;
}

int AudioProcessorGraphMultiThreaded::indexOfNode (const Node* node) const noexcept
{
    const juce::ScopedLock sl (listLock);
    return nodes.indexOf (node);
}

//==============================================================================
const AudioProcessorGraphMultiThreaded::Connection*
AudioProcessorGraphMultiThreaded::getConnectionBetween (juce::uint32 sourceNodeId, int sourceChannel,
                                                        juce::uint32 destNodeId, int destChannel) const
{
    // The binary search relies on the list being sorted. It finds the first entry not less than
    // the key, which may be a different connection, hence the test for equality. The result stays
    // owned by the list and is valid only until that connection is removed.
    const Connection key { sourceNodeId, sourceChannel, destNodeId, destChannel };
    const juce::ScopedLock sl (listLock);

    auto* begin = connections.begin();
    auto* end = connections.end();
    auto* found = std::lower_bound (begin, end, key, [] (const Connection* c, const Connection& k) { return *c < k; });

    if (found != end && **found == key)
        return *found;

    return nullptr;
}

// Checks the ends, the channels and duplicates, but not loops, which insertConnection looks for
// itself.
bool AudioProcessorGraphMultiThreaded::canConnect (juce::uint32 sourceNodeId, int sourceChannel,
                                                   juce::uint32 destNodeId, int destChannel) const
{
    if (sourceNodeId == destNodeId || sourceChannel < 0 || destChannel < 0)
        return false;

    // MIDI connects only to MIDI and audio only to audio; a pair with just one MIDI end is
    // refused.
    if ((sourceChannel == midiChannelIndex) != (destChannel == midiChannelIndex))
        return false;

    const juce::ScopedLock sl (listLock);

    auto* source = getNodeForId (sourceNodeId);
    if (source == nullptr)
        return false;

    // A MIDI channel needs a processor that produces MIDI; an audio channel must lie below the
    // output count, so with 2 outputs channels 0 and 1 pass and 2 does not.
    if (sourceChannel == midiChannelIndex ? ! source->processor->producesMidi()
                                          : sourceChannel >= source->processor->getTotalNumOutputChannels())
        return false;

    auto* dest = getNodeForId (destNodeId);
    if (dest == nullptr)
        return false;

    if (destChannel == midiChannelIndex ? ! dest->processor->acceptsMidi()
                                        : destChannel >= dest->processor->getTotalNumInputChannels())
        return false;

    return getConnectionBetween (sourceNodeId, sourceChannel, destNodeId, destChannel) == nullptr;
}

bool AudioProcessorGraphMultiThreaded::insertConnection (juce::uint32 sourceNodeId, int sourceChannel,
                                                         juce::uint32 destNodeId, int destChannel)
{
    const juce::ScopedLock sl (listLock);

    if (! canConnect (sourceNodeId, sourceChannel, destNodeId, destChannel))
        return false;

    // A connection into something that already feeds the source would close
    // a loop, and a loop would never finish rendering.
    if (isAnInputTo (destNodeId, sourceNodeId))
        return false;

    insertConnectionSorted ({ sourceNodeId, sourceChannel, destNodeId, destChannel });
    triggerAsyncUpdate();
    return true;
}

// The caller holds the list lock and has ruled out a duplicate. Inserting at the lower bound keeps
// the list sorted without sorting it again.
void AudioProcessorGraphMultiThreaded::insertConnectionSorted (const Connection& connection)
{
    auto* found = std::lower_bound (connections.begin(), connections.end(), connection,
                                    [] (const Connection* c, const Connection& k) { return *c < k; });
    connections.insert ((int) (found - connections.begin()), new Connection (connection));
}

void AudioProcessorGraphMultiThreaded::removeConnection (int index)
{
    const juce::ScopedLock sl (listLock);

    if (juce::isPositiveAndBelow (index, connections.size()))
    {
        connections.remove (index);
        triggerAsyncUpdate();
    }
}

void AudioProcessorGraphMultiThreaded::removeConnection (juce::uint32 sourceNodeId, int sourceChannel,
                                                         juce::uint32 destNodeId, int destChannel)
{
    const Connection key { sourceNodeId, sourceChannel, destNodeId, destChannel };
    const juce::ScopedLock sl (listLock);

    bool removed = false;
    // Walks backwards, so that a removal shifts only entries already looked at.
    for (int i = connections.size(); --i >= 0;)
    {
        if (*connections.getUnchecked (i) == key)
        {
            connections.remove (i);
            removed = true;
        }
    }

    if (removed)
        triggerAsyncUpdate();
}

void AudioProcessorGraphMultiThreaded::disconnectNode (juce::uint32 nodeId)
{
    const juce::ScopedLock sl (listLock);

    bool removed = false;
    for (int i = connections.size(); --i >= 0;)
    {
        const auto* c = connections.getUnchecked (i);
        if (c->sourceNodeId == nodeId || c->destNodeId == nodeId)
        {
            connections.remove (i);
            removed = true;
        }
    }

    if (removed)
        triggerAsyncUpdate();
}

// Tells whether the first node feeds the second, directly or through others. With connections 1 to
// 2 and 2 to 3, asking for 1 and 3 visits 3, finds 2, then finds 1 and returns true; that is why
// insertConnection refuses 3 to 1.
bool AudioProcessorGraphMultiThreaded::isAnInputTo (juce::uint32 possibleSourceNodeId, juce::uint32 destNodeId) const
{
    const juce::ScopedLock sl (listLock);

    if (nodes.isEmpty())
        return false;

    // Walk upstream from the destination, visiting every node once.
    std::vector<std::pair<juce::uint32, juce::uint32>> sourcesByDest; // (destination, source)
    sourcesByDest.reserve ((size_t) connections.size());
    for (auto* c : connections)
        sourcesByDest.emplace_back (c->destNodeId, c->sourceNodeId);
    // Sorting by destination lets each step below find a node's sources by binary search instead
    // of scanning every connection.
    std::sort (sourcesByDest.begin(), sourcesByDest.end());

    std::vector<juce::uint32> toVisit { destNodeId };
    std::unordered_set<juce::uint32> visited { destNodeId };

    while (! toVisit.empty())
    {
        const auto dest = toVisit.back();
        toVisit.pop_back();

        // equal_range calls the comparison both ways round, id against pair and pair against id,
        // so one generic lambda picks the right side by type.
        auto range = std::equal_range (sourcesByDest.begin(), sourcesByDest.end(), dest,
                                       [] (const auto& a, const auto& b)
                                       {
                                           if constexpr (std::is_same_v<std::decay_t<decltype (a)>, juce::uint32>)
                                               return a < b.first;
                                           else
                                               return a.first < b;
                                       });

        for (auto it = range.first; it != range.second; ++it)
        {
            if (it->second == possibleSourceNodeId)
                return true;

            // The insertion succeeds only the first time, so a node reached along two paths is
            // walked once.
            if (visited.insert (it->second).second)
                toVisit.push_back (it->second);
        }
    }

    return false;
}

//==============================================================================
bool AudioProcessorGraphMultiThreaded::readUseMoreThreads() const
{
    return ProgramSettings::get().getBoolValue (SettingsKeys::UseMoreThreads, SettingsKeys::Defaults::UseMoreThreads);
}

// Allocates into the pending fields only, because a renderer may still read the old buffers. The
// caller must have taken the node out of the rendering, as prepareToPlay runs on the processor
// here.
void AudioProcessorGraphMultiThreaded::prepareNode (Node& node, double sampleRate, int blockSize)
{
    auto* processor = node.processor.get();

    // An I/O node takes over the graph's channel counts first, since the buffer size below is
    // worked out from them.
    if (auto* io = dynamic_cast<AudioGraphIOProcessor*> (processor))
        io->setParentGraph (this);

    // Each channel starts on a cache line of its own.
    const int numChannels = juce::jmax (1, processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());
    // Rounds up to a multiple of 16 samples, which is 64 bytes: 500 becomes 512, 512 stays, and
    // 513 becomes 528.
    const int capacity = (blockSize + 15) & ~15;
    node.pendingSamples.allocate ((size_t) numChannels * (size_t) capacity, true);
    // The zeroed extra entry leaves a null pointer after the last channel.
    node.pendingChannels.allocate ((size_t) numChannels + 1, true);
    node.pendingNumChannels = numChannels;
    node.pendingCapacity = capacity;
    node.hasPendingSamples = true;

    // Set before prepareToPlay, so that a processor asking for its rate or block size while
    // preparing gets the new values.
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    processor->setPlayHead (getPlayHead());

    // Remembered for the comparison in prepareChangedProcessors. The prepared flag is not set yet:
    // that waits until swapInRenderState has put the new buffers in place.
    node.preparedSampleRate = sampleRate;
    node.preparedBlockSize = blockSize;
}

// The list lock is held throughout, so edits from other threads wait, while the audio thread goes
// on with the old state until the swap. The stages build on each other and must keep their order:
// the feeds read the connection lists, and the job orders read the source counts.
void AudioProcessorGraphMultiThreaded::rebuildRenderingOrder()
{
    const juce::ScopedLock sl (listLock);

    const bool useMoreThreads = readUseMoreThreads();
    replaceIdleWorkersIfSwitchingToThreads (useMoreThreads);

    // Without any worker the graph falls back to the single queue, whatever the setting says. This
    // also keeps dealJobs from dividing by zero workers.
    const bool multiThreaded = useMoreThreads && ! workers.isEmpty();
    const double sampleRate = getSampleRate();
    const int blockSize = getBlockSize();
    // Before a rate and block size are known, the lists are still built and swapped in, but no
    // processor is prepared and the render block size is 0.
    const bool canPrepare = sampleRate > 0.0 && blockSize > 0;

    // This copy holds a reference to each node. After the swap it holds the previous render list,
    // which the last stage lets go.
    juce::ReferenceCountedArray<Node> newRenderList (nodes);

    if (canPrepare)
        prepareChangedProcessors (newRenderList, sampleRate, blockSize);

    buildConnectionLists (newRenderList);
    buildInputFeeds (newRenderList);
    dealJobs (newRenderList, multiThreaded);
    measureParallelWork (newRenderList);
    swapInRenderState (newRenderList, canPrepare ? blockSize : 0, multiThreaded);
    wakeWorkersForParallelWork();
    letGoOfOldRenderState (newRenderList);
}

void AudioProcessorGraphMultiThreaded::replaceIdleWorkersIfSwitchingToThreads (bool useMoreThreads)
{
    // Switching from single-queue to multi-threaded mode: the idle workers
    // are replaced by new ones with the current thread count, and while the
    // engine runs they start at once, so the sound goes on without a gap.
    if (useMoreThreads && singleQueueMode.load() && ! workerStartFailed)
    {
        destroyWorkers();
        createWorkerThreads();

        if (workersStarted.load() && ! startWorkerThreads())
        {
            // The flag keeps later rebuilds from trying this switch again after a failed start.
            destroyWorkers();
            workerStartFailed = true;
        }
    }
}

void AudioProcessorGraphMultiThreaded::prepareChangedProcessors (const juce::ReferenceCountedArray<Node>& newRenderList,
                                                                 double sampleRate, int blockSize)
{
    // Processors to prepare: new ones, and those prepared for other settings
    // (for the I/O nodes these include the graph's channel counts, which a
    // device reopened with other channels changes without a release first).
    // Those the audio thread renders are first taken out of the rendering.
    juce::Array<Node*> toPrepare;
    // The render lock is needed only if the audio thread already knows one of these nodes; nodes
    // that are all new are prepared without holding it up.
    bool anyRendered = false;

    const auto ioChannelsDiffer = [this] (const Node& node) {
        const auto* io = dynamic_cast<const AudioGraphIOProcessor*> (node.processor.get());
        if (io == nullptr)
            return false;
        // If a device with 2 outputs is reopened with 8, the audio output node still has 2
        // channels in all where 8 are wanted, so it is prepared again. A MIDI node is expected to
        // have none.
        const int wanted = io->getType() == AudioGraphIOProcessor::audioInputNode    ? getTotalNumInputChannels()
                         : io->getType() == AudioGraphIOProcessor::audioOutputNode ? getTotalNumOutputChannels()
                                                                                   : 0;
        return io->getTotalNumInputChannels() + io->getTotalNumOutputChannels() != wanted;
    };

    for (auto* node : newRenderList)
    {
        if (! node->prepared.load() || node->preparedSampleRate != sampleRate || node->preparedBlockSize != blockSize
            || ioChannelsDiffer (*node))
        {
            toPrepare.add (node);
            anyRendered = anyRendered || renderList.contains (node);
        }
    }

    if (anyRendered)
    {
        // Taking the lock waits for the rendering to leave these processors, and the cleared flag
        // keeps it out afterwards.
        const juce::ScopedLock rl (renderLock);
        for (auto* node : toPrepare)
            node->prepared.store (false, std::memory_order_release);
    }

    // Done after the render lock is released, because preparing a plug-in can take far longer than
    // a block.
    for (auto* node : toPrepare)
        prepareNode (*node, sampleRate, blockSize);
}

void AudioProcessorGraphMultiThreaded::buildConnectionLists (const juce::ReferenceCountedArray<Node>& newRenderList) const
{
    // Connection lists, walking the connections from the last to the first.
    std::vector<std::pair<juce::uint32, Node*>> nodesById;
    nodesById.reserve ((size_t) newRenderList.size());
    for (auto* node : newRenderList)
    {
        nodesById.emplace_back (node->nodeId, node);
        node->pendingInputs.clearQuick();
        node->pendingOutputs.clearQuick();
        node->pendingAudioFeeds.clearQuick();
        node->pendingMidiSources.clearQuick();
        node->pendingDestinations.clearQuick();
        node->pendingNumSources = 0;
        // Asked once per rebuild, so that rendering reads a plain flag instead of calling the
        // processor.
        node->pendingTakesMidi = node->processor->acceptsMidi();
    }

    // Equal ids (never made by addNode) resolve to the last such node.
    std::stable_sort (nodesById.begin(), nodesById.end(),
                      [] (const auto& a, const auto& b) { return a.first < b.first; });

    // Steps back one entry from the first larger id. Among the ids 1, 3, 3, 7 a search for 3 lands
    // on 7 and steps back to the second 3; a search for 5 also steps back to that 3, sees a
    // different id and returns null.
    auto findNode = [&nodesById] (juce::uint32 id) -> Node*
    {
        auto it = std::upper_bound (nodesById.begin(), nodesById.end(), id,
                                    [] (juce::uint32 i, const auto& entry) { return i < entry.first; });
        if (it == nodesById.begin() || std::prev (it)->first != id)
            return nullptr;
        return std::prev (it)->second;
    };

    for (int i = connections.size(); --i >= 0;)
    {
        const auto& c = *connections.getUnchecked (i);
        auto* source = findNode (c.sourceNodeId);
        auto* dest = findNode (c.destNodeId);

        // A connection whose node is gone is left out of the rendering but stays in the list.
        if (source == nullptr || dest == nullptr)
            continue;

        dest->pendingInputs.add ({ c, source });
        source->pendingOutputs.add ({ c, dest });

        // A source's connections into one node lie side by side in the
        // sorted list: the node counts the source once, whose renderer
        // finishes all of them at the same moment.
        if (source->pendingDestinations.isEmpty() || source->pendingDestinations.getLast() != dest)
        {
            // With two audio channels from one node to another, the destination has two inputs but
            // counts one source.
            source->pendingDestinations.add (dest);
            ++dest->pendingNumSources;
        }
    }
}

// Needs the pending inputs from buildConnectionLists. Splits them into MIDI sources and audio
// feeds and marks which feeds may be lent.
void AudioProcessorGraphMultiThreaded::buildInputFeeds (const juce::ReferenceCountedArray<Node>& newRenderList) const
{
    // How many connections leave each source channel and enter each
    // destination channel: a single feed from a source channel that feeds
    // nothing else can be lent instead of copied.  Every audio input node
    // lends the block's input buffer itself, so their channels are counted
    // as one source.
    std::vector<juce::uint32> audioInputIds;
    for (auto* node : newRenderList)
        if (node->isAudioInput)
            audioInputIds.push_back (node->nodeId);

    auto sourceKey = [&audioInputIds] (const Connection& c) -> std::tuple<bool, juce::uint32, int>
    {
        // Two audio input nodes that both feed from channel 0 get the same key here, so the count
        // is 2 and neither lends.
        if (std::find (audioInputIds.begin(), audioInputIds.end(), c.sourceNodeId) != audioInputIds.end())
            return { true, 0, c.sourceChannelIndex };
        return { false, c.sourceNodeId, c.sourceChannelIndex };
    };

    std::map<std::tuple<bool, juce::uint32, int>, int> leaving;
    std::map<std::pair<juce::uint32, int>, int> entering;
    for (auto* c : connections)
    {
        if (! c->isMidi())
        {
            ++leaving[sourceKey (*c)];
            ++entering[{ c->destNodeId, c->destChannelIndex }];
        }
    }

    for (auto* node : newRenderList)
    {
        for (const auto& input : node->pendingInputs)
        {
            const auto& c = input.connection;

            if (c.isMidi())
            {
                node->pendingMidiSources.add (input.source.get());
            }
            else
            {
                // Both counts must be 1. If the source channel also feeds another node, that node
                // needs the samples unchanged; if the destination channel has a second feed, the
                // two must be mixed, which needs samples of its own.
                const bool lends = leaving[sourceKey (c)] == 1
                                && entering[{ c.destNodeId, c.destChannelIndex }] == 1;
                node->pendingAudioFeeds.add ({ input.source.get(), c.sourceChannelIndex, c.destChannelIndex, lends });
            }
        }

        // Puts all feeds of one destination channel side by side; being stable, the sort keeps
        // their order within the channel.
        std::stable_sort (node->pendingAudioFeeds.begin(), node->pendingAudioFeeds.end(),
                          [] (const Node::AudioFeed& a, const Node::AudioFeed& b) { return a.destChannel < b.destChannel; });
    }
}

// With workers, each gets a share of the nodes, and the order for the audio thread alone goes into
// soloQueue. Otherwise the workers get nothing and that order goes into ownQueue.
void AudioProcessorGraphMultiThreaded::dealJobs (const juce::ReferenceCountedArray<Node>& newRenderList, bool multiThreaded)
{
    // Deal the nodes round-robin to the workers.
    ownQueue.pendingJobs.clearQuick();
    soloQueue.pendingJobs.clearQuick();
    for (auto* worker : workers)
        worker->pendingJobs.clearQuick();

    // Three workers and seven nodes give the first worker nodes 0, 3 and 6, the second 1 and 4,
    // and the third 2 and 5.
    if (multiThreaded)
        for (int i = 0; i < newRenderList.size(); ++i)
            workers.getUnchecked (i % workers.size())->pendingJobs.add (newRenderList.getObjectPointerUnchecked (i));

    // The order of the audio thread when it renders alone.
    orderForOneRenderer (newRenderList, multiThreaded ? soloQueue.pendingJobs : ownQueue.pendingJobs);
}

void AudioProcessorGraphMultiThreaded::orderForOneRenderer (const juce::ReferenceCountedArray<Node>& newRenderList,
                                                            juce::Array<Node*>& order) const
{
    // The order of a data-flow walk by one renderer: round and round the
    // render list, running each node that has not run once all its sources
    // have.  Found here, it is the order that walk would take in every
    // block, so a block walks a plain list and counts nothing.
    std::map<Node*, int> waiting; // sources that have not run
    for (auto* node : newRenderList)
        waiting[node] = node->pendingNumSources;

    std::vector<bool> placed ((size_t) newRenderList.size(), false);
    int numPlaced = 0;
    bool placedInRound = true;

    // For a list C, A, B with A feeding B and B feeding C, the first round passes over C, places A
    // and then B, whose count has just dropped to 0; the second round places C. A round that
    // places nothing ends the loop, so it cannot run forever.
    while (numPlaced < newRenderList.size() && placedInRound)
    {
        placedInRound = false;

        for (int i = 0; i < newRenderList.size(); ++i)
        {
            auto* node = newRenderList.getObjectPointerUnchecked (i);
            if (placed[(size_t) i] || waiting[node] > 0)
                continue;

            order.add (node);
            placed[(size_t) i] = true;
            ++numPlaced;
            placedInRound = true;

            for (auto* destination : node->pendingDestinations)
                if (auto it = waiting.find (destination); it != waiting.end())
                    --it->second;
        }
    }

    // Connections never close a loop, so every node has its place; should
    // one not, it still runs once per block, last.
    for (int i = 0; i < newRenderList.size(); ++i)
        if (! placed[(size_t) i])
            order.add (newRenderList.getObjectPointerUnchecked (i));
}

void AudioProcessorGraphMultiThreaded::measureParallelWork (const juce::ReferenceCountedArray<Node>& newRenderList)
{
    // Each node's distance from the sources (the longest path to it), in
    // the order of a topological walk; two nodes at the same distance can
    // run side by side.
    std::map<Node*, std::pair<int, int>> waitingAndDistance; // sources not yet walked, distance
    std::vector<Node*> ready;

    for (auto* node : newRenderList)
    {
        waitingAndDistance[node] = { node->pendingNumSources, 0 };
        if (node->pendingNumSources == 0)
            ready.push_back (node);
    }

    // Taken before the walk below empties the list: the number of nodes that can start without
    // waiting for another.
    pendingNumSourceJobs = (int) ready.size();
    std::map<int, int> nodesAtDistance;

    while (! ready.empty())
    {
        auto* node = ready.back();
        ready.pop_back();
        const int distance = waitingAndDistance[node].second;
        // An input or output node only copies buffers: side by side with
        // others it is no work worth a worker (an empty project would have
        // them spin and wake at every block).
        if (dynamic_cast<AudioGraphIOProcessor*> (node->getProcessor()) == nullptr)
            ++nodesAtDistance[distance];

        for (auto* destination : node->pendingDestinations)
        {
            auto it = waitingAndDistance.find (destination);
            if (it == waitingAndDistance.end())
                continue;

            // Keeps the longest path: where node 1 feeds 4 both directly and through 2, node 4
            // gets distance 2, not 1.
            it->second.second = juce::jmax (it->second.second, distance + 1);
            // A node enters the walk only after its last source, when its distance can no longer
            // grow.
            if (--it->second.first == 0)
                ready.push_back (destination);
        }
    }

    // Two processors feeding a third share distance 0, so there is parallel work; a plain chain
    // has one node at each distance, so there is none.
    pendingParallelWork = false;
    for (const auto& [distance, count] : nodesAtDistance)
        pendingParallelWork = pendingParallelWork || count > 1;
}

void AudioProcessorGraphMultiThreaded::swapInRenderState (juce::ReferenceCountedArray<Node>& newRenderList,
                                                          int newRenderBlockSize, bool multiThreaded)
{
    // The only stage that holds up the audio thread: pointers and counts
    // change hands, nothing is allocated or freed.
    const juce::ScopedLock rl (renderLock);
    // Must come before the first swap: a renderer still in a block could be reading the lists and
    // channel pointers replaced below.
    waitUntilNoRendererInBlock();

    // From here on newRenderList holds the old list, which keeps removed nodes alive until
    // letGoOfOldRenderState.
    renderList.swapWith (newRenderList);

    for (auto* node : renderList)
    {
        // Swapping leaves the old lists in the pending fields, to be emptied after the lock is
        // released.
        node->inputs.swapWith (node->pendingInputs);
        node->outputs.swapWith (node->pendingOutputs);
        node->audioFeeds.swapWith (node->pendingAudioFeeds);
        node->midiSources.swapWith (node->pendingMidiSources);
        node->destinations.swapWith (node->pendingDestinations);
        node->numSources = node->pendingNumSources;
        node->takesMidi = node->pendingTakesMidi;

        // Set only for nodes that prepareNode handled in this rebuild; the others keep their
        // buffers.
        if (node->hasPendingSamples)
        {
            std::swap (node->samples, node->pendingSamples);
            std::swap (node->channels, node->pendingChannels);
            std::swap (node->numChannels, node->pendingNumChannels);
            std::swap (node->capacity, node->pendingCapacity);
            // The channel pointers must be filled in before the buffer is set up, because it
            // copies them.
            node->useOwnSamples();
            node->buffer.setDataToReferTo (node->channels, node->numChannels, node->capacity);
            node->midiBuffer.clear();
            // Set last and with release order, so that a thread which reads the flag as true with
            // acquire order also sees the new buffers.
            node->prepared.store (true, std::memory_order_release);
        }
        else if (node->channels != nullptr)
        {
            // A channel may still point at samples lent by a source that is no longer connected or
            // about to be deleted.
            node->useOwnSamples();
        }

        const auto block = blockNumber.load (std::memory_order_relaxed);
        // Nodes new to the list and old ones start with the same count and block mark.
        node->readySources.store (0, std::memory_order_relaxed);
        node->claimedInBlock.store (block, std::memory_order_relaxed);
    }

    auto installJobs = [] (DSPjobQueue& queue)
    {
        queue.jobs.swapWith (queue.pendingJobs);
        queue.total.store (queue.jobs.size(), std::memory_order_relaxed);
        queue.doneCount.store (0, std::memory_order_relaxed);
        queue.cursor = 0;
    };

    installJobs (ownQueue);
    installJobs (soloQueue);
    for (auto* worker : workers)
        installJobs (*worker);

    soloChooser.reset (workers.size() + 1, soloQueue.jobs.size());

    numSourceJobs = pendingNumSourceJobs;
    parallelWork.store (multiThreaded && pendingParallelWork, std::memory_order_relaxed);
    renderBlockSize = newRenderBlockSize;
    // Stored last with release order: a thread that reads the mode with acquire order also sees
    // the job lists and counts set above.
    singleQueueMode.store (! multiThreaded, std::memory_order_release);
}

void AudioProcessorGraphMultiThreaded::letGoOfOldRenderState (juce::ReferenceCountedArray<Node>& oldRenderList)
{
    // Let go of the old state outside the render lock: removed nodes, and the
    // processors they own, die here.
    for (auto* node : renderList)
    {
        // These now hold the lists from before the swap. Left in place, their references could
        // keep a removed node alive until the next rebuild.
        node->pendingInputs.clearQuick();
        node->pendingOutputs.clearQuick();
        node->pendingAudioFeeds.clearQuick();
        node->pendingMidiSources.clearQuick();
        node->pendingDestinations.clearQuick();

        if (node->hasPendingSamples)
        {
            // After the swap the pending pointers are the old buffers. Clearing the flag keeps the
            // next swap from exchanging buffers that were not prepared again.
            node->pendingSamples.free();
            node->pendingChannels.free();
            node->hasPendingSamples = false;
        }
    }

    for (auto* node : oldRenderList)
    {
        // Nodes still rendered have received their new lists and must keep them; only those
        // dropped from the rendering lose theirs.
        if (! renderList.contains (node))
        {
            node->inputs.clear();
            node->outputs.clear();
            node->audioFeeds.clear();
            node->midiSources.clear();
            node->destinations.clear();
        }
    }

    ownQueue.pendingJobs.clearQuick();
    soloQueue.pendingJobs.clearQuick();
    for (auto* worker : workers)
        worker->pendingJobs.clearQuick();

    // Comes last, because it drops the references that kept the removed nodes alive through the
    // clearing above.
    oldRenderList.clear();
}

void AudioProcessorGraphMultiThreaded::unprepareNode (juce::uint32 nodeId)
{
    const juce::ScopedLock sl (listLock);

    auto* node = getNodeForId (nodeId);
    if (node == nullptr || ! node->prepared.load())
        return;

    {
        // Once this lock is held no renderer is inside the processor, and
        // from now on none will enter it.
        const juce::ScopedLock rl (renderLock);
        node->prepared.store (false, std::memory_order_release);
    }

    // Called outside the render lock, so a slow release does not hold up the audio thread.
    node->processor->releaseResources();
    // The rebuild finds the node unprepared and, with a valid rate and block size, prepares it
    // again.
    triggerAsyncUpdate();
}

void AudioProcessorGraphMultiThreaded::handleAsyncUpdate()
{
    // Requests made before this runs are merged, so a series of edits costs one rebuild.
    rebuildRenderingOrder();
}

//==============================================================================
void AudioProcessorGraphMultiThreaded::prepareToPlay (double sampleRate, int blockSize)
{
    // Must come first, because the rebuild at the end reads the rate and block size from here.
    setRateAndBufferSizeDetails (sampleRate, blockSize);

    const int numChannels = juce::jmax (1, getTotalNumInputChannels(), getTotalNumOutputChannels());
    // Allocated before the render lock is taken, so that the audio thread waits only for the
    // swaps; the old buffers are freed when these locals go out of scope.
    juce::AudioBuffer<float> newOutput (numChannels, juce::jmax (1, blockSize));
    juce::AudioBuffer<float> newChunk (numChannels, juce::jmax (1, blockSize));
    juce::MidiBuffer newChunkMidi, newChunkMidiOut;
    newChunkMidi.ensureSize (midiBufferReserveBytes);
    newChunkMidiOut.ensureSize (midiBufferReserveBytes);

    {
        const juce::ScopedLock rl (renderLock);
        // These pointers refer to buffers of an earlier block; null makes the input nodes add
        // nothing until they are set again.
        currentInput = nullptr;
        currentMidiInput = nullptr;
        std::swap (outputBuffer, newOutput);
        // JUCE does not zero a newly allocated buffer, and the output nodes add to this one.
        outputBuffer.clear();
        std::swap (chunkBuffer, newChunk);
        chunkMidi.swapWith (newChunkMidi);
        chunkMidiOut.swapWith (newChunkMidiOut);
        midiOutputBuffer.clear();
    }

    // Called after the render lock is released, since it takes the list lock first and the render
    // lock inside it.
    rebuildRenderingOrder();
}

void AudioProcessorGraphMultiThreaded::releaseResources()
{
    // The workers stop before anything else, so that none is rendering while processors give up
    // their resources.
    stopWorkers();

    const bool wasSuspended = isSuspended();
    suspendProcessing (true);

    {
        const juce::ScopedLock sl (listLock);

        {
            const juce::ScopedLock rl (renderLock);
            // With every flag cleared, the next prepareToPlay prepares all nodes again, even at
            // the same rate and block size.
            for (auto* node : nodes)
                node->prepared.store (false, std::memory_order_release);
            renderBlockSize = 0;
            outputBuffer.setSize (1, 1);
            midiOutputBuffer.clear();
        }

        // The list lock is still held, so no node can be added or removed during the walk, but the
        // render lock is already free.
        for (auto* node : nodes)
            node->processor->releaseResources();
    }

    // A graph that was suspended before (a project being loaded) stays so.
    suspendProcessing (wasSuspended);
}
