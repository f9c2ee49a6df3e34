/*
 * Keeps a routing as a list of outputs, each owning the points that leave it, and answers queries
 * by walking that list. addConnection looks for an entry of the source before creating one, but
 * appendOutput and readFromValueTree append without looking, so one source can have several
 * entries. findOutput then sees just the first of them, while searches through the points see them
 * all. Edits made without a change message leave it to the caller to announce them.
 */
#include "engine/routing/PatchContainer.h"
#include "engine/ids/ProjectIds.h"

namespace
{
// An id such as 4000000000, too big for an int, comes back unchanged because it is read as 64 bits
// before it is narrowed.
juce::uint32 readNodeId (const juce::ValueTree& tree, const juce::Identifier& id)
{
    // Stored as a 64-bit integer holding an unsigned 32-bit value.
    return (juce::uint32) (juce::int64) tree.getProperty (id, 0);
}
} // namespace

// Does not look for an existing entry: two calls with the same source give two. The container owns
// the result, and the reference holds until that output is removed.
PatchOutput& PatchContainer::appendOutput (juce::uint32 nodeId, int channelId)
{
    auto* output = outputs.add (new PatchOutput());
    output->nodeId = nodeId;
    output->channelId = channelId;
    return *output;
}

PatchOutput* PatchContainer::findOutput (juce::uint32 srcNode, int srcChannel) const
{
    for (auto* output : outputs)
        if (output->nodeId == srcNode && output->channelId == srcChannel)
            return output;

    return nullptr;
}

// Compares the source stored in the points, not that of the output holding them, so a connection
// is found in whichever entry it sits.
bool PatchContainer::containsConnection (juce::uint32 srcNode, int srcChannel, juce::uint32 dstNode,
                                         int dstChannel) const
{
    for (auto* output : outputs)
        for (auto* p : output->points)
            if (p->outputNodeId == srcNode && p->outputChannelId == srcChannel && p->inputNodeId == dstNode
                && p->inputChannelId == dstChannel)
                return true;

    return false;
}

void PatchContainer::addConnection (juce::uint32 srcNode, int srcChannel, juce::uint32 dstNode, int dstChannel)
{
    if (! containsConnection (srcNode, srcChannel, dstNode, dstChannel))
    {
        auto* output = findOutput (srcNode, srcChannel);
        if (output == nullptr)
            output = &appendOutput (srcNode, srcChannel);

        // The array takes ownership of the point. isMidi stays false here even on the MIDI
        // channel.
        output->points.add (new PatchPoint { srcNode, srcChannel, dstNode, dstChannel, false });
    }

    sendChangeMessage();
}

void PatchContainer::removeConnectionTo (juce::uint32 dstNode, int dstChannel, bool notify)
{
    for (auto* output : outputs)
        for (int i = 0; i < output->points.size(); ++i)
        {
            auto* p = output->points.getUnchecked (i);
            if (p->inputNodeId == dstNode && p->inputChannelId == dstChannel)
            {
                // Deletes p, so the search must end here; an input summed from three sources takes
                // three calls. An output left without points stays in the list.
                output->points.remove (i);
                if (notify)
                    sendChangeMessage();
                return;
            }
        }
}

void PatchContainer::removeOutput (juce::uint32 srcNode, int srcChannel, bool notify)
{
    // Deletes the output, so pointers to it or its points are invalid afterwards. A second entry
    // of the same source remains.
    if (auto* output = findOutput (srcNode, srcChannel))
        outputs.removeObject (output);

    if (notify)
        sendChangeMessage();
}

void PatchContainer::removeMidiConnection (juce::uint32 srcNode, juce::uint32 dstNode)
{
    constexpr int midi = 4096;
    if (auto* output = findOutput (srcNode, midi))
        for (int i = 0; i < output->points.size(); ++i)
        {
            auto* p = output->points.getUnchecked (i);
            if (p->inputNodeId == dstNode && p->inputChannelId == midi)
            {
                output->points.remove (i);
                return;
            }
        }
}

// Counts points, not distinct sources: a connection held in two entries counts twice.
int PatchContainer::countSourcesOf (juce::uint32 dstNode, int dstChannel) const
{
    int count = 0;
    for (auto* output : outputs)
        for (auto* p : output->points)
            if (p->inputNodeId == dstNode && p->inputChannelId == dstChannel)
                ++count;

    return count;
}

PatchPoint* PatchContainer::findConnectionTo (juce::uint32 dstNode, int dstChannel) const
{
    for (auto* output : outputs)
        for (auto* p : output->points)
            if (p->inputNodeId == dstNode && p->inputChannelId == dstChannel)
                return p;

    return nullptr;
}

// An output without points gives null here, although findOutput finds it.
PatchPoint* PatchContainer::findConnectionFrom (juce::uint32 srcNode, int srcChannel) const
{
    for (auto* output : outputs)
        for (auto* p : output->points)
            if (p->outputNodeId == srcNode && p->outputChannelId == srcChannel)
                return p;

    return nullptr;
}

void PatchContainer::writeToValueTree (juce::ValueTree& tree) const
{
    for (auto* output : outputs)
    {
        // Outputs without points are written too: in a patch that is applied, an empty output
        // means "disconnect this".
        juce::ValueTree outputTree (ProjectIds::outputs);
        outputTree.setProperty (ProjectIds::nodeId, (juce::int64) output->nodeId, nullptr);
        outputTree.setProperty (ProjectIds::channelId, output->channelId, nullptr);

        for (auto* p : output->points)
        {
            juce::ValueTree pointTree (ProjectIds::point);
            pointTree.setProperty (ProjectIds::outputNodeId, (juce::int64) p->outputNodeId, nullptr);
            pointTree.setProperty (ProjectIds::outputChannelId, p->outputChannelId, nullptr);
            pointTree.setProperty (ProjectIds::inputNodeId, (juce::int64) p->inputNodeId, nullptr);
            pointTree.setProperty (ProjectIds::inputChannelId, p->inputChannelId, nullptr);
            pointTree.setProperty (ProjectIds::isMidi, p->isMidi, nullptr);
            outputTree.appendChild (pointTree, nullptr);
        }

        tree.appendChild (outputTree, nullptr);
    }
}

void PatchContainer::readFromValueTree (const juce::ValueTree& tree)
{
    // Adds to what is already held; call clear first to replace it.
    for (const auto& outputTree : tree)
    {
        auto& output = appendOutput (readNodeId (outputTree, ProjectIds::nodeId),
                                     (int) outputTree.getProperty (ProjectIds::channelId, 0));

        for (const auto& pointTree : outputTree)
            output.points.add (new PatchPoint { readNodeId (pointTree, ProjectIds::outputNodeId),
                                                (int) pointTree.getProperty (ProjectIds::outputChannelId, 0),
                                                readNodeId (pointTree, ProjectIds::inputNodeId),
                                                (int) pointTree.getProperty (ProjectIds::inputChannelId, 0),
                                                (bool) pointTree.getProperty (ProjectIds::isMidi, false) });
    }
}
