/*
 * Edits the live connections of the audio graph, turns menu choices and stored patches into such
 * edits, and describes or captures the present routing. New connections go through addConnection;
 * bulk removals go through removeConnectionsWhere, which holds the list lock. MIDI takes the same
 * paths as audio, under the channel index midiChannelIndex. Compound operations pass 0 as notify
 * to their inner steps and notify once at the end, so listeners do not hear of half-made routings.
 * The capture methods fill a PatchContainer, which applyPatch later turns back into connections.
 */
#include "engine/routing/Router.h"
#include "engine/midi/MidiDeviceProcessor.h"
#include "engine/processors/VrProcessorBase.h"
#include "engine/processors/VrProcessorBaseMidiProperties.h"
#include "engine/processors/SnapshotFilter.h"

namespace
{
// Gives null for a missing node and also for a node whose processor is of another class, so
// callers must test the result.
VrProcessorBase* asProcessor (const AudioProcessorGraphMultiThreaded::Node* node)
{
    return node != nullptr ? dynamic_cast<VrProcessorBase*> (node->getProcessor()) : nullptr;
}

// The processor must not be null. Its id doubles as the id of its graph node, which is why it can
// be compared with connection ends.
juce::uint32 idOf (const VrProcessorBase* processor) { return (juce::uint32) processor->getProcessorId(); }

} // namespace

Router::Router() = default;

Router::~Router()
{
    // Nodes and connections go with the graph; nobody needs to hear of it.
    removeAllChangeListeners();
}

//==============================================================================
juce::String Router::getHardwareInputName (int channel) const
{
    // Without a name source the channel is numbered from 1: index 0 reads "1".
    return hardwareNames != nullptr ? hardwareNames->getInputChannelName (channel) : juce::String (channel + 1);
}

juce::String Router::getHardwareOutputName (int channel) const
{
    return hardwareNames != nullptr ? hardwareNames->getOutputChannelName (channel) : juce::String (channel + 1);
}

juce::String Router::channelNumberText (int channelIndex)
{
    // Index 0 gives "01" and index 11 gives "12"; from index 99 on the text simply grows to three
    // digits.
    return juce::String (channelIndex + 1).paddedLeft ('0', 2);
}

//==============================================================================
bool Router::addConnection (juce::uint32 srcNode, juce::uint32 dstNode, int srcChannel, int dstChannel, int notify)
{
    if (getNodeForId (dstNode) == nullptr)
    {
        notifyIf (notify);
        return false;
    }

    // Source 0 stands for "connect nothing": the input loses its sources and the call counts as a
    // success. This must come before the source lookup, which would otherwise report an unknown
    // node.
    if (srcNode == 0)
    {
        disconnectInput (dstNode, dstChannel, notify);
        return true;
    }

    if (getNodeForId (srcNode) == nullptr)
    {
        notifyIf (notify);
        return false;
    }

    // insertConnection checks what canConnect checks, then the loop (once).
    if (! insertConnection (srcNode, srcChannel, dstNode, dstChannel))
    {
        // If the ends could be connected, the loop check was what refused them, and listeners are
        // notified although nothing changed. Any other refusal returns without notifying.
        if (canConnect (srcNode, srcChannel, dstNode, dstChannel))
            notifyIf (notify); // refused as a loop

        return false;
    }

    notifyIf (notify);
    return true;
}

void Router::removeConnectionsWhere (const std::function<bool (const Connection&)>& shouldRemove)
{
    // The lock is held for the whole scan, so shouldRemove runs under it and should stay short.
    const juce::ScopedLock sl (getListLock());

    bool removed = false;
    // Runs from the end so that removing entry i does not shift the entries still to be tested.
    for (int i = connections.size(); --i >= 0;)
    {
        if (shouldRemove (*connections.getUnchecked (i)))
        {
            connections.remove (i);
            removed = true;
        }
    }

    // One update covers the whole batch, and none is triggered when nothing matched.
    if (removed)
        triggerAsyncUpdate();
}

void Router::disconnectInput (juce::uint32 nodeId, int channel, int notify)
{
    // Drops every source of the input. The notification below is sent even if there was none.
    removeConnectionsWhere ([=] (const Connection& c) { return c.destNodeId == nodeId && c.destChannelIndex == channel; });
    notifyIf (notify);
}

void Router::disconnectOutput (juce::uint32 nodeId, int channel, bool includingIsolated, int notify)
{
    removeConnectionsWhere ([=] (const Connection& c)
                            {
                                // Without includingIsolated, connections that lead into an
                                // isolated processor survive, so its inputs keep their sources.
                                return c.sourceNodeId == nodeId && c.sourceChannelIndex == channel
                                    && (includingIsolated || ! isIsolatedNode (c.destNodeId));
                            });
    notifyIf (notify);
}

bool Router::isIsolatedNode (juce::uint32 nodeId) const
{
    // Nodes that hold no VrProcessorBase count as not isolated.
    auto* processor = asProcessor (getNodeForId (nodeId));
    return processor != nullptr && processor->isIsolated();
}

int Router::countOutputConnections (juce::uint32 nodeId, int channel) const
{
    const juce::ScopedLock sl (const_cast<Router*> (this)->getListLock());

    int count = 0;
    // Connections to the listen bus are left out: an output that feeds one processor and the
    // listen bus counts as 1.
    for (auto* c : connections)
        if (c->sourceNodeId == nodeId && c->sourceChannelIndex == channel && c->destNodeId != listenBusNodeId)
            ++count;

    return count;
}

// Appends copies to out without clearing it. Because they are copies, callers can change the graph
// while they walk the result, as copyInputConnections does.
void Router::getConnectionsToInput (juce::Array<Connection>& out, juce::uint32 nodeId, int channel) const
{
    const juce::ScopedLock sl (const_cast<Router*> (this)->getListLock());

    for (auto* c : connections)
        if (c->destNodeId == nodeId && c->destChannelIndex == channel)
            out.add (*c);
}

void Router::getConnectionsFromOutput (juce::Array<Connection>& out, juce::uint32 nodeId, int channel) const
{
    const juce::ScopedLock sl (const_cast<Router*> (this)->getListLock());

    for (auto* c : connections)
        if (c->sourceNodeId == nodeId && c->sourceChannelIndex == channel)
            out.add (*c);
}

//==============================================================================
void Router::connectMidi (juce::uint32 srcNode, juce::uint32 dstNode, bool exclusive, int notify)
{
    // Clears the destination's present MIDI sources without notifying, so that the call below
    // reports the finished change once.
    if (exclusive)
        disconnectMidiInput (dstNode, 0);

    addConnection (srcNode, dstNode, midiChannelIndex, midiChannelIndex, notify);
}

void Router::disconnectMidiInput (juce::uint32 nodeId, int notify)
{
    // Raised before the connection is cut: once the source is gone, its note-offs no longer arrive
    // and held notes would go on sounding.
    if (auto* processor = asProcessor (getNodeForId (nodeId)))
        processor->getMidiProperties().allNotesOffPending.store (true);

    disconnectInput (nodeId, midiChannelIndex, notify);
}

void Router::connectMidiFromExclusive (juce::uint32 srcNode, juce::uint32 dstNode, bool exclusive, int notify)
{
    // The counterpart of connectMidi: here the source gives up its other destinations, while the
    // destination keeps its other sources.
    if (exclusive)
        disconnectOutput (srcNode, midiChannelIndex, true, 0);

    addConnection (srcNode, dstNode, midiChannelIndex, midiChannelIndex, notify);
}

void Router::disconnectHardwareOutputs()
{
    removeConnectionsWhere ([] (const Connection& c) { return c.destNodeId == hardwareOutputNodeId; });
}

void Router::copyInputConnections (VrProcessorBase* from, VrProcessorBase* to, bool notify)
{
    if (from == nullptr || to == nullptr)
        return;

    // Channels that only one of the two has are skipped: from 8 inputs to 2, inputs 0 and 1 are
    // copied. MIDI lies outside this range and is not copied.
    const int shared = juce::jmin (from->getTotalNumInputChannels(), to->getTotalNumInputChannels());
    for (int i = 0; i < shared; ++i)
    {
        juce::Array<Connection> sources;
        getConnectionsToInput (sources, idOf (from), i);

        // Adds to whatever the target input already has; nothing is removed from either processor.
        // A refused connection is passed over.
        for (const auto& c : sources)
            addConnection (c.sourceNodeId, idOf (to), c.sourceChannelIndex, i, 0);
    }

    notifyIf (notify);
}

void Router::copyOutputConnections (VrProcessorBase* from, VrProcessorBase* to, bool notify)
{
    if (from == nullptr || to == nullptr)
        return;

    // As for the inputs, the smaller channel count decides. The source processor keeps its own
    // connections, so a caller that replaces it has to disconnect it separately.
    const int shared = juce::jmin (from->getTotalNumOutputChannels(), to->getTotalNumOutputChannels());
    for (int i = 0; i < shared; ++i)
    {
        juce::Array<Connection> destinations;
        getConnectionsFromOutput (destinations, idOf (from), i);

        for (const auto& c : destinations)
            addConnection (idOf (to), c.destNodeId, i, c.destChannelIndex, 0);
    }

    notifyIf (notify);
}

void Router::disconnectAllOutputs (VrProcessorBase* processor, bool notify)
{
    if (processor == nullptr)
        return;

    // Covers the audio channels, including connections into isolated processors; the MIDI output
    // stays connected.
    for (int i = 0; i < processor->getTotalNumOutputChannels(); ++i)
        disconnectOutput (idOf (processor), i, true, 0);

    notifyIf (notify);
}

void Router::connectInSeries (VrProcessorBase* from, VrProcessorBase* to, bool notify)
{
    if (from == nullptr || to == nullptr)
        return;

    // Joins equal channel numbers: 2 outputs into 6 inputs give 0 to 0 and 1 to 1. Existing
    // connections remain.
    const int shared = juce::jmin (from->getTotalNumOutputChannels(), to->getTotalNumInputChannels());
    for (int i = 0; i < shared; ++i)
        addConnection (idOf (from), idOf (to), i, i, 0);

    notifyIf (notify);
}

void Router::removeInvalidConnections (juce::uint32 nodeId)
{
    {
        const juce::ScopedLock sl (getListLock());

        // Tests the connections of the whole graph, not just those of nodeId. The lock is taken a
        // second time inside, which works because juce::CriticalSection is re-entrant.
        removeConnectionsWhere ([this] (const Connection& c)
                                {
                                    auto* source = getNodeForId (c.sourceNodeId);
                                    auto* dest = getNodeForId (c.destNodeId);
                                    if (source == nullptr || dest == nullptr)
                                        return true;

                                    auto* sp = source->getProcessor();
                                    auto* dp = dest->getProcessor();
                                    // The MIDI index is far above any audio channel count, so it
                                    // has to be tested apart or every MIDI connection would be
                                    // dropped. For audio, a processor that shrinks from 8 outputs
                                    // to 2 keeps channels 0 and 1 and loses 2 to 7.
                                    const bool sourceFits = c.sourceChannelIndex == midiChannelIndex
                                                                ? sp->producesMidi()
                                                                : c.sourceChannelIndex < sp->getTotalNumOutputChannels();
                                    const bool destFits = c.destChannelIndex == midiChannelIndex
                                                              ? dp->acceptsMidi()
                                                              : c.destChannelIndex < dp->getTotalNumInputChannels();
                                    return ! (sourceFits && destFits);
                                });
    }

    // Runs after the connections have been sorted out, so that the order is rebuilt from valid
    // ones. An unknown or unprepared node needs neither step.
    if (auto* node = getNodeForId (nodeId); node != nullptr && node->isPrepared())
    {
        unprepareNode (nodeId);
        rebuildRenderingOrder();
    }
}

//==============================================================================
void Router::decodeMenuItemId (int& nodeIdOut, int& channelOut, int menuItemId) const
{
    // The results stay untouched for such ids, so callers set them to 0 beforehand.
    if (menuItemId <= 0)
        return;

    // The low 16 bits hold the channel, the bits above them the node's position in the list plus
    // 1. Item 196613 is 3 * 65536 + 5: channel 5 of the node at position 2. A position is not a
    // node id, so an item holds only while the node list stays as it was when the menu was built.
    channelOut = menuItemId & 0xFFFF;
    auto* node = getNode ((menuItemId >> 16) - 1);
    nodeIdOut = node != nullptr ? (int) node->nodeId : 0;
}

bool Router::handleInputMenuResult (juce::uint32 dstNode, int dstChannel, int menuItemId, bool adding, bool notify)
{
    // 0 means that the menu was closed without a choice; a negative id asks to disconnect.
    if (menuItemId == 0)
        return false;

    if (menuItemId < 0)
    {
        disconnectInput (dstNode, dstChannel, notify);
        return true;
    }

    int source = 0, sourceChannel = 0;
    decodeMenuItemId (source, sourceChannel, menuItemId);

    juce::Array<Connection> current;
    getConnectionsToInput (current, dstNode, dstChannel);

    // A plain choice replaces a single source. With adding, or when several sources are already
    // summed, the choice toggles instead. With A connected, choosing B gives just B; with adding
    // it gives A and B, and choosing A once more then removes A.
    if (! adding && current.size() <= 1)
    {
        disconnectInput (dstNode, dstChannel, 0);
        return addConnection ((juce::uint32) source, dstNode, sourceChannel, dstChannel, notify);
    }

    if (getConnectionBetween ((juce::uint32) source, sourceChannel, dstNode, dstChannel) != nullptr)
    {
        removeConnection ((juce::uint32) source, sourceChannel, dstNode, dstChannel);
        notifyIf (notify);
        return true;
    }

    return addConnection ((juce::uint32) source, dstNode, sourceChannel, dstChannel, notify);
}

bool Router::handleOutputMenuResult (juce::uint32 srcNode, int srcChannel, int menuItemId, bool adding, bool notify)
{
    if (menuItemId == 0)
        return false;

    if (menuItemId < 0)
    {
        disconnectOutput (srcNode, srcChannel, true, notify);
        return true;
    }

    int dest = 0, destChannel = 0;
    decodeMenuItemId (dest, destChannel, menuItemId);

    // The same rule seen from the source: fewer than two counted destinations are replaced,
    // otherwise the choice is toggled.
    if (! adding && countOutputConnections (srcNode, srcChannel) < 2)
    {
        disconnectOutput (srcNode, srcChannel, true, 0);
        return addConnection (srcNode, (juce::uint32) dest, srcChannel, destChannel, notify);
    }

    if (getConnectionBetween (srcNode, srcChannel, (juce::uint32) dest, destChannel) != nullptr)
    {
        removeConnection (srcNode, srcChannel, (juce::uint32) dest, destChannel);
        notifyIf (notify);
        return true;
    }

    return addConnection (srcNode, (juce::uint32) dest, srcChannel, destChannel, notify);
}

bool Router::handleMidiMenuResult (juce::uint32 nodeId, bool isInput, int menuItemId, bool notify)
{
    if (menuItemId <= 0)
        return false;

    // Unlike the audio menus, the item is the peer's node id itself, not a packed position and
    // channel. A choice toggles that one connection and leaves the others alone.
    const auto peer = (juce::uint32) menuItemId;
    const auto src = isInput ? peer : nodeId;
    const auto dst = isInput ? nodeId : peer;

    if (getConnectionBetween (src, midiChannelIndex, dst, midiChannelIndex) != nullptr)
    {
        // The receiver is told to end its notes before the connection goes, as in
        // disconnectMidiInput.
        if (auto* processor = asProcessor (getNodeForId (dst)))
            processor->getMidiProperties().allNotesOffPending.store (true);

        removeConnection (src, midiChannelIndex, dst, midiChannelIndex);
        notifyIf (notify);
        return true;
    }

    return addConnection (src, dst, midiChannelIndex, midiChannelIndex, notify);
}

//==============================================================================
std::unordered_set<juce::uint32> Router::reachableFrom (juce::uint32 nodeId, bool downstream) const
{
    const juce::ScopedLock sl (const_cast<Router*> (this)->getListLock());

    // The connections are sorted by source node: downstream walks use that
    // order directly; upstream walks index them by destination once.
    std::unordered_multimap<juce::uint32, juce::uint32> next;
    next.reserve ((size_t) connections.size());
    // Both directions fill the same kind of map, from the node being left to the node reached, so
    // the walk below needs no cases. Two nodes joined on several channels give several equal
    // entries.
    for (auto* c : connections)
    {
        if (downstream)
            next.emplace (c->sourceNodeId, c->destNodeId);
        else
            next.emplace (c->destNodeId, c->sourceNodeId);
    }

    std::unordered_set<juce::uint32> reached;
    std::vector<juce::uint32> toVisit { nodeId };

    while (! toVisit.empty())
    {
        const auto current = toVisit.back();
        toVisit.pop_back();

        auto range = next.equal_range (current);
        // insert reports true only for a node not met before, which keeps the walk finite. With A
        // to B, A to C, B to D and C to D, walking downstream from A gives B, C and D, and D is
        // visited once. The start node is in the result only if a path leads back to it.
        for (auto it = range.first; it != range.second; ++it)
            if (reached.insert (it->second).second)
                toVisit.push_back (it->second);
    }

    return reached;
}

bool Router::isConnected (PatchContainer* patch, juce::uint32 src, int srcCh, juce::uint32 dst, int dstCh) const
{
    // With a patch, the stored routing alone decides; the live graph is not consulted.
    return patch != nullptr ? patch->containsConnection (src, srcCh, dst, dstCh)
                            : getConnectionBetween (src, srcCh, dst, dstCh) != nullptr;
}

VrProcessorBase* Router::processorOf (const Node* node)
{
    return asProcessor (node);
}

//==============================================================================
juce::String Router::describePeer (juce::uint32 peerNode, int peerChannel, bool peerIsSource) const
{
    auto* node = getNodeForId (peerNode);
    // A stored patch can name a node that has since been removed; the text is then empty.
    if (node == nullptr)
        return {};

    if (peerChannel == midiChannelIndex)
    {
        if (auto* processor = asProcessor (node))
            return processor->getName() + (peerIsSource ? " MIDI Out" : " MIDI In");

        if (auto* device = dynamic_cast<MidiDeviceProcessor*> (node->getProcessor()))
            return device->getLabel();

        return {};
    }

    // The hardware nodes are tested before the general case so that their channels show the
    // device's names. Other peers read like "Amp Out 01" for channel 0 of a source called Amp.
    if (peerIsSource && peerNode == hardwareInputNodeId)
        return getHardwareInputName (peerChannel);

    if (! peerIsSource && peerNode == hardwareOutputNodeId)
        return getHardwareOutputName (peerChannel);

    if (auto* processor = asProcessor (node))
        return processor->getName() + (peerIsSource ? " Out " : " In ") + channelNumberText (peerChannel);

    return {};
}

void Router::getAudioConnectionText (juce::String& out, juce::uint32 nodeId, int channel, bool isInput,
                                     PatchContainer* patch) const
{
    const bool midi = channel == midiChannelIndex;

    if (isInput)
    {
        juce::Array<Connection> live;
        if (patch == nullptr)
            getConnectionsToInput (live, nodeId, channel);

        // The count decides the wording first; a peer is looked up only when there is exactly one,
        // so findConnectionTo below cannot come back empty.
        const int n = patch != nullptr ? patch->countSourcesOf (nodeId, channel) : live.size();

        if (n == 0)
            out = "Not Connected";
        else if (n > 1)
            out = "Summed from " + juce::String (n) + " sources";
        else if (patch != nullptr)
        {
            auto* point = patch->findConnectionTo (nodeId, channel);
            out = describePeer (point->outputNodeId, point->outputChannelId, true);
        }
        else
            out = describePeer (live.getReference (0).sourceNodeId, live.getReference (0).sourceChannelIndex, true);

        return;
    }

    juce::Array<Connection> live;
    int n = 0;

    if (patch != nullptr)
    {
        // Looks at the first entry of this output, so points held in a further entry of the same
        // source are not counted.
        auto* output = patch->findOutput (nodeId, channel);
        n = output != nullptr ? output->points.size() : 0;
    }
    else
    {
        getConnectionsFromOutput (live, nodeId, channel);
        // Keeps listening from showing up as routing: an output that feeds one processor and the
        // listen bus names the processor instead of "Split to 2".
        live.removeIf ([] (const Connection& c) { return c.destNodeId == listenBusNodeId; });
        n = live.size();
    }

    if (n == 0)
        out = "Not Connected";
    else if (n > 1)
        out = "Split to " + juce::String (n) + (midi ? " targets" : " destinations");
    else if (patch != nullptr)
    {
        // n is 1 here, so both the output and its first point exist.
        auto* point = patch->findOutput (nodeId, channel)->points.getFirst();
        out = describePeer (point->inputNodeId, point->inputChannelId, false);
    }
    else
        out = describePeer (live.getReference (0).destNodeId, live.getReference (0).destChannelIndex, false);
}

void Router::getMidiConnectionText (juce::String& out, juce::uint32 nodeId, bool isInput, PatchContainer* patch) const
{
    getAudioConnectionText (out, nodeId, midiChannelIndex, isInput, patch);
}

//==============================================================================
void Router::captureOutput (PatchContainer& patch, juce::uint32 nodeId, int channel, bool skipListenBus) const
{
    // Appended even when nothing leaves the channel. The empty entry records "not connected", so
    // that applying the patch without additive clears the output.
    auto& output = patch.appendOutput (nodeId, channel);

    juce::Array<Connection> leaving;
    getConnectionsFromOutput (leaving, nodeId, channel);

    for (const auto& c : leaving)
        if (! (skipListenBus && c.destNodeId == listenBusNodeId))
            output.points.add (new PatchPoint { c.sourceNodeId, c.sourceChannelIndex, c.destNodeId, c.destChannelIndex,
                                                false });
}

void Router::captureAudioPatch (PatchContainer& patch) const
{
    for (int i = 0; i < getNumNodes(); ++i)
    {
        auto* node = getNode (i);
        // Runs over audio channels only; the MIDI routing is captured by captureMidiPatch.
        for (int c = 0; c < node->getProcessor()->getTotalNumOutputChannels(); ++c)
            captureOutput (patch, node->nodeId, c, true);
    }
}

void Router::captureMidiPatch (PatchContainer& patch) const
{
    for (int i = 0; i < getNumNodes(); ++i)
        captureOutput (patch, getNode (i)->nodeId, midiChannelIndex, false);
}

void Router::captureProcessorAudioPatch (VrProcessorBase* processor, PatchContainer* patch) const
{
    if (processor == nullptr || patch == nullptr)
        return;

    const auto id = idOf (processor);
    // The leaving connections are stored one entry per output, the entering ones below one entry
    // per connection.
    for (int c = 0; c < processor->getTotalNumOutputChannels(); ++c)
        captureOutput (*patch, id, c, false);

    for (int c = 0; c < processor->getTotalNumInputChannels(); ++c)
    {
        juce::Array<Connection> entering;
        getConnectionsToInput (entering, id, c);

        for (const auto& e : entering)
            patch->appendOutput (e.sourceNodeId, e.sourceChannelIndex)
                .points.add (new PatchPoint { e.sourceNodeId, e.sourceChannelIndex, e.destNodeId, e.destChannelIndex, false });
    }
}

void Router::captureProcessorMidiPatch (VrProcessorBase* processor, PatchContainer* patch) const
{
    if (processor == nullptr || patch == nullptr)
        return;

    const auto id = idOf (processor);
    captureOutput (*patch, id, midiChannelIndex, false);

    juce::Array<Connection> entering;
    getConnectionsToInput (entering, id, midiChannelIndex);

    // These entries belong to other processors' outputs and list just the connection to this one,
    // which is why applyProcessorMidiPatch applies them additively.
    for (const auto& e : entering)
        patch->appendOutput (e.sourceNodeId, midiChannelIndex)
            .points.add (new PatchPoint { e.sourceNodeId, midiChannelIndex, id, midiChannelIndex, false });
}

void Router::applyPatch (PatchContainer* patch, SnapshotFilter* filter, bool notify, bool includingIsolated,
                         bool additive)
{
    if (patch == nullptr)
        return;

    // Asked for both ends, so a connection is made only if neither its source nor its destination
    // is filtered out or, without includingIsolated, isolated.
    const auto excluded = [&] (juce::uint32 node)
    {
        return (filter != nullptr && filter->isProcessorFiltered ((int) node))
            || (! includingIsolated && isIsolatedNode (node));
    };

    for (auto* output : patch->getOutputs())
    {
        // An output without a node would read as "connect nothing", which
        // clears the inputs it names: such an output is skipped.
        if (output->nodeId == 0 || excluded (output->nodeId))
            continue;

        // Clears only outputs that the patch lists; an output it does not mention keeps its
        // connections.
        if (! additive)
            disconnectOutput (output->nodeId, output->channelId, includingIsolated, 0);

        for (auto* p : output->points)
            if (p->inputNodeId != 0 && ! excluded (p->inputNodeId))
                addConnection (output->nodeId, p->inputNodeId, output->channelId, p->inputChannelId, 0);
    }

    if (notify)
        sendChangeMessage();
}

void Router::applyProcessorMidiPatch (juce::uint32 nodeId, PatchContainer* patch)
{
    // Both directions are cleared by hand because the additive apply below removes nothing.
    // Without additive, it would also cut the sources feeding this node off from their other
    // destinations.
    disconnectMidiInput (nodeId, 0);
    disconnectOutput (nodeId, midiChannelIndex, true, 0);
    applyPatch (patch, nullptr, true, false, true);
}
