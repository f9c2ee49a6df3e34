#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

/** One stored connection: a copy of a graph connection (source node and
    channel, destination node and channel).  isMidi is kept as read from a
    file and written back; nothing depends on it. */
struct PatchPoint
{
    juce::uint32 outputNodeId = 0;
    int outputChannelId = 0;
    juce::uint32 inputNodeId = 0;
    int inputChannelId = 0;
    bool isMidi = false;
};

/** Every stored connection that leaves one output channel (4096 for MIDI). */
struct PatchOutput
{
    juce::uint32 nodeId = 0;
    int channelId = 0;
    juce::OwnedArray<PatchPoint> points;
};

/** A stored audio or MIDI routing, kept by global snapshots, routing cues,
    plug-in replacement and the routing editors, and applied by the router.
    Message thread only. */
class PatchContainer : public juce::ChangeBroadcaster
{
public:
    PatchContainer() = default;
    ~PatchContainer() override = default;

    const juce::OwnedArray<PatchOutput>& getOutputs() const noexcept { return outputs; }

    /** Appends an output (no change message); the router's captures use it. */
    PatchOutput& appendOutput (juce::uint32 nodeId, int channelId);

    bool containsConnection (juce::uint32 srcNode, int srcChannel, juce::uint32 dstNode, int dstChannel) const;

    /** Unless it is held already, appends the point to the output of that
        source (created when missing).  Always sends a change message. */
    void addConnection (juce::uint32 srcNode, int srcChannel, juce::uint32 dstNode, int dstChannel);

    /** Removes the first point that ends at the input; with notify and a
        point removed, a change message. */
    void removeConnectionTo (juce::uint32 dstNode, int dstChannel, bool notify);

    /** Removes the first output of that node and channel with its points;
        with notify a change message, even when nothing was removed. */
    void removeOutput (juce::uint32 srcNode, int srcChannel, bool notify);

    /** Removes the MIDI point src -> dst; no change message. */
    void removeMidiConnection (juce::uint32 srcNode, juce::uint32 dstNode);

    int countSourcesOf (juce::uint32 dstNode, int dstChannel) const;
    PatchPoint* findConnectionTo (juce::uint32 dstNode, int dstChannel) const;
    PatchPoint* findConnectionFrom (juce::uint32 srcNode, int srcChannel) const;
    PatchOutput* findOutput (juce::uint32 srcNode, int srcChannel) const;

    /** Deletes every output; no change message. */
    void clear() { outputs.clear(); }

    /** One "outputs" child per output, each with its "point" children. */
    void writeToValueTree (juce::ValueTree& tree) const;

    /** Appends every child of the tree (whatever its type) as an output,
        its children as points; missing properties read as 0. */
    void readFromValueTree (const juce::ValueTree& tree);

private:
    juce::OwnedArray<PatchOutput> outputs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchContainer)
};
