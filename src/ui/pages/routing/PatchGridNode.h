#pragma once

#include "engine/processors/vrProcessorListener.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class AudioCore;
class Router;

/** The header of one processor in a label strip of the patch grid: one
    25-pixel cell per channel (at least one cell), along the strip's axis.
    Side 1 lists the processor's output channels as rows (sources), side 0
    its input channels as columns (destinations).

    The node keeps a copy of the processor's bus layout (channel sets and
    bus names), taken when it binds and after every channel change, so its
    layout never reads a processor that is gone.  Message thread only. */
class PatchGridNode : public juce::Component,
                      public vrProcessorListener
{
public:
    static constexpr int cellSize = 25;

    PatchGridNode (int nodeId, int side, AudioCore* core);
    ~PatchGridNode() override;

    /** The label of channel channel of bus busIndex (input or output bus). */
    virtual juce::String getChannelName (int channel, int busIndex, bool isInput) = 0;
    virtual juce::Colour getNodeColour() = 0;
    /** Total output channels on side 1, total input channels on side 0. */
    virtual int getNumChannels() = 0;

    void processorChannelsChanged (VrProcessorBase*) override;
    void processorRenamed (VrProcessorBase*) override;
    void processorChanged (VrProcessorBase*) override {}

    void paint (juce::Graphics& g) override;
    void resized() override {}

    int getNodeId() const noexcept { return nodeId; }
    int getSide() const noexcept { return side; }
    bool isSourceSide() const noexcept { return side == 1; }

    /** Pixels from the node's start of the hovered cell, -1 for none. */
    void setHighlightOffset (int offset);
    int getHighlightOffset() const noexcept { return highlightOffset; }

    /** The length along the strip: 25 px per channel, at least 25. */
    int getLength();

    /** The label of a channel of a bus: the processor's name, then the bus
        name for buses after the first; on a stereo bus " L" / " R" unless
        the text already ends so; on wider buses the two-digit channel
        number. */
    static juce::String makeChannelLabel (const juce::String& processorName, const juce::String& busName,
                                          int busIndex, int busChannels, int channel);

protected:
    /** Copies the bus layout of the processor (none: no buses). */
    void copyBusLayout (const juce::AudioProcessor* processor);

    /** The channel sets of the shown buses (outputs on side 1, inputs on
        side 0) and their names, as last copied. */
    juce::Array<juce::AudioChannelSet> inputLayout, outputLayout;
    juce::StringArray inputBusNames, outputBusNames;

    AudioCore* const audioCore;

private:
    void paintRowNode (juce::Graphics& g);
    void paintColumnNode (juce::Graphics& g);

    const int nodeId;
    const int side;
    int highlightOffset = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchGridNode)
};
