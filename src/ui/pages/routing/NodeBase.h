#pragma once

#include "engine/graph/AudioProcessorGraphMultiThreaded.h"
#include <juce_gui_basics/juce_gui_basics.h>

class GraphView;
class IOpinComp;
class Router;
class VrProcessorBase;

/** The box of one graph node in the wire view: its name, a second line of
    type text and one pin per channel on each side (audio channels, then
    MIDI), 160 pixels wide and as high as its pins need.  It can be dragged
    (the whole selection of the view follows) and its right-click menu
    arranges the selected boxes.

    The box finds its processor through the graph by its node id and holds
    the graph node by weak reference, so it never reads a processor that
    the graph has let go of.  Message thread only. */
class NodeBase : public juce::Component
{
public:
    static constexpr int pinSize = 26;
    static constexpr int firstPinOffset = 17;
    static constexpr int bottomMargin = 24;
    static constexpr int nodeWidth = 160;
    static constexpr float stripFactor = 1.4f;
    static constexpr float pinSpacing = 0.65f;
    static constexpr int stripWidth = 36; // roundToInt (pinSize * stripFactor)

    enum MenuItem
    {
        arrangeVerticalItem = 9001,
        layoutOutputsItem = 9002
    };

    NodeBase (int nodeId, Router* router, GraphView* view);
    ~NodeBase() override;

    /** Looks the processor up in the graph again. */
    virtual void refreshProcessor();
    virtual void addMenuItems (juce::PopupMenu& menu);
    virtual void handleMenuResult (int itemId);
    /** Stops listening to anything; called when the view takes the box off
        the canvas. */
    virtual void detach() {}

    /** Rebuilds the pins from the processor's channels and sets the height. */
    void updatePins();

    /** The centre of the first pin with that channel, in canvas
        coordinates; x and y are left alone when there is none. */
    void getPinPosition (int channel, bool isInput, float& x, float& y) const;
    static juce::String getPinLabel (int channel);
    /** The y of pin i. */
    static int getPinY (int index);
    /** The height for the larger pin count (at least 2). */
    static int heightForPins (int numPins);

    int getNodeId() const noexcept { return nodeId; }
    /** The processor of the graph node, null when there is none (or it went). */
    juce::AudioProcessor* getProcessor() const noexcept;
    VrProcessorBase* getVrProcessor() const noexcept { return processorRef.get(); }

    void setTypeText (const juce::String& text);
    const juce::String& getTypeText() const noexcept { return typeText; }

    void setSelected (bool shouldBeSelected);
    bool isNodeSelected() const noexcept { return selected; }
    bool hasInputPins() const noexcept { return hasInputs; }
    bool hasOutputPins() const noexcept { return hasOutputs; }
    int getNumInputPins() const noexcept { return inputPins.size(); }
    int getNumOutputPins() const noexcept { return outputPins.size(); }
    IOpinComp* getInputPin (int index) const noexcept { return inputPins[index]; }
    IOpinComp* getOutputPin (int index) const noexcept { return outputPins[index]; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void moved() override;

protected:
    void layoutPins();

    Router* const router;
    GraphView* const view;

private:
    const int nodeId;
    juce::WeakReference<AudioProcessorGraphMultiThreaded::Node> graphNode;
    juce::WeakReference<VrProcessorBase> processorRef;
    juce::OwnedArray<IOpinComp> inputPins, outputPins;
    juce::ComponentDragger dragger;
    juce::Point<int> lastPosition;
    juce::String typeText;
    bool hasInputs = true, hasOutputs = true;
    bool selected = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NodeBase)
};
