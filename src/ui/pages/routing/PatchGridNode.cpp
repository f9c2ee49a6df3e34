/*
 * Draws one processor's header and keeps the copied bus layout that the drawing runs on.
 * Subclasses supply names, colour and channel count; the base turns the count into a length, which
 * the parent strip uses to place the header. Channel changes refresh the copy and then the strip's
 * layout, while renames and highlight moves only repaint. Painting goes through the buses in
 * order, outputs for a row header and inputs for a column header, giving each channel one cell.
 */
#include "ui/pages/routing/PatchGridNode.h"

#include "engine/processors/VrProcessorBase.h"
#include "engine/routing/Router.h"
#include "look/ColourPalette.h"
#include "ui/pages/routing/PatchGridLabelArea.h"

PatchGridNode::PatchGridNode (int id, int sideToUse, AudioCore* core) : audioCore (core), nodeId (id), side (sideToUse)
{
    setSize (cellSize, cellSize);
}

PatchGridNode::~PatchGridNode() = default;

// The copy comes first so that the next paint matches the new length. The strip is laid out as a
// whole because headers after this one move too; a header outside a strip only repaints.
void PatchGridNode::processorChannelsChanged (VrProcessorBase* processor)
{
    copyBusLayout (processor);
    if (auto* area = dynamic_cast<PatchGridLabelArea*> (getParentComponent()))
        area->layoutNodes();
    repaint();
}

void PatchGridNode::processorRenamed (VrProcessorBase*)
{
    // Labels are built during painting, so there is no stored text to update.
    repaint();
}

void PatchGridNode::setHighlightOffset (int offset)
{
    // The strip calls this on every header for each hover message; the test limits repainting to
    // headers whose band really changes.
    if (offset != highlightOffset)
    {
        highlightOffset = offset;
        repaint();
    }
}

int PatchGridNode::getLength()
{
    // 6 channels give 150 pixels; 0 channels still give 25, so an empty header stays visible.
    return juce::jmax (1, getNumChannels()) * cellSize;
}

// For "Synth" with bus 1 called "Aux", a stereo bus gives "Synth Aux L" and "Synth Aux R". On bus
// 0 the bus name is left out, and a mono bus gets no channel suffix.
juce::String PatchGridNode::makeChannelLabel (const juce::String& processorName, const juce::String& busName,
                                              int busIndex, int busChannels, int channel)
{
    auto text = processorName;
    if (busIndex > 0)
        text << " " << busName;

    if (busChannels == 2)
    {
        if (channel == 0 && ! text.endsWith ("L"))
            text << " L";
        else if (channel == 1 && ! text.endsWith ("R") && ! text.endsWith ("L"))
            text << " R";
    }
    else if (busChannels >= 3)
    {
        text << " " << Router::channelNumberText (channel);
    }

    return text;
}

void PatchGridNode::copyBusLayout (const juce::AudioProcessor* processor)
{
    inputLayout.clearQuick();
    outputLayout.clearQuick();
    inputBusNames.clearQuick();
    outputBusNames.clearQuick();

    if (processor == nullptr)
        return;

    for (const bool isInput : { true, false })
    {
        auto& layout = isInput ? inputLayout : outputLayout;
        auto& names = isInput ? inputBusNames : outputBusNames;
        // Set and name are added together, so one index means the same bus in both lists.
        for (int b = 0; b < processor->getBusCount (isInput); ++b)
            if (const auto* bus = processor->getBus (isInput, b))
            {
                layout.add (bus->getCurrentLayout());
                names.add (bus->getName());
            }
    }
}

//==============================================================================
void PatchGridNode::paint (juce::Graphics& g)
{
    g.fillAll (colourPanelBackground);
    g.setColour (juce::Colours::black);
    g.drawRect (getLocalBounds(), 1);

    if (isSourceSide())
        paintRowNode (g);
    else
        paintColumnNode (g);
}

void PatchGridNode::paintRowNode (juce::Graphics& g)
{
    const int w = getWidth();

    if (highlightOffset >= 0)
    {
        // Painted before the colour bar and the labels, so the bar covers its first 18 pixels and
        // the text stays readable on top.
        g.setColour (colourSelectedBlue);
        g.fillRect (0, highlightOffset, w, cellSize);
    }

    g.setColour (getNodeColour());
    g.fillRect (0, 0, 18, getHeight() - 1);

    g.setFont (juce::Font (14.0f));
    const int inset = juce::jmin (5, w - 18);
    int y = 0;
    for (int b = 0; b < outputLayout.size(); ++b)
    {
        // y runs on across buses while c restarts: after a stereo bus, channel 0 of the next bus
        // sits at y = 50, which is cell 2 of the header and channel 2 for the matrix.
        const int numChannels = outputLayout.getReference (b).size();
        for (int c = 0; c < numChannels; ++c, y += cellSize)
        {
            g.setColour (juce::Colours::black);
            g.drawRect (18, y, w - 18, cellSize, 1);
            g.setColour (juce::Colours::white);
            g.drawFittedText (getChannelName (c, b, false), 18 + inset, y, w - 18 - 2 * inset, cellSize,
                              juce::Justification::centredLeft, 1);
        }
    }

    g.setColour (juce::Colour (0xffd3d3d3));
    g.fillRect (0, 0, w, 1);
}

void PatchGridNode::paintColumnNode (juce::Graphics& g)
{
    const int h = getHeight();
    const int labelLength = h - 18;

    if (highlightOffset >= 0)
    {
        g.setColour (colourSelectedBlue);
        g.fillRect (highlightOffset, 0, cellSize, h);
    }

    g.setColour (getNodeColour());
    g.fillRect (1, h - 18, getWidth() - 2, 18);

    g.setColour (juce::Colour (0xffd3d3d3));
    g.fillRect (0, 0, 1, h);

    g.setFont (juce::Font (14.0f));
    const int inset = juce::jmin (5, labelLength);
    int x = 0;
    for (int b = 0; b < inputLayout.size(); ++b)
    {
        const int numChannels = inputLayout.getReference (b).size();
        for (int c = 0; c < numChannels; ++c, x += cellSize)
        {
            g.setColour (juce::Colours::black);
            g.drawRect (x, 0, cellSize, labelLength, 1);

            // Turned a quarter clockwise: the text reads from top to bottom.
            juce::Graphics::ScopedSaveState state (g);
            // Maps a local point (u, v) to (x + 25 - v, u): for x = 50 the text box's corner (5,
            // 0) lands on (75, 5) and (5, 25) on (50, 5), so the box fills the column cell. The
            // saved state undoes this before the next cell, as transforms add up.
            g.addTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi)
                                .translated ((float) (x + cellSize), 0.0f));
            g.setColour (juce::Colours::white);
            g.drawFittedText (getChannelName (c, b, true), inset, 0, labelLength - 2 * inset, cellSize,
                              juce::Justification::centredLeft, 1);
        }
    }
}
