#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GraphView;

/** One pin of a wire-view box: an input or output channel (4096 for the
    MIDI stream).  Pressing and dragging it draws a wire. */
class IOpinComp : public juce::Component
{
public:
    IOpinComp (GraphView* view, int channel, int nodeId, bool isInput);

    int getChannel() const noexcept { return channel; }
    int getNodeId() const noexcept { return nodeId; }
    bool isInputPin() const noexcept { return isInput; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

private:
    GraphView* const view;
    const int channel;
    const int nodeId;
    const bool isInput;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IOpinComp)
};
