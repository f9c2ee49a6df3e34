#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GraphView;
class Router;

/** One wire of the wire view: a graph connection from an output pin to an
    input pin, or the wire the user drags, whose loose end (node 0) follows
    the mouse.  It draws a cubic curve with an arrow at its middle, lies
    above the boxes, and its bounds cover the curve.  Pulling a wire off
    takes its connection out of the graph at once and lets the user drop
    the loose end elsewhere.  The view owns every wire and never deletes
    one while it handles its own mouse event.  Message thread only. */
class ConnectorComponent : public juce::Component
{
public:
    ConnectorComponent (Router* router, GraphView* view);

    void setSource (int nodeId, int channel);
    void setDestination (int nodeId, int channel);
    int getSourceNode() const noexcept { return sourceNode; }
    int getSourceChannel() const noexcept { return sourceChannel; }
    int getDestinationNode() const noexcept { return destinationNode; }
    int getDestinationChannel() const noexcept { return destinationChannel; }
    bool isMidi() const noexcept;
    bool isDragging() const noexcept { return dragging; }

    /** Where the ends are, in canvas coordinates: the pins' centres where
        the view has the nodes and pins, else the last points. */
    void getEndPoints (float& x1, float& y1, float& x2, float& y2) const;
    /** Distances from a point (wire coordinates) to the two ends. */
    void getEndDistances (int x, int y, double& fromSource, double& fromDestination) const;
    /** Refits when an end moved. */
    void updateIfMoved();
    /** Takes the bounds that cover the curve and rebuilds it. */
    void fitToEnds();

    /** A loose end's point, written by the view while it drags the wire. */
    void setLastEndPoints (float x1, float y1, float x2, float y2);
    juce::Line<float> getLastEndPoints() const noexcept { return { lastX1, lastY1, lastX2, lastY2 }; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr juce::uint32 audioWireColour = 0xff65d7e7;

private:
    int sourceNode = 0, destinationNode = 0;
    int sourceChannel = 0, destinationChannel = 0;
    Router* const router;
    float lastX1 = 0.0f, lastY1 = 0.0f, lastX2 = 0.0f, lastY2 = 0.0f;
    juce::Path drawnPath, hitPath;
    bool dragging = false;
    GraphView* const view;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectorComponent)
};
