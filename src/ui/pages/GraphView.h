#pragma once

#include "engine/ProcessorAddRemoveListener.h"
#include "ui/pages/routing/ConnectorComponent.h"
#include "ui/pages/routing/NodeBase.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <map>

class DataModule;
class IOpinComp;
class PluginWindowManager;
class Router;

/** The canvas of the wire page: one box per graph node (the hardware inputs
    and outputs, the audio-cue engine, the listen bus, every enabled MIDI
    device, every chain and every stand-alone plug-in) and one wire per
    connection (none into the listen bus).  It keeps boxes and wires in step
    with the model and carries out every edit made on the canvas: moving
    boxes, drawing and pulling off wires, lasso selection, arranging,
    adding a plug-in from the right-click menu, zooming.

    The router's changes arrive as its asynchronous change messages, so a
    wire is never rebuilt in the middle of its own mouse handler; boxes and
    wires that leave the canvas are hidden at once and deleted once the
    event being handled is over.

    Node positions are saved with the project as "WireView" / "Nodes" /
    "WireViewNode" ("NodeId", "XPos", "YPos", canvas coordinates).  The zoom
    is the component's transform, kept between 0.1 and 8 and not saved.
    Message thread only. */
class GraphView : public juce::Component,
                  public juce::ChangeListener,
                  public ProcessorAddRemoveListener,
                  public juce::LassoSource<NodeBase*>,
                  private juce::AsyncUpdater
{
public:
    static constexpr float minScale = 0.1f;
    static constexpr float maxScale = 8.0f;
    static constexpr int addPluginItem = 100;

    GraphView (DataModule* dataModule, Router* router, PluginWindowManager* windowManager = nullptr);
    ~GraphView() override;

    //==========================================================================
    void saveNodePositions (juce::ValueTree& wireViewTree) const;
    void restoreNodePositions (const juce::ValueTree& wireViewTree);

    void zoomIn();
    void zoomOut();
    /** The zoom factor, 1 at construction. */
    float getScale() const noexcept;

    //==========================================================================
    /** Appends the box, shows it at its default place and sizes the canvas. */
    void addNode (NodeBase* node);
    /** Where a box already in the list goes by default. */
    juce::Point<int> findFreePosition (NodeBase* node);
    /** At least 800 x 600, 100 pixels beyond the furthest box. */
    void updateSize();
    /** Wires for the router's connections, none for gone ones. */
    void updateConnectors();
    void updateConnectorPositions();
    /** Boxes whose graph node (or enabled MIDI device) is gone leave. */
    void removeStaleNodes();

    void startWireDrag (int sourceNode, int sourceChannel, int destinationNode, int destinationChannel,
                        const juce::MouseEvent& e);
    void dragWire (const juce::MouseEvent& e);
    void endWireDrag (const juce::MouseEvent& e);
    /** The pin under a canvas point, searching the top box first. */
    IOpinComp* getPinAt (float x, float y) const;

    void moveSelectedNodesBy (NodeBase* node, juce::Point<int> delta);
    void arrangeSelectedVertically();
    void layoutSelectedOutputs();
    void layoutOutputs (NodeBase* node);

    //==========================================================================
    int getNumNodes() const noexcept { return nodes.size(); }
    NodeBase* getNode (int index) const noexcept { return nodes[index]; }
    NodeBase* findNode (int nodeId) const;
    int getNumWires() const noexcept { return wires.size(); }
    ConnectorComponent* getWire (int index) const noexcept { return wires[index]; }
    ConnectorComponent* findWire (int sourceNode, int sourceChannel, int destinationNode, int destinationChannel) const;
    ConnectorComponent* getDraggedWire() const noexcept { return draggedWire; }
    juce::SelectedItemSet<NodeBase*>& getNodeSelection() noexcept { return nodeSelection; }

    // juce::LassoSource
    void findLassoItemsInArea (juce::Array<NodeBase*>& results, const juce::Rectangle<int>& area) override;
    juce::SelectedItemSet<NodeBase*>& getLassoSelection() override { return nodeSelection; }

    // ProcessorAddRemoveListener
    void processorAdded (VrProcessorBase* processor) override;
    /** Told before the processor goes; null (a chain that went before it
        could be named) drops every box whose graph node is gone. */
    void processorRemoved (VrProcessorBase* processor) override;
    void processorAddedByUser (VrProcessorBase*) override {}
    void processorReplaced (VrProcessorBase* processor) override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void mouseMagnify (const juce::MouseEvent& e, float scaleFactor) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

private:
    void applyScale (float factor);
    bool isGraphNode (VrProcessorBase* processor) const;
    juce::String typeTextFor (VrProcessorBase* processor) const;
    void addMidiDeviceNodes();
    void addHardwareNode (int nodeId, const juce::String& typeText);
    void retireNode (NodeBase* node);
    void retireWire (ConnectorComponent* wire);
    void removeWiresAt (int nodeId);
    void showAddPluginMenu (juce::Point<int> canvasPoint);
    void layoutOutputs (NodeBase* node, int depth);
    void handleAsyncUpdate() override;

    DataModule* const dataModule;
    Router* const router;
    PluginWindowManager* const windowManager;

    juce::OwnedArray<NodeBase> nodes;
    juce::OwnedArray<ConnectorComponent> wires;
    ConnectorComponent* draggedWire = nullptr;
    juce::LassoComponent<NodeBase*> lasso;
    juce::SelectedItemSet<NodeBase*> nodeSelection;

    /** Boxes and wires taken off the canvas, deleted after the event that
        took them off. */
    juce::OwnedArray<juce::Component> retired;
    /** Places for boxes that do not exist yet: MIDI devices of a loaded
        project appear a moment later, and a replaced plug-in's box comes
        back where the old one was. */
    std::map<int, juce::Point<int>> pendingPositions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphView)
};
