/*
 * Draws a wire between two pins and turns a drag on it into a rewiring. getEndPoints() asks the
 * view's boxes for the ends, updateIfMoved() compares them with the last points, and fitToEnds()
 * sets the bounds from them. resized() builds one path for drawing and a wider one for the mouse.
 * A drag takes the connection out of the router, then hands the gesture to the view.
 */
#include "ui/pages/routing/ConnectorComponent.h"

#include "engine/routing/Router.h"
#include "look/ColourPalette.h"
#include "ui/pages/GraphView.h"
#include "ui/pages/routing/NodeBase.h"

ConnectorComponent::ConnectorComponent (Router* graphRouter, GraphView* owner) : router (graphRouter), view (owner)
{
    setName ("wire");
    setAlwaysOnTop (true);
}

bool ConnectorComponent::isMidi() const noexcept
{
    return sourceChannel == Router::midiChannelIndex || destinationChannel == Router::midiChannelIndex;
}

void ConnectorComponent::setSource (int nodeId, int channel)
{
    if (nodeId != sourceNode || channel != sourceChannel)
    {
        sourceNode = nodeId;
        sourceChannel = channel;
        updateIfMoved();
    }
}

void ConnectorComponent::setDestination (int nodeId, int channel)
{
    if (nodeId != destinationNode || channel != destinationChannel)
    {
        destinationNode = nodeId;
        destinationChannel = channel;
        updateIfMoved();
    }
}

void ConnectorComponent::setLastEndPoints (float x1, float y1, float x2, float y2)
{
    // A loose end written here looks unmoved to updateIfMoved(), because getEndPoints() falls back
    // to these same values. Call fitToEnds() afterwards to make the wire follow.
    lastX1 = x1;
    lastY1 = y1;
    lastX2 = x2;
    lastY2 = y2;
}

void ConnectorComponent::getEndPoints (float& x1, float& y1, float& x2, float& y2) const
{
    // Start from the last points: getPinPosition() leaves its arguments alone when it finds no
    // pin, so an end without a box or pin keeps its place.
    x1 = lastX1;
    y1 = lastY1;
    x2 = lastX2;
    y2 = lastY2;

    if (view == nullptr)
        return;
    if (auto* node = view->findNode (sourceNode))
        node->getPinPosition (sourceChannel, false, x1, y1);
    if (auto* node = view->findNode (destinationNode))
        node->getPinPosition (destinationChannel, true, x2, y2);
}

void ConnectorComponent::getEndDistances (int x, int y, double& fromSource, double& fromDestination) const
{
    float x1, y1, x2, y2;
    getEndPoints (x1, y1, x2, y2);
    const auto px = (double) x, py = (double) y;
    // The ends are in canvas coordinates and the point is in the wire's own, so the wire's
    // position comes off the ends first.
    fromSource = std::hypot (px - (double) (x1 - (float) getX()), py - (double) (y1 - (float) getY()));
    fromDestination = std::hypot (px - (double) (x2 - (float) getX()), py - (double) (y2 - (float) getY()));
}

void ConnectorComponent::updateIfMoved()
{
    float x1, y1, x2, y2;
    getEndPoints (x1, y1, x2, y2);
    if (juce::Line<float> (x1, y1, x2, y2) != getLastEndPoints())
        fitToEnds();
}

void ConnectorComponent::fitToEnds()
{
    float x1, y1, x2, y2;
    getEndPoints (x1, y1, x2, y2);

    // The curve stays inside the rectangle of its ends; the 4 pixels added on each side hold half
    // of the 8-pixel stroke. Ends (100, 50) and (40, 90) give x 36, y 46, width 68, height 48.
    const juce::Rectangle<int> bounds ((int) juce::jmin (x1, x2) - 4, (int) juce::jmin (y1, y2) - 4,
                                       (int) std::abs (x1 - x2) + 8, (int) std::abs (y1 - y2) + 8);
    // setBounds() does not call resized() for unchanged bounds, yet the ends may have swapped
    // corners inside the same rectangle, so the curve is rebuilt directly.
    if (bounds == getBounds())
        resized();
    else
        setBounds (bounds);
    repaint();
}

void ConnectorComponent::resized()
{
    float x1, y1, x2, y2;
    getEndPoints (x1, y1, x2, y2);
    // Records the points this curve is built from, which updateIfMoved() compares against later.
    setLastEndPoints (x1, y1, x2, y2);

    x1 -= (float) getX();
    y1 -= (float) getY();
    x2 -= (float) getX();
    y2 -= (float) getY();

    juce::Path curve;
    curve.startNewSubPath (x1, y1);
    // Each control point shares the x of its end, so the curve leaves and arrives vertically. From
    // (0, 0) to (100, 90) they are (0, 29.7) and (100, 59.4).
    curve.cubicTo (x1, y1 + 0.33f * (y2 - y1), x2, y1 + 0.66f * (y2 - y1), x2, y2);

    const juce::PathStrokeType wide (8.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    const juce::PathStrokeType thin (2.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    hitPath.clear();
    wide.createStrokedPath (hitPath, curve);
    drawnPath.clear();
    thin.createStrokedPath (drawnPath, curve);

    juce::Path arrow;
    arrow.addTriangle (-4.0f, 5.0f, -4.0f, -5.0f, 4.0f, 0.0f);
    // The triangle points along positive x. For a wire straight down, atan2 (0, dy) is 0 and the
    // angle is a quarter turn, which points the tip down.
    const auto angle = juce::MathConstants<float>::halfPi - std::atan2 (x2 - x1, y2 - y1);
    arrow.applyTransform (juce::AffineTransform::rotation (angle).translated ((x1 + x2) * 0.5f, (y1 + y2) * 0.5f));
    drawnPath.addPath (arrow);
    // The arrow overlaps the stroke; with even-odd filling the overlap could become a hole.
    drawnPath.setUsingNonZeroWinding (true);
}

bool ConnectorComponent::hitTest (int x, int y)
{
    if (! hitPath.contains ((float) x, (float) y))
        return false;
    double fromSource = 0.0, fromDestination = 0.0;
    getEndDistances (x, y, fromSource, fromDestination);
    // The wire lies above the boxes, so it gives up the area around its ends to let the pins below
    // take the mouse. A 26-pixel pin draws a circle of radius 6.5, just inside these 7 pixels.
    return fromSource > 7.0 && fromDestination > 7.0;
}

void ConnectorComponent::paint (juce::Graphics& g)
{
    g.setColour (isMidi() ? colourPurple : juce::Colour (audioWireColour));
    g.fillPath (drawnPath);
}

//==============================================================================
void ConnectorComponent::mouseDown (const juce::MouseEvent&)
{
    dragging = false;
}

void ConnectorComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (view == nullptr)
        return;

    if (dragging)
    {
        view->dragWire (e);
        return;
    }

    if (! e.mouseWasDraggedSinceMouseDown())
        return;

    // Set before the rest so that the connection is removed once per gesture; later drag events go
    // straight to the view.
    dragging = true;
    if (router != nullptr)
    {
        router->removeConnection ((juce::uint32) sourceNode, sourceChannel, (juce::uint32) destinationNode,
                                  destinationChannel);
        router->sendChangeMessage();
    }

    double fromSource = 0.0, fromDestination = 0.0;
    getEndDistances (e.x, e.y, fromSource, fromDestination);

    // The end nearer the mouse comes loose and is passed as node 0, while both channels are kept.
    // Grabbed 20 pixels from the source and 80 from the destination, the wire loses its source; on
    // a tie it loses its destination.
    if (fromSource < fromDestination)
        view->startWireDrag (0, sourceChannel, destinationNode, destinationChannel, e);
    else
        view->startWireDrag (sourceNode, sourceChannel, 0, destinationChannel, e);
}

void ConnectorComponent::mouseUp (const juce::MouseEvent& e)
{
    // A click without a drag leaves the connection as it was. The flag is cleared after the call,
    // so isDragging() still holds while the view ends the drag.
    if (dragging && view != nullptr)
        view->endWireDrag (e);
    dragging = false;
}
