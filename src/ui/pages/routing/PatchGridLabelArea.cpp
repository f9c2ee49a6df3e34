/*
 * Keeps an ordered, owned list of headers along one axis and converts between matrix cell numbers
 * and pairs of node id and channel. A change to the list, to a binding or to a visibility flag
 * ends in layoutNodes, which places the visible headers end to end and resizes the strip. Both
 * conversions read the resulting bounds, so they are right only after a layout. Stored settings
 * give the starting visibility; the setters change it later without writing the settings. Hover
 * changes arrive as messages from the matrix and reach the headers as pixel offsets.
 */
#include "ui/pages/routing/PatchGridLabelArea.h"

#include "base/ProgramSettings.h"
#include "engine/AudioCore.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/ids/SettingsKeys.h"
#include "engine/routing/Router.h"
#include "library/DataModule.h"
#include "look/ColourPalette.h"
#include "ui/pages/routing/PatchGirdHWProcessorNode.h"
#include "ui/pages/routing/PatchGirdProcessorNode.h"
#include "ui/pages/routing/PatchGridXpointArea.h"

namespace
{
constexpr int cell = PatchGridNode::cellSize;

bool setting (const juce::String& key)
{
    // A key that was never stored counts as true, so headers start out shown.
    return ProgramSettings::get().getBoolValue (key, true);
}

// Judged by the bound processor, not by the id: a chain's header that is unbound, or whose
// processor is gone, does not count as a chain.
bool isChainNode (PatchGridNode* node)
{
    auto* processorNode = dynamic_cast<PatchGirdProcessorNode*> (node);
    return processorNode != nullptr && dynamic_cast<ProcessorChain*> (processorNode->getProcessor()) != nullptr;
}
} // namespace

PatchGridLabelArea::PatchGridLabelArea (int sideToUse, DataModule* module) : side (sideToUse), dataModule (module)
{
    setName (isRows() ? "sourceLabels" : "destinationLabels");
}

PatchGridLabelArea::~PatchGridLabelArea() = default;

PatchGridNode* PatchGridLabelArea::findNode (int nodeId) const
{
    for (auto* node : nodes)
        if (node->getNodeId() == nodeId)
            return node;
    return nullptr;
}

void PatchGridLabelArea::addHardwareNode()
{
    auto* core = dataModule != nullptr ? dataModule->getAudioCore() : nullptr;
    const int id = (int) (isRows() ? Router::hardwareInputNodeId : Router::hardwareOutputNodeId);
    hardwareNode = new PatchGirdHWProcessorNode (id, side, core);
    nodes.insert (0, hardwareNode);
    addChildComponent (hardwareNode);
    // The flag has to be set before layoutNodes, which skips hidden headers; addChildComponent by
    // itself leaves the header hidden.
    hardwareNode->setVisible (setting (isRows() ? SettingsKeys::PatchGridShowHWI : SettingsKeys::PatchGridShowHWO));
    layoutNodes();
}

void PatchGridLabelArea::addProcessorNode (VrProcessorBase* processor, int place)
{
    if (processor == nullptr)
        return;

    auto* core = dataModule != nullptr ? dataModule->getAudioCore() : nullptr;
    const int id = processor->getProcessorId();
    auto* node = new PatchGirdProcessorNode (id, side, core);
    nodes.insert (place, node);

    // Without a graph node the header stays unbound: it still takes its place in the list, has no
    // channels and is one cell long until rebindProcessorNodes finds it by id.
    if (core != nullptr && core->getRouter().getNodeForId ((juce::uint32) id) != nullptr)
        node->bindTo (processor);

    bool visible = true;
    if (dynamic_cast<ProcessorChain*> (processor) != nullptr)
        visible = setting (isRows() ? SettingsKeys::PatchGridShowChainOut : SettingsKeys::PatchGridShowChainIn);
    else if (id == (int) Router::audioCueEngineNodeId)
        visible = setting (SettingsKeys::PatchGridShowAudioCue);

    addChildComponent (node);
    node->setVisible (visible);
    layoutNodes();
}

int PatchGridLabelArea::removeProcessorNode (int nodeId)
{
    for (int i = 0; i < nodes.size(); ++i)
        if (auto* node = nodes.getUnchecked (i); node != hardwareNode && node->getNodeId() == nodeId)
        {
            nodes.remove (i);
            layoutNodes();
            return i;
        }
    return -1;
}

void PatchGridLabelArea::removeStaleNodes()
{
    auto* core = dataModule != nullptr ? dataModule->getAudioCore() : nullptr;

    // Runs backwards so that a removal shifts only entries already looked at. Unbound headers go
    // too, and with no core every processor header goes.
    for (int i = nodes.size(); --i >= 0;)
    {
        auto* node = dynamic_cast<PatchGirdProcessorNode*> (nodes.getUnchecked (i));
        if (node == nullptr)
            continue;

        auto* processor = node->getProcessor();
        auto* graphNode = core != nullptr ? core->getRouter().getNodeForId ((juce::uint32) node->getNodeId()) : nullptr;
        // The id alone is not enough: the graph may hold a different processor under the same id,
        // and this header would then show the wrong one.
        if (processor == nullptr || graphNode == nullptr || graphNode->getProcessor() != processor)
            nodes.remove (i);
    }
    layoutNodes();
}

void PatchGridLabelArea::rebindProcessorNodes (VrProcessorBase* processor)
{
    if (processor == nullptr)
        return;

    for (auto* node : nodes)
        if (auto* processorNode = dynamic_cast<PatchGirdProcessorNode*> (node))
            if (processorNode->getNodeId() == processor->getProcessorId())
                processorNode->bindTo (processor);
    layoutNodes();
}

void PatchGridLabelArea::setHardwareNodeVisible (bool visible)
{
    for (auto* node : nodes)
        if (node->getNodeId() == (int) Router::hardwareInputNodeId
            || node->getNodeId() == (int) Router::hardwareOutputNodeId)
            node->setVisible (visible);
    layoutNodes();
}

void PatchGridLabelArea::setChainNodesVisible (bool visible)
{
    for (auto* node : nodes)
        if (isChainNode (node))
            node->setVisible (visible);
    layoutNodes();
}

void PatchGridLabelArea::setAudioCueNodeVisible (bool visible)
{
    for (auto* node : nodes)
        if (node->getNodeId() == (int) Router::audioCueEngineNodeId)
            node->setVisible (visible);
    layoutNodes();
}

// With visible headers of 2 and 3 channels, cell 3 is pixel 75; the second header starts at 50, so
// the result is its id and channel (75 - 50) / 25 = 1. When no header covers the cell, channel is
// left untouched, so only a non-zero id makes it meaningful.
int PatchGridLabelArea::getNodeAndChannelAt (int cellIndex, int& channel) const
{
    const int position = cellIndex * cell;
    for (auto* node : nodes)
    {
        if (! node->isVisible())
            continue;
        const int start = isRows() ? node->getY() : node->getX();
        const int length = isRows() ? node->getHeight() : node->getWidth();
        if (position >= start && position < start + length)
        {
            channel = (position - start) / cell;
            return node->getNodeId();
        }
    }
    return 0;
}

// The inverse of getNodeAndChannelAt: channel 1 of a header starting at pixel 50 gives (25 + 50) /
// 25 = 3.
int PatchGridLabelArea::getCellIndexFor (int nodeId, int channel) const
{
    for (auto* node : nodes)
        if (node->getNodeId() == nodeId)
        {
            if (! node->isVisible())
                return -1;
            return (channel * cell + (isRows() ? node->getY() : node->getX())) / cell;
        }
    return -1;
}

// The closing setSize calls resized, which comes back here once; the second pass reaches the same
// length, and an unchanged size triggers no further call. The resize is also what the matrix
// listens for to match its own size.
void PatchGridLabelArea::layoutNodes()
{
    int position = 0;
    for (auto* node : nodes)
    {
        if (! node->isVisible())
            continue;
        const int length = node->getLength();
        if (isRows())
            node->setBounds (0, position, getWidth(), length);
        else
            node->setBounds (position, 0, length, getHeight());
        position += length;
    }

    if (isRows())
        setSize (getWidth(), position);
    else
        setSize (position, getHeight());
}

void PatchGridLabelArea::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* matrix = dynamic_cast<PatchGridXpointArea*> (source);
    if (matrix == nullptr)
        return;

    // Change messages are asynchronous and may be merged, so the current cell is read from the
    // matrix rather than carried by the message.
    const int hovered = isRows() ? matrix->getHoveredRow() : matrix->getHoveredColumn();
    int channel = 0;
    const int id = hovered >= 0 ? getNodeAndChannelAt (hovered, channel) : 0;

    for (auto* node : nodes)
    {
        const bool covers = id != 0 && node->getNodeId() == id && node->isVisible();
        const int start = isRows() ? node->getY() : node->getX();
        // Row 3 over a header starting at 50 gives offset 25, its second cell. The other headers
        // get -1, which clears the band they showed before.
        node->setHighlightOffset (covers ? hovered * cell - start : -1);
    }
}

void PatchGridLabelArea::paint (juce::Graphics& g)
{
    g.fillAll (colourRowDark);
}

void PatchGridLabelArea::resized()
{
    layoutNodes();
}
