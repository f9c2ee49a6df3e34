#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;
class PatchGirdHWProcessorNode;
class PatchGridNode;
class VrProcessorBase;

/** One label strip of the patch grid: the source rows (side 1) or the
    destination columns (side 0), one header per processor, in display
    order, the hardware node first.  Hidden headers take no room.  The
    strip sizes itself along its axis to the sum of its visible headers,
    and follows the hovered cell of the crosspoint area (a change listener
    of it) with a highlight band.  Message thread only. */
class PatchGridLabelArea : public juce::Component,
                           public juce::ChangeListener
{
public:
    static constexpr int sourceSide = 1;
    static constexpr int destinationSide = 0;

    PatchGridLabelArea (int side, DataModule* dataModule);
    ~PatchGridLabelArea() override;

    /** The hardware inputs (side 1) or outputs (side 0), first in the list,
        shown as the settings say. */
    void addHardwareNode();
    /** Appends a header for the processor; it binds to the processor when
        the graph has a node of its id.  Chains and the audio-cue engine
        start shown or hidden as the settings say.  A place below 0 (or
        past the end) appends. */
    void addProcessorNode (VrProcessorBase* processor, int place = -1);
    /** Deletes the first header with that id and returns the place it had;
        -1, and nothing happens, when there is none. */
    int removeProcessorNode (int nodeId);
    /** Deletes every processor header whose processor is gone or is no
        longer a node of the graph. */
    void removeStaleNodes();
    /** The headers with that id bind to the processor. */
    void rebindProcessorNodes (VrProcessorBase* processor);

    void setHardwareNodeVisible (bool visible);
    void setChainNodesVisible (bool visible);
    void setAudioCueNodeVisible (bool visible);

    /** The id of the visible header covering cell (0 when none), and the
        channel within it. */
    int getNodeAndChannelAt (int cell, int& channel) const;
    /** The cell of a channel of a visible header, -1 when the header is
        missing or hidden. */
    int getCellIndexFor (int nodeId, int channel) const;

    /** Lays the headers out and sizes the strip to them. */
    void layoutNodes();

    PatchGirdHWProcessorNode* getHardwareNode() const noexcept { return hardwareNode; }
    int getNumNodes() const noexcept { return nodes.size(); }
    PatchGridNode* getNode (int index) const noexcept { return nodes[index]; }
    PatchGridNode* findNode (int nodeId) const;
    int getSide() const noexcept { return side; }

    /** The hovered cell of the crosspoint area changed. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    bool isRows() const noexcept { return side == sourceSide; }

    const int side;
    DataModule* const dataModule;
    juce::OwnedArray<PatchGridNode> nodes;
    PatchGirdHWProcessorNode* hardwareNode = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchGridLabelArea)
};
