/*
 * Draws one channel pin as a circle and passes its mouse gesture to the view: a press starts a
 * wire, a drag moves it and a release ends it. Without a view the pin ignores the mouse.
 */
#include "ui/pages/routing/IOpinComp.h"

#include "engine/graph/AudioProcessorGraphMultiThreaded.h"
#include "look/ColourPalette.h"
#include "ui/pages/GraphView.h"

IOpinComp::IOpinComp (GraphView* owner, int channelIndex, int node, bool input)
    : view (owner), channel (channelIndex), nodeId (node), isInput (input)
{
    setName (juce::String (isInput ? "in" : "out") + juce::String (channel));
}

void IOpinComp::mouseDown (const juce::MouseEvent& e)
{
    if (view == nullptr)
        return;
    // This pin is the fixed end and node 0 the loose one; the loose end starts with the pin's own
    // channel number.
    if (isInput)
        view->startWireDrag (0, channel, nodeId, channel, e);
    else
        view->startWireDrag (nodeId, channel, 0, channel, e);
}

void IOpinComp::mouseDrag (const juce::MouseEvent& e)
{
    if (view != nullptr)
        view->dragWire (e);
}

void IOpinComp::mouseUp (const juce::MouseEvent& e)
{
    if (view != nullptr)
        view->endWireDrag (e);
}

void IOpinComp::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // The circle is half the pin's size, 13 pixels across for a 26-pixel pin, but the whole square
    // takes the mouse.
    const juce::Rectangle<float> circle (w / 4.0f, h / 4.0f, w / 2.0f, h / 2.0f);

    if (channel == AudioProcessorGraphMultiThreaded::midiChannelIndex)
        g.setColour (colourPurple);
    else
        g.setColour (isInput ? colourInputBlue : colourOutputOrange);
    g.fillEllipse (circle);
    g.setColour (juce::Colours::black);
    g.drawEllipse (circle, 1.0f);
}
