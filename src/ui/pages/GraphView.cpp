/*
 * Draws the routing graph as boxes and wires and turns mouse edits back into router connections.
 * Boxes come and go through the processor callbacks and the change messages of the audio core and
 * MIDI handler, while updateConnectors compares the wires with the router's connection list. Boxes
 * must therefore be brought up to date before wires, because a connection with a missing box gets
 * no wire. A wire end with node id 0 is loose and follows the mouse until endWireDrag offers it to
 * the router. Removed boxes and wires move to a retired list, which an asynchronous update
 * empties. Stored places for boxes that do not exist yet wait by node id until addNode uses them.
 */
#include "ui/pages/GraphView.h"

#include "base/PromptService.h"
#include "engine/AudioCore.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/ids/ProjectIds.h"
#include "engine/midi/MidiHandler.h"
#include "engine/routing/Router.h"
#include "library/DataModule.h"
#include "library/plugins/PluginSlots.h"
#include "library/plugins/PluginManager.h"
#include "look/ColourPalette.h"
#include "ui/pages/routing/HardwareNode.h"
#include "ui/pages/routing/IOpinComp.h"
#include "ui/pages/routing/ProcessorView.h"
#include "ui/plugins/PluginWindowManager.h"

namespace
{
// These names are the stored format. If NodeId were renamed, ids in existing projects would read
// as 0 and restoreNodePositions would skip their entries.
const juce::Identifier nodesType { "Nodes" };
const juce::Identifier nodeIdProperty { "NodeId" };
const juce::Identifier xPosProperty { "XPos" };
const juce::Identifier yPosProperty { "YPos" };

/** Stored positions beyond this are taken as this: a damaged file cannot
    blow the canvas up past what a component can be. */
constexpr double positionLimit = 100000.0;

// Turns a stored coordinate into a whole pixel. Text and numbers are both accepted, since a tree
// read back from XML holds its properties as strings: "12.7" gives 12 and "1e9" gives 100000.
int readPosition (const juce::var& value)
{
    const auto number = value.isString() ? value.toString().getDoubleValue() : static_cast<double> (value);
    // Must come before the cast: converting NaN to int is undefined, and jlimit would not catch
    // it.
    if (! std::isfinite (number))
        return 0;
    return (int) juce::jlimit (-positionLimit, positionLimit, number);
}

constexpr auto midiChannel = AudioProcessorGraphMultiThreaded::midiChannelIndex;
} // namespace

GraphView::GraphView (DataModule* module, Router* graphRouter, PluginWindowManager* manager)
    : dataModule (module), router (graphRouter), windowManager (manager)
{
    setName ("GraphView");
    // An opaque component has to fill its whole area, which paint does with a single fillAll.
    setOpaque (true);

    auto* core = dataModule != nullptr ? dataModule->getAudioCore() : nullptr;
    if (dataModule != nullptr)
        dataModule->addProcessorAddRemoveListener (this);
    if (router != nullptr)
        router->addChangeListener (this);
    if (core != nullptr)
    {
        core->addChangeListener (this);
        core->getMidiHandler().addChangeListener (this);
    }
    if (windowManager != nullptr)
        windowManager->pluginSelection.addChangeListener (this);

    // The size has to be set before the boxes are placed: the output box takes its x from
    // getWidth(), here 800 - 100 = 700.
    setSize (800, 600);

    // The order of these four calls matters, because the positions below refer to earlier boxes by
    // list place: getFirst() is the hardware input and nodes[2] the audio-cue box. Each
    // setTopLeftPosition replaces the default place that addNode has just chosen.
    addHardwareNode ((int) Router::hardwareInputNodeId, TRANS ("Audio Hardware"));
    nodes.getLast()->setTopLeftPosition (5, 5);
    addHardwareNode ((int) Router::hardwareOutputNodeId, TRANS ("Audio Hardware"));
    nodes.getLast()->setTopLeftPosition (getWidth() - 100, 5);
    addHardwareNode ((int) Router::audioCueEngineNodeId, TRANS ("From Audio Cues"));
    nodes.getLast()->setTopLeftPosition (5, nodes.getFirst()->getBottom() + 5);
    addHardwareNode ((int) Router::listenBusNodeId, TRANS ("From the Listen Bus"));
    nodes.getLast()->setTopLeftPosition (5, nodes[2]->getBottom() + 5);

    addAndMakeVisible (lasso);
    nodeSelection.addChangeListener (this);

    // What the rig holds already: MIDI devices, stand-alone plug-ins, chains.
    addMidiDeviceNodes();
    if (dataModule != nullptr)
    {
        // Uses the same entry point as later announcements, so plug-ins that are not graph nodes
        // are filtered out here too.
        for (auto* plugin : dataModule->getPluginManager().getLoadedPlugins())
            processorAdded (plugin);
        if (core != nullptr)
            for (int i = 0; i < core->getChainManager().getNumChains(); ++i)
                processorAdded (core->getChainManager().getChain (i));
    }
    // Comes last, since a connection gets a wire only when both of its boxes are on the canvas.
    updateConnectors();
}

GraphView::~GraphView()
{
    // A pending update must not fire into a canvas that is being destroyed; the retired list is
    // emptied by hand below instead.
    cancelPendingUpdate();
    nodeSelection.removeChangeListener (this);

    auto* core = dataModule != nullptr ? dataModule->getAudioCore() : nullptr;
    if (dataModule != nullptr)
        dataModule->removeProcessorAddRemoveListener (this);
    if (router != nullptr)
        router->removeChangeListener (this);
    if (core != nullptr)
    {
        core->removeChangeListener (this);
        core->getMidiHandler().removeChangeListener (this);
    }
    if (windowManager != nullptr)
        windowManager->pluginSelection.removeChangeListener (this);

    removeChildComponent (&lasso);
    // The pointer does not own the wire, so it is cleared before the list deletes what it points
    // to.
    draggedWire = nullptr;
    wires.clear();
    for (auto* node : nodes)
        node->detach();
    nodes.clear();
    retired.clear();
}

//==============================================================================
float GraphView::getScale() const noexcept
{
    // applyScale sets the same scale on both axes, so the horizontal factor is the whole zoom.
    return getTransform().mat00;
}

// The factor multiplies the current zoom, and the result is held between minScale and maxScale.
// One step in and one step out give 1.1 * 0.9 = 0.99, not exactly 1.
void GraphView::applyScale (float factor)
{
    // Gesture factors arrive here unchecked; zero, a negative or NaN would leave a transform that
    // cannot be used.
    if (! std::isfinite (factor) || factor <= 0.0f)
        return;
    const float scale = juce::jlimit (minScale, maxScale, getScale() * factor);
    setTransform (juce::AffineTransform::scale (scale));
    // The canvas keeps its own size when zoomed, but the parent has to be resized to the new
    // zoomed bounds.
    updateSize();
}

void GraphView::zoomIn()
{
    applyScale (1.1f);
}

void GraphView::zoomOut()
{
    applyScale (0.9f);
}

//==============================================================================
void GraphView::addHardwareNode (int nodeId, const juce::String& typeText)
{
    auto* node = new HardwareNode (nodeId, router, this);
    node->setTypeText (typeText);
    addNode (node);
}

// Takes ownership of the box. It must be in the list before findFreePosition runs, which finds the
// preceding box by index. A place waiting for this node id wins over the default one and is used
// once.
void GraphView::addNode (NodeBase* node)
{
    if (node == nullptr)
        return;
    nodes.add (node);
    addAndMakeVisible (node);

    auto position = findFreePosition (node);
    if (const auto saved = pendingPositions.find (node->getNodeId()); saved != pendingPositions.end())
    {
        position = saved->second;
        pendingPositions.erase (saved);
    }
    node->setTopLeftPosition (position);
    updateSize();
}

// Stacks a box 25 pixels below the one before it in the list. When that one ends at 876 or lower,
// a new column starts 35 pixels to its right at y 5. A previous bottom of 500 gives y 525.
juce::Point<int> GraphView::findFreePosition (NodeBase* node)
{
    const int index = nodes.indexOf (node);
    if (index > 0)
    {
        const auto previous = nodes.getUnchecked (index - 1)->getBoundsInParent();
        if (previous.getBottom() >= 876)
            return { previous.getRight() + 35, 5 };
        return { previous.getX(), previous.getBottom() + 25 };
    }

    // With no box before it, a random point is tried and moved down 100 pixels at a time until no
    // other component is there. The box itself is already a child, so it does not count as an
    // obstacle.
    auto& random = juce::Random::getSystemRandom();
    juce::Point<int> point (random.nextInt (500), random.nextInt (500));
    for (auto* c = getComponentAt (point); c != nullptr && c != this && c != node; c = getComponentAt (point))
        point.y += 100;
    return point;
}

// Works out the canvas size from the box edges: a lowest edge of 590 keeps the height at 600, a
// single box ending at 650 makes it 750.
void GraphView::updateSize()
{
    int w = 800, h = 600;
    for (auto* node : nodes)
        if (node->getBottom() > h)
            h = node->getBottom() + 100;
    for (auto* node : nodes)
        if (node->getRight() > w)
            w = node->getRight() + 100;

    // The size is only set when it differs, but the parent is updated either way, because a zoom
    // changes the outer bounds and not the canvas size.
    if (w != getWidth() || h != getHeight())
        setSize (w, h);

    if (auto* container = getParentComponent())
    {
        // These bounds include the zoom transform: an 800 x 600 canvas at zoom 0.5 makes the
        // container 400 x 300.
        const auto zoomed = getBoundsInParent();
        container->setSize (zoomed.getWidth(), zoomed.getHeight());
    }
}

NodeBase* GraphView::findNode (int nodeId) const
{
    // Id 0 marks the loose end of a wire being dragged, so it must never match a box.
    if (nodeId == 0)
        return nullptr;
    for (auto* node : nodes)
        if (node->getNodeId() == nodeId)
            return node;
    return nullptr;
}

ConnectorComponent* GraphView::findWire (int sourceNode, int sourceChannel, int destinationNode,
                                         int destinationChannel) const
{
    for (auto* wire : wires)
        if (wire->getSourceNode() == sourceNode && wire->getSourceChannel() == sourceChannel
            && wire->getDestinationNode() == destinationNode && wire->getDestinationChannel() == destinationChannel)
            return wire;
    return nullptr;
}

//==============================================================================
void GraphView::retireNode (NodeBase* node)
{
    // Deselected first, so that the selection does not keep a pointer to a box that is about to be
    // deleted.
    nodeSelection.deselect (node);
    // False means remove without deleting: ownership passes from the box list to the retired list.
    // The box may be the very component whose mouse handler is running, so deleting it here could
    // pull it out from under that handler.
    nodes.removeObject (node, false);
    node->detach();
    node->setVisible (false);
    removeChildComponent (node);
    retired.add (node);
    triggerAsyncUpdate();
}

void GraphView::retireWire (ConnectorComponent* wire)
{
    // With the pointer cleared, further dragWire and endWireDrag calls for this gesture return at
    // once.
    if (draggedWire == wire)
        draggedWire = nullptr;
    wires.removeObject (wire, false);
    wire->setVisible (false);
    removeChildComponent (wire);
    retired.add (wire);
    triggerAsyncUpdate();
}

void GraphView::removeWiresAt (int nodeId)
{
    // Runs backwards because retireWire takes the wire out of the list being walked.
    for (int i = wires.size(); --i >= 0;)
        if (auto* wire = wires.getUnchecked (i); wire->getSourceNode() == nodeId || wire->getDestinationNode() == nodeId)
            retireWire (wire);
}

void GraphView::handleAsyncUpdate()
{
    // Called from the message loop after the event that retired these components. Several
    // retirements before then share one call.
    retired.clear();
}

// Keeps a box only while the router still has its node and, for a MIDI device, while that device
// is enabled. The boxes that stay refresh their processor, since the one behind an id may have
// changed.
void GraphView::removeStaleNodes()
{
    nodeSelection.deselectAll();
    auto* midi = dataModule != nullptr && dataModule->getAudioCore() != nullptr
                     ? &dataModule->getAudioCore()->getMidiHandler()
                     : nullptr;

    // Walks a copy, because retireNode changes the list.
    for (auto* node : juce::Array<NodeBase*> (nodes.begin(), nodes.size()))
    {
        bool stays = router != nullptr && router->getNodeForId ((juce::uint32) node->getNodeId()) != nullptr;
        if (stays && midi != nullptr)
            if (auto* device = midi->findDeviceById (node->getNodeId()))
                stays = device->isEnabled();

        if (stays)
            node->refreshProcessor();
        else
        {
            removeWiresAt (node->getNodeId());
            retireNode (node);
        }
    }
}

// Works in two passes: wires without a matching connection or box are retired, then connections
// without a wire get one. Wires that still match are kept, so repeated calls create no duplicates.
void GraphView::updateConnectors()
{
    if (router == nullptr)
        return;

    for (int i = wires.size(); --i >= 0;)
    {
        auto* wire = wires.getUnchecked (i);
        // A wire in mid-drag can have a loose end and no connection in the router; it would be
        // retired under the mouse.
        if (wire == draggedWire)
            continue;

        const bool held = router->getConnectionBetween ((juce::uint32) wire->getSourceNode(), wire->getSourceChannel(),
                                                        (juce::uint32) wire->getDestinationNode(),
                                                        wire->getDestinationChannel())
                       != nullptr;
        if (held && findNode (wire->getSourceNode()) != nullptr && findNode (wire->getDestinationNode()) != nullptr)
            wire->updateIfMoved();
        else
            retireWire (wire);
    }

    for (int i = router->getNumConnections(); --i >= 0;)
    {
        const auto* c = router->getConnection (i);
        // Connections into the listen bus are left undrawn on purpose.
        if (c == nullptr || c->destNodeId == Router::listenBusNodeId)
            continue;

        const int source = (int) c->sourceNodeId, destination = (int) c->destNodeId;
        // A connection of a box that is not (or no longer) on the canvas
        // gets no wire: it would hang from the canvas origin.
        if (findNode (source) == nullptr || findNode (destination) == nullptr)
            continue;
        if (findWire (source, c->sourceChannelIndex, destination, c->destChannelIndex) != nullptr)
            continue;

        auto* wire = wires.add (new ConnectorComponent (router, this));
        addAndMakeVisible (wire);
        wire->setSource (source, c->sourceChannelIndex);
        wire->setDestination (destination, c->destChannelIndex);
    }
}

void GraphView::updateConnectorPositions()
{
    for (auto* wire : wires)
        wire->fitToEnds();
}

//==============================================================================
IOpinComp* GraphView::getPinAt (float x, float y) const
{
    // Later boxes lie above earlier ones, so the list is searched from the end. Where the top box
    // has no pin at the point, the search goes on to the boxes beneath it.
    for (int i = nodes.size(); --i >= 0;)
    {
        auto* node = nodes.getUnchecked (i);
        const juce::Point<int> local (juce::roundToInt (x) - node->getX(), juce::roundToInt (y) - node->getY());
        if (! node->getLocalBounds().contains (local))
            continue;
        if (auto* pin = dynamic_cast<IOpinComp*> (node->getComponentAt (local)))
            return pin;
    }
    return nullptr;
}

// Begins a drag with either end given as 0 when it is loose. If the event started on a wire of
// this canvas, that wire is reused, which is how an existing wire is pulled off a pin; otherwise a
// new one is made.
void GraphView::startWireDrag (int sourceNode, int sourceChannel, int destinationNode, int destinationChannel,
                               const juce::MouseEvent& e)
{
    auto* wire = dynamic_cast<ConnectorComponent*> (e.originalComponent);
    if (wire == nullptr || ! wires.contains (wire))
    {
        wire = new ConnectorComponent (router, this);
        wires.add (wire);
    }

    draggedWire = wire;
    wire->setSource (sourceNode, sourceChannel);
    wire->setDestination (destinationNode, destinationChannel);
    addAndMakeVisible (wire);
    wire->toFront (false);
    // Places the loose end under the mouse at once instead of waiting for the first movement.
    dragWire (e);
}

// Moves the loose end to the mouse, or to the centre of a pin the router would accept. Nothing is
// connected here.
void GraphView::dragWire (const juce::MouseEvent& e)
{
    auto* wire = draggedWire;
    if (wire == nullptr)
        return;

    // The event may come from a pin or a wire, so its position is converted to canvas coordinates
    // first.
    const auto position = e.getEventRelativeTo (this).position;
    // Local copies: the pin under the mouse is only tried out, and the wire keeps its loose end
    // for the next movement.
    int source = wire->getSourceNode(), sourceChannel = wire->getSourceChannel();
    int destination = wire->getDestinationNode(), destinationChannel = wire->getDestinationChannel();
    auto ends = wire->getLastEndPoints();
    auto loose = position;

    if (auto* pin = getPinAt (position.x, position.y))
    {
        if (source == 0 && ! pin->isInputPin())
        {
            source = pin->getNodeId();
            sourceChannel = pin->getChannel();
        }
        else if (destination == 0 && pin->isInputPin())
        {
            destination = pin->getNodeId();
            destinationChannel = pin->getChannel();
        }

        if (router != nullptr
            && router->canConnect ((juce::uint32) source, sourceChannel, (juce::uint32) destination, destinationChannel))
            if (auto* node = findNode (pin->getNodeId()))
                loose = { (float) (node->getX() + pin->getX()) + (float) pin->getWidth() * 0.5f,
                          (float) (node->getY() + pin->getY()) + (float) pin->getHeight() * 0.5f };
    }

    // Only the loose end moves; an attached end keeps its last position.
    if (wire->getSourceNode() == 0)
        ends.setStart (loose);
    if (wire->getDestinationNode() == 0)
        ends.setEnd (loose);
    wire->setLastEndPoints (ends.getStartX(), ends.getStartY(), ends.getEndX(), ends.getEndY());
    wire->fitToEnds();
}

// Tries to connect the loose end to the pin under the mouse: a loose source needs an output pin, a
// loose destination an input pin. A drop elsewhere, or a connection the router refuses, removes
// the wire.
void GraphView::endWireDrag (const juce::MouseEvent& e)
{
    auto* wire = draggedWire;
    // Cleared before the connection is made, so updateConnectors treats this wire like the others
    // from here on.
    draggedWire = nullptr;
    if (wire == nullptr)
        return;

    const auto position = e.getEventRelativeTo (this).position;
    int source = wire->getSourceNode(), sourceChannel = wire->getSourceChannel();
    int destination = wire->getDestinationNode(), destinationChannel = wire->getDestinationChannel();
    bool fits = false;

    if (auto* pin = getPinAt (position.x, position.y))
    {
        if (source == 0 && ! pin->isInputPin())
        {
            source = pin->getNodeId();
            sourceChannel = pin->getChannel();
            fits = true;
        }
        else if (destination == 0 && pin->isInputPin())
        {
            destination = pin->getNodeId();
            destinationChannel = pin->getChannel();
            fits = true;
        }
    }

    // Mind the argument order: addConnection takes both nodes and then both channels, while
    // canConnect takes node and channel in pairs.
    if (fits && router != nullptr
        && router->addConnection ((juce::uint32) source, (juce::uint32) destination, sourceChannel, destinationChannel, 1))
    {
        // The router's change message finds this wire matching its new
        // connection and keeps it.
        wire->setSource (source, sourceChannel);
        wire->setDestination (destination, destinationChannel);
        wire->fitToEnds();
        return;
    }

    retireWire (wire);
}

//==============================================================================
void GraphView::moveSelectedNodesBy (NodeBase* node, juce::Point<int> delta)
{
    // The box passed in is left out, so only the rest of the selection is shifted by the delta.
    for (auto* selected : nodeSelection)
        if (selected != node && nodes.contains (selected))
            selected->setTopLeftPosition (selected->getPosition() + delta);
}

// Stacks the selection at the first selected box's x, starting from the topmost y, in selection
// order. With a top of 20 and heights 60 and 40, the boxes go to y 20 and 85, and a third would go
// to 130.
void GraphView::arrangeSelectedVertically()
{
    if (nodeSelection.getNumSelected() == 0)
        return;

    const int x = nodeSelection.getSelectedItem (0)->getX();
    int y = std::numeric_limits<int>::max();
    for (auto* node : nodeSelection)
        y = juce::jmin (y, node->getY());

    for (auto* node : nodeSelection)
    {
        node->setTopLeftPosition (x, y);
        y += node->getHeight() + 5;
    }
    updateConnectorPositions();
}

void GraphView::layoutSelectedOutputs()
{
    for (auto* node : juce::Array<NodeBase*> (nodeSelection.getItemArray()))
        layoutOutputs (node);
    updateConnectorPositions();
}

void GraphView::layoutOutputs (NodeBase* node)
{
    layoutOutputs (node, 0);
}

// Places each destination box 50 pixels to the right of this one, level with its top, moves it
// clear of other boxes, then does the same for that box's own outputs. A destination fed by
// several channels is placed again for each of them.
void GraphView::layoutOutputs (NodeBase* node, int depth)
{
    // The graph refuses loops; the depth only guards against a model that
    // has one anyway.
    auto* processor = node != nullptr ? node->getProcessor() : nullptr;
    if (processor == nullptr || router == nullptr || depth > nodes.size())
        return;

    const auto from = node->getBoundsInParent();
    for (int channel = 0; channel < processor->getTotalNumOutputChannels(); ++channel)
    {
        juce::Array<Router::Connection> leaving;
        router->getConnectionsFromOutput (leaving, (juce::uint32) node->getNodeId(), channel);

        for (const auto& connection : leaving)
        {
            auto* destination = findNode ((int) connection.destNodeId);
            if (destination == nullptr || destination == node)
                continue;

            destination->setTopLeftPosition (from.getRight() + 50, from.getY());

            for (int i = 0; i < nodes.size(); ++i)
            {
                auto* other = nodes.getUnchecked (i);
                if (other == destination)
                    continue;
                // The overlap's bottom edge always lies below the destination's top, so each move
                // goes further down and the search ends. A destination at y 40 that overlaps a box
                // down to 90 moves to y 100.
                const auto overlap = destination->getBoundsInParent().getIntersection (other->getBoundsInParent());
                if (overlap.getWidth() > 0 && overlap.getHeight() > 0)
                {
                    destination->setTopLeftPosition (overlap.getX(), overlap.getBottom() + 10);
                    // The new place may cover a box already checked, so the scan starts over; the
                    // loop's increment brings the index back to 0.
                    i = -1;
                }
            }

            // Follows only once the destination has settled, since its own outputs are placed
            // relative to it.
            layoutOutputs (destination, depth + 1);
        }
    }
}

//==============================================================================
void GraphView::findLassoItemsInArea (juce::Array<NodeBase*>& results, const juce::Rectangle<int>& area)
{
    // A box must lie entirely inside the lasso; one that is merely touched is not selected.
    for (auto* node : nodes)
        if (area.contains (node->getBoundsInParent()))
            results.add (node);
}

void GraphView::mouseDown (const juce::MouseEvent& e)
{
    nodeSelection.deselectAll();
    lasso.beginLasso (e, this);
}

void GraphView::mouseDrag (const juce::MouseEvent& e)
{
    lasso.dragLasso (e);
}

void GraphView::mouseUp (const juce::MouseEvent& e)
{
    lasso.endLasso();
    // The menu opens after the lasso has ended and as the last step, because the canvas may be
    // gone when it returns. The press position is used, so the plug-in lands where the click
    // began.
    if (e.mods.isPopupMenu())
        showAddPluginMenu (e.getMouseDownPosition());
}

void GraphView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // With Alt held, the wheel zooms by a fixed step whatever the distance turned. Otherwise the
    // event skips the container that updateSize resizes and goes to the component around it.
    if (e.mods.isAltDown())
    {
        applyScale (wheel.deltaY > 0.0f ? 1.1f : 0.9f);
        return;
    }

    if (auto* parent = getParentComponent())
        if (auto* grandParent = parent->getParentComponent())
            grandParent->mouseWheelMove (e.getEventRelativeTo (grandParent), wheel);
}

void GraphView::mouseMagnify (const juce::MouseEvent&, float scaleFactor)
{
    applyScale (scaleFactor);
}

void GraphView::paint (juce::Graphics& g)
{
    g.fillAll (colourRowDark);
}

void GraphView::showAddPluginMenu (juce::Point<int> canvasPoint)
{
    if (dataModule == nullptr)
        return;

    // The menu, the plug-in chooser and the loading can each let other events run, so the pointer
    // is checked after every one of them before members are used again.
    juce::Component::SafePointer<GraphView> self (this);
    juce::PopupMenu menu;
    menu.addItem (addPluginItem, TRANS ("Add new plugin"));
    if (PromptService::get().showMenu (menu) != addPluginItem || self == nullptr)
        return;

    // The conversion takes zoom and scroll position into account; the 1 x 1 rectangle gives the
    // chooser a point on the screen to open at.
    const auto screenPoint = localPointToGlobal (canvasPoint);
    const auto description =
        dataModule->getPluginSlots().choosePlugin (juce::Rectangle<int> (screenPoint.x, screenPoint.y, 1, 1));
    if (self == nullptr || description == nullptr)
        return;

    auto* plugin = dataModule->getPluginSlots().addPlugin (*description, true, nullptr);
    if (self == nullptr || plugin == nullptr)
        return;

    // The box is looked up by id because adding a plug-in reaches the canvas through
    // processorAdded, which gives it a default place. If no box was made, nothing is moved.
    if (auto* node = findNode (plugin->getProcessorId()))
        node->setTopLeftPosition (canvasPoint);
}

//==============================================================================
bool GraphView::isGraphNode (VrProcessorBase* processor) const
{
    if (processor == nullptr || router == nullptr)
        return false;
    auto* node = router->getNodeForId ((juce::uint32) processor->getProcessorId());
    // The id alone is not enough: the node must also hold this very processor, so another one
    // registered under the same id is not mistaken for it.
    return node != nullptr && node->getProcessor() == processor;
}

juce::String GraphView::typeTextFor (VrProcessorBase* processor) const
{
    if (auto* plugin = dynamic_cast<PluginContainer*> (processor))
        return plugin->getDescriptionText();
    if (dynamic_cast<ProcessorChain*> (processor) != nullptr)
        return TRANS ("Chain");
    return {};
}

void GraphView::processorAdded (VrProcessorBase* processor)
{
    // Plug-ins inside a chain are no graph nodes and get no box.
    if (! isGraphNode (processor) || findNode (processor->getProcessorId()) != nullptr)
        return;

    // Reached only for a graph node without a box, so announcing the same processor twice adds
    // nothing.
    auto* view = new ProcessorView (windowManager, processor->getProcessorId(), router, this);
    view->setTypeText (typeTextFor (processor));
    view->resized();
    addNode (view);
}

void GraphView::processorRemoved (VrProcessorBase* processor)
{
    nodeSelection.deselectAll();

    if (processor == nullptr)
    {
        removeStaleNodes();
        updateConnectors();
        return;
    }

    // The id is read first, as the box, its remembered place and its wires are all found by it.
    const int id = processor->getProcessorId();
    if (auto* node = findNode (id))
    {
        // A replaced plug-in is removed first and announced as replaced
        // afterwards: its box comes back where this one was.
        pendingPositions[id] = node->getPosition();
        retireNode (node);
    }
    // The router may still list the connections at this point, but with the box gone their wires
    // are retired anyway. updateConnectors passes over a wire being dragged, so removeWiresAt
    // follows to take that one too if it hangs from this node.
    updateConnectors();
    removeWiresAt (id);
}

// Handles both cases: a box still on the canvas is refreshed in place, and one already removed is
// made anew at its remembered position.
void GraphView::processorReplaced (VrProcessorBase* processor)
{
    if (processor == nullptr)
        return;

    for (auto* node : juce::Array<NodeBase*> (nodes.begin(), nodes.size()))
        if (node->getNodeId() == processor->getProcessorId())
        {
            node->refreshProcessor();
            node->updatePins();
            node->setTypeText (typeTextFor (processor));
        }

    // The old plug-in's box went when it was removed: a new one takes its place.
    processorAdded (processor);
    // addNode has normally used this entry already. Erasing it covers the case where no new box
    // was made, so a later box with this id does not inherit an old place.
    pendingPositions.erase (processor->getProcessorId());
    updateConnectors();
}

void GraphView::addMidiDeviceNodes()
{
    if (dataModule == nullptr || dataModule->getAudioCore() == nullptr)
        return;

    for (auto* node : nodes)
        node->refreshProcessor();

    auto& midi = dataModule->getAudioCore()->getMidiHandler();
    const std::pair<MidiDeviceList*, juce::String> lists[] = {
        { &midi.getInputList(), TRANS ("MIDI Input") },
        { &midi.getOutputList(), TRANS ("MIDI Output") },
    };

    // Only enabled devices without a box are added, so the method can run again on each MIDI
    // change without creating duplicates.
    for (const auto& [list, typeText] : lists)
        for (int i = 0; i < list->size(); ++i)
            if (auto* device = list->getDeviceProcessor (i); device != nullptr && device->isEnabled()
                                                             && findNode ((int) device->getDeviceId()) == nullptr)
                addHardwareNode ((int) device->getDeviceId(), typeText);
}

// One callback serves all the broadcasters, told apart by comparing addresses.
void GraphView::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* core = dataModule != nullptr ? dataModule->getAudioCore() : nullptr;

    if (source == &nodeSelection)
    {
        // Brings each box's own selected flag into line with the shared selection, whether the
        // lasso or a click changed it.
        for (auto* node : nodes)
            node->setSelected (nodeSelection.isSelected (node));
    }
    else if (router != nullptr && source == static_cast<juce::ChangeBroadcaster*> (router))
    {
        updateConnectors();
    }
    else if (core != nullptr && source == &core->getMidiHandler())
    {
        // New boxes first, then stale ones, wires last: updateConnectors needs the final set of
        // boxes.
        addMidiDeviceNodes();
        removeStaleNodes();
        updateConnectors();
    }
    else if (core != nullptr && source == static_cast<juce::ChangeBroadcaster*> (core))
    {
        // The two hardware boxes stay on the canvas, but their pins are rebuilt for the audio
        // core's current state before the wires are matched.
        for (const int id : { (int) Router::hardwareInputNodeId, (int) Router::hardwareOutputNodeId })
            if (auto* node = findNode (id))
                node->updatePins();
        removeStaleNodes();
        updateConnectors();
    }
    else if (windowManager != nullptr && source == &windowManager->pluginSelection)
    {
        for (auto* node : nodes)
            node->repaint();
    }
}

//==============================================================================
void GraphView::saveNodePositions (juce::ValueTree& wireViewTree) const
{
    if (! wireViewTree.isValid())
        return;

    // Appends a new "Nodes" child without replacing an existing one. Restoring reads the first
    // child of that name, so the tree passed in should not hold one yet.
    juce::ValueTree nodesTree (nodesType);
    for (auto* node : nodes)
    {
        juce::ValueTree entry (ProjectIds::WireViewNode);
        entry.setProperty (nodeIdProperty, (juce::int64) node->getNodeId(), nullptr);
        entry.setProperty (xPosProperty, node->getX(), nullptr);
        entry.setProperty (yPosProperty, node->getY(), nullptr);
        nodesTree.appendChild (entry, nullptr);
    }
    wireViewTree.appendChild (nodesTree, nullptr);
}

// Moves the boxes that exist and remembers places for some that do not. Places left over from an
// earlier restore are dropped first.
void GraphView::restoreNodePositions (const juce::ValueTree& wireViewTree)
{
    if (! wireViewTree.isValid())
        return;

    pendingPositions.clear();
    for (const auto& entry : wireViewTree.getChildWithName (nodesType))
    {
        const auto storedId = static_cast<juce::int64> (entry.getProperty (nodeIdProperty));
        // Checked while still 64 bits wide, so a large id cannot wrap into a valid one when cast
        // to int. A missing id reads as 0 and is skipped as well.
        if (storedId <= 0 || storedId > std::numeric_limits<int>::max())
            continue;

        const juce::Point<int> position (readPosition (entry.getProperty (xPosProperty)),
                                         readPosition (entry.getProperty (yPosProperty)));
        // An id without a box is remembered only when it is below the listen bus's id; other
        // unknown ids are ignored.
        if (auto* node = findNode ((int) storedId))
            node->setTopLeftPosition (position);
        else if (storedId < (juce::int64) Router::listenBusNodeId)
            pendingPositions[(int) storedId] = position; // a MIDI device that appears a moment later
    }
    // Moving boxes from here does not refit their wires, so all wires are fitted once at the end.
    updateConnectorPositions();
}
