/*
 * Builds, draws and drags the box of one graph node. refreshProcessor() has to run before
 * updatePins(), which reads the channels from the processor, creates the pins and sets the height.
 * resized() places the pins; paint() puts the labels beside them, and getPinPosition() gives the
 * wires their ends. Selection, group moves and arranging are left to the view.
 */
#include "ui/pages/routing/NodeBase.h"

#include "base/PromptService.h"
#include "engine/processors/VrProcessorBase.h"
#include "engine/routing/Router.h"
#include "ui/pages/GraphView.h"
#include "ui/pages/routing/IOpinComp.h"

NodeBase::NodeBase (int id, Router* graphRouter, GraphView* owner) : router (graphRouter), view (owner), nodeId (id)
{
    setName ("node" + juce::String (id));
    // A rig of many boxes redraws from cached pictures; a box draws itself
    // again only when it changed.
    setBufferedToImage (true);
    // In a constructor this virtual call reaches NodeBase's own version, not an override. The size
    // is set before updatePins() because that returns early without a processor, which leaves such
    // a box square.
    refreshProcessor();
    setSize (nodeWidth, nodeWidth);
    updatePins();
}

NodeBase::~NodeBase() = default;

juce::AudioProcessor* NodeBase::getProcessor() const noexcept
{
    auto* node = graphNode.get();
    return node != nullptr ? node->getProcessor() : nullptr;
}

void NodeBase::refreshProcessor()
{
    auto* node = router != nullptr ? router->getNodeForId ((juce::uint32) nodeId) : nullptr;
    // Both references are replaced together, and become null when the node is gone. A processor of
    // another type leaves just processorRef null, so getProcessor() still works for it.
    graphNode = node;
    processorRef = node != nullptr ? dynamic_cast<VrProcessorBase*> (node->getProcessor()) : nullptr;
}

void NodeBase::setTypeText (const juce::String& text)
{
    typeText = text;
    // The box is drawn from a cached picture, which would go on showing the old text without a
    // repaint.
    repaint();
}

void NodeBase::setSelected (bool shouldBeSelected)
{
    if (selected != shouldBeSelected)
    {
        selected = shouldBeSelected;
        repaint();
    }
}

int NodeBase::getPinY (int index)
{
    // Pins are 26 pixels high but about 17 apart: pins 0, 1 and 2 start at y 17, 34 and 51. Their
    // squares overlap, while the 13-pixel circles inside do not.
    return firstPinOffset + juce::roundToInt ((float) pinSize * (float) index * pinSpacing);
}

int NodeBase::heightForPins (int numPins)
{
    const int n = juce::jmax (2, numPins);
    // One or two pins give 24 + 17 + 33.8, rounded to 75; four give 109.
    return juce::roundToInt ((float) (bottomMargin + firstPinOffset) + (float) n * (float) pinSize * pinSpacing);
}

juce::String NodeBase::getPinLabel (int channel)
{
    return channel == AudioProcessorGraphMultiThreaded::midiChannelIndex ? juce::String ("M")
                                                                          : juce::String (channel + 1);
}

void NodeBase::updatePins()
{
    auto* processor = getProcessor();
    // Leaves before anything is cleared, so a box whose processor has gone keeps its pins and
    // height.
    if (processor == nullptr)
        return;

    inputPins.clear();
    int numInputs = processor->getTotalNumInputChannels();
    // Hides the audio inputs alone; the MIDI input below may still be added.
    if (auto* vr = processorRef.get(); vr != nullptr && ! vr->hasRoutableAudioInputs())
        numInputs = 0;
    for (int c = 0; c < numInputs; ++c)
        inputPins.add (new IOpinComp (view, c, nodeId, true));

    outputPins.clear();
    for (int c = 0; c < processor->getTotalNumOutputChannels(); ++c)
        outputPins.add (new IOpinComp (view, c, nodeId, false));

    // MIDI pins are added last, so they sit below the audio pins: on a stereo box at index 2, y
    // 51.
    if (processor->acceptsMidi())
        inputPins.add (new IOpinComp (view, AudioProcessorGraphMultiThreaded::midiChannelIndex, nodeId, true));
    if (processor->producesMidi())
        outputPins.add (new IOpinComp (view, AudioProcessorGraphMultiThreaded::midiChannelIndex, nodeId, false));

    for (auto* pin : inputPins)
        addAndMakeVisible (pin);
    for (auto* pin : outputPins)
        addAndMakeVisible (pin);

    hasInputs = ! inputPins.isEmpty();
    hasOutputs = ! outputPins.isEmpty();

    setSize (nodeWidth, heightForPins (juce::jmax (inputPins.size(), outputPins.size())));
    // setSize() does not call resized() when the size stays the same, as when one pin becomes two.
    // The new pins would then have no bounds, so the layout is run here in any case.
    resized();
    repaint();
}

void NodeBase::layoutPins()
{
    for (int i = 0; i < inputPins.size(); ++i)
        inputPins.getUnchecked (i)->setBounds (0, getPinY (i), pinSize, pinSize);
    for (int i = 0; i < outputPins.size(); ++i)
        outputPins.getUnchecked (i)->setBounds (getWidth() - pinSize, getPinY (i), pinSize, pinSize);
}

void NodeBase::resized()
{
    layoutPins();
}

void NodeBase::moved()
{
    if (view != nullptr)
        view->updateSize();
}

void NodeBase::getPinPosition (int channel, bool isInput, float& x, float& y) const
{
    for (auto* pin : isInput ? inputPins : outputPins)
        if (pin->getChannel() == channel)
        {
            // Box position plus pin position plus half a pin: for a box at (200, 100) the first
            // input pin's centre is (213, 130).
            x = (float) (getX() + pin->getX()) + (float) pin->getWidth() * 0.5f;
            y = (float) (getY() + pin->getY()) + (float) pin->getHeight() * 0.5f;
            return;
        }
}

//==============================================================================
void NodeBase::addMenuItems (juce::PopupMenu& menu)
{
    menu.addItem (arrangeVerticalItem, TRANS ("Arrange Vertical"));
    menu.addItem (layoutOutputsItem, TRANS ("Layout outputs"));
}

void NodeBase::handleMenuResult (int itemId)
{
    if (view == nullptr)
        return;
    if (itemId == arrangeVerticalItem)
        view->arrangeSelectedVertically();
    else if (itemId == layoutOutputsItem)
        view->layoutSelectedOutputs();
}

void NodeBase::mouseDown (const juce::MouseEvent& e)
{
    // Pressing a box that is already selected keeps the selection, so that a group can be dragged
    // or arranged together.
    if (view != nullptr && ! selected)
        view->getNodeSelection().selectOnly (this);

    if (e.mods.isPopupMenu())
    {
        // The box may be deleted while the menu is open or by the chosen action, so the pointer is
        // checked after both before any member is touched.
        juce::Component::SafePointer<NodeBase> self (this);
        juce::PopupMenu menu;
        addMenuItems (menu);
        const int result = PromptService::get().showMenu (menu);
        if (self == nullptr)
            return;
        handleMenuResult (result);
        if (self == nullptr)
            return;
    }
    else
    {
        lastPosition = getPosition();
        dragger.startDraggingComponent (this, e);
    }

    // Brings the box above its siblings and asks for keyboard focus; the wires stay above it
    // because they are always on top.
    toFront (true);
}

void NodeBase::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;

    dragger.dragComponent (this, e, nullptr);
    // The step since the last drag event, not since the press: from (200, 100) to (206, 98) it is
    // (6, -2). This box has already moved, so the view is told which one it was. The wires are
    // updated last, when the boxes are in their new places.
    const auto delta = getPosition() - lastPosition;
    lastPosition = getPosition();

    if (view != nullptr)
    {
        view->moveSelectedNodesBy (this, delta);
        view->updateConnectorPositions();
    }
}

//==============================================================================
void NodeBase::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const juce::uint8 level = selected ? 212 : 175;

    g.setColour (juce::Colour (level, level, level));
    g.fillRect (1, 1, w - 2, h - 2);
    g.setColour (juce::Colours::black);
    g.drawRect (1, 1, w - 2, h - 2, 1);

    if (auto* processor = getProcessor())
    {
        const int left = hasInputs ? stripWidth : 0;
        const int right = hasOutputs ? stripWidth : 0;
        // With both strips a 160-pixel box leaves 80 pixels for the text.
        const int textWidth = w - 8 - left - right;

        g.setFont (juce::Font (15.0f));
        g.drawFittedText (processor->getName(), left + 5, 3, textWidth, 15, juce::Justification::centredLeft, 2);
        g.setFont (juce::Font (10.0f));
        g.drawFittedText (typeText, left + 5, 16, textWidth, 15, juce::Justification::centredLeft, 2);
    }

    // The strips are darker than the box: level 212 gives 151 and level 175 gives 125.
    const auto stripLevel = (juce::uint8) (int) ((float) level * 0.71428573f);
    g.setFont (juce::Font (12.0f));

    if (hasOutputs)
    {
        g.setColour (juce::Colour (stripLevel, stripLevel, stripLevel));
        // The strip starts 37 pixels from the right, its 36 pixels plus one for the margin. The
        // labels take their y from the pins and lie on the inner side of the circles.
        g.fillRect (w - 37, 1, stripWidth, h - 2);
        g.setColour (juce::Colours::black);
        g.drawRect (w - 37, 1, stripWidth, h - 2, 1);
        for (auto* pin : outputPins)
            g.drawFittedText (getPinLabel (pin->getChannel()), w + 3 - stripWidth, pin->getY(), 28, pinSize,
                              juce::Justification::centredLeft, 1);
    }

    if (hasInputs)
    {
        g.setColour (juce::Colour (stripLevel, stripLevel, stripLevel));
        g.fillRect (1, 1, stripWidth, h - 2);
        g.setColour (juce::Colours::black);
        g.drawRect (1, 1, stripWidth, h - 2, 1);
        for (auto* pin : inputPins)
            g.drawFittedText (getPinLabel (pin->getChannel()), 5, pin->getY(), 28, pinSize,
                              juce::Justification::centredRight, 1);
    }
}
