#pragma once

#include "engine/processors/HardwareChannelNames.h"
#include "engine/graph/AudioProcessorGraphMultiThreaded.h"
#include "engine/routing/PatchContainer.h"
#include <functional>
#include <unordered_set>

class SnapshotFilter;
class VrProcessorBase;

/** The project's routing layer on the engine's graph: the one place where
    audio and MIDI connections between hardware, chains, stand-alone
    plug-ins, MIDI devices, the listen bus and the audio-cue engine are made
    and broken.

    No connection may close a loop.  Operations that take a notify argument
    send one asynchronous change message when it is set (bulk operations
    pass false and send one message at the end), so routing views and the
    project hear of every edit.  The menu item ids and what a pick from a
    routing menu does, the connection texts for one channel, and the
    capture and re-application of whole routings (PatchContainer) live
    here too; the menus themselves are built by the user interface.

    Message thread only. */
class Router : public AudioProcessorGraphMultiThreaded,
               public juce::ChangeBroadcaster
{
public:
    using Connection = AudioProcessorGraphMultiThreaded::Connection;

    Router();
    ~Router() override;

    //==========================================================================
    /** Where the names the user sees for the hardware channels come from
        (the audio core); without it a channel is named by its number. */
    void setHardwareChannelNames (const HardwareChannelNames* names) noexcept { hardwareNames = names; }
    juce::String getHardwareInputName (int channel) const;
    juce::String getHardwareOutputName (int channel) const;

    //==========================================================================
    /** Connects one channel.  Source node 0 means "nothing": the input is
        cleared and the result is true.  Refused (false): a missing node, a
        loop, a channel out of range, a connection already there. */
    bool addConnection (juce::uint32 srcNode, juce::uint32 dstNode, int srcChannel, int dstChannel, int notify);

    void disconnectInput (juce::uint32 nodeId, int channel, int notify);
    /** Without includingIsolated the connections into isolated processors stay. */
    void disconnectOutput (juce::uint32 nodeId, int channel, bool includingIsolated, int notify);

    /** The node's processor is a VrProcessorBase with its isolate flag set. */
    bool isIsolatedNode (juce::uint32 nodeId) const;

    /** Connections leaving the output channel, not counting the listen bus. */
    int countOutputConnections (juce::uint32 nodeId, int channel) const;

    void getConnectionsToInput (juce::Array<Connection>& out, juce::uint32 nodeId, int channel) const;
    void getConnectionsFromOutput (juce::Array<Connection>& out, juce::uint32 nodeId, int channel) const;

    //==========================================================================
    void connectMidi (juce::uint32 srcNode, juce::uint32 dstNode, bool exclusive, int notify);
    /** Arms the processor's all-notes-off first, so that no note hangs. */
    void disconnectMidiInput (juce::uint32 nodeId, int notify);
    void connectMidiFromExclusive (juce::uint32 srcNode, juce::uint32 dstNode, bool exclusive, int notify);

    /** Every connection into the hardware outputs; no change message. */
    void disconnectHardwareOutputs();

    void copyInputConnections (VrProcessorBase* from, VrProcessorBase* to, bool notify);
    void copyOutputConnections (VrProcessorBase* from, VrProcessorBase* to, bool notify);
    void disconnectAllOutputs (VrProcessorBase* processor, bool notify);
    /** Output i of from into input i of to, for every i both have. */
    void connectInSeries (VrProcessorBase* from, VrProcessorBase* to, bool notify);

    /** After a node changed its channel layout: removes every connection
        that no longer fits, then prepares the node again at once. */
    void removeInvalidConnections (juce::uint32 nodeId);

    //==========================================================================
    /** Audio menu item ids: channel c of the node at index i of the node
        list is (i + 1) * 0x10000 + c; "Not Connected" is -1.  A MIDI item's
        id is the peer's node id. */
    static constexpr int notConnectedItemId = -1;
    static int encodeMenuItemId (int nodeIndex, int channel) noexcept { return ((nodeIndex + 1) << 16) + channel; }

    /** For ids above 0: the node at index (id >> 16) - 1 (0 when none) and
        the low 16 bits as channel; other ids leave the outputs alone. */
    void decodeMenuItemId (int& nodeIdOut, int& channelOut, int menuItemId) const;

    /** Unless adding (Shift or Command held at the pick, which the user
        interface reads) a pick replaces the single (or no) current
        connection; otherwise it toggles. */
    bool handleInputMenuResult (juce::uint32 dstNode, int dstChannel, int menuItemId, bool adding, bool notify);
    bool handleOutputMenuResult (juce::uint32 srcNode, int srcChannel, int menuItemId, bool adding, bool notify);
    /** Toggles the MIDI connection between the node and the peer picked. */
    bool handleMidiMenuResult (juce::uint32 nodeId, bool isInput, int menuItemId, bool notify);

    /** Whether src feeds dst: in the patch when one is given, else in the graph. */
    bool isConnected (PatchContainer* patchOrNull, juce::uint32 src, int srcCh, juce::uint32 dst, int dstCh) const;

    /** Every node that the given node feeds (downstream) or that feeds it
        (upstream), found in one pass over the connections: the peers a
        routing menu cannot offer without closing a loop. */
    std::unordered_set<juce::uint32> reachableFrom (juce::uint32 nodeId, bool downstream) const;

    /** The node's processor when it is a routable one, else null. */
    static VrProcessorBase* processorOf (const Node* node);

    void getAudioConnectionText (juce::String& out, juce::uint32 nodeId, int channel, bool isInput,
                                 PatchContainer* patchOrNull) const;
    void getMidiConnectionText (juce::String& out, juce::uint32 nodeId, bool isInput,
                                PatchContainer* patchOrNull) const;

    //==========================================================================
    void captureAudioPatch (PatchContainer& patch) const;
    void captureMidiPatch (PatchContainer& patch) const;
    void captureProcessorAudioPatch (VrProcessorBase* processor, PatchContainer* patch) const;
    void captureProcessorMidiPatch (VrProcessorBase* processor, PatchContainer* patch) const;

    /** Re-applies a stored routing output by output.  Outputs of filtered
        (and, unless included, isolated) processors are skipped, as are
        outputs without a node; unless additive an output is cleared before
        its points are connected.  What the graph refuses is left out. */
    void applyPatch (PatchContainer* patch, SnapshotFilter* filterOrNull, bool notify, bool includingIsolated,
                     bool additive);
    void applyProcessorMidiPatch (juce::uint32 nodeId, PatchContainer* patch);

    /** Two digits below 10 ("01" .. "09"), plain from 10 on: the text for
        channel index + 1. */
    static juce::String channelNumberText (int channelIndex);

private:
    void notifyIf (int notify) { if (notify != 0) sendChangeMessage(); }
    void removeConnectionsWhere (const std::function<bool (const Connection&)>& shouldRemove);
    juce::String describePeer (juce::uint32 peerNode, int peerChannel, bool peerIsSource) const;
    void captureOutput (PatchContainer& patch, juce::uint32 nodeId, int channel, bool skipListenBus) const;

    const HardwareChannelNames* hardwareNames = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Router)
};
