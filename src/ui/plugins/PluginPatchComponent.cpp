/*
 * Shows one side, input or output, of a processor's channels as text rows with their connections,
 * and lets the user change a connection from a menu. setProcessor stores the processor, the
 * optional patch and the bus layout, and rebuildRows then makes a label for each channel. Without
 * a stored patch the rows also get level LEDs, and menu choices go to the router; with one there
 * are no LEDs, and choices edit that patch. The router's change messages refresh the texts.
 */
#include "ui/plugins/PluginPatchComponent.h"
#include "ui/look/HeldModifiers.h"
#include "base/PromptService.h"
#include "engine/processors/VrProcessorBase.h"
#include "engine/routing/PatchContainer.h"
#include "engine/routing/Router.h"
#include "library/DataModule.h"
#include "ui/options/DrawableLedMeter.h"
#include "ui/options/MeterUpdater.h"
#include "ui/shell/AppGlobals.h"
#include "ui/look/RoutingMenus.h"

namespace
{
constexpr int patchRowHeight = 17; // a line of the rows' 15 px font and the label's border
constexpr int busGap = 6;
constexpr int minimumHeight = 10;
constexpr float ledThreshold = 0.005f;

// The 5 pixel circle starts at 0.5 and its 1 pixel outline adds half a pixel all round, so the
// picture fills exactly the 6 by 6 bounds that resized gives an LED.
std::unique_ptr<juce::Drawable> makeLedCircle (juce::Colour fill)
{
    auto circle = std::make_unique<juce::DrawablePath>();
    juce::Path path;
    path.addEllipse (0.5f, 0.5f, 5.0f, 5.0f);
    circle->setPath (path);
    circle->setFill (fill);
    circle->setStrokeFill (juce::Colours::black);
    circle->setStrokeThickness (1.0f);
    return circle;
}
} // namespace

PluginPatchComponent::PluginPatchComponent (bool input, DataModule* module) : isInput (input), dataModule (module)
{
    if (auto* router = getRouter())
        router->addChangeListener (this);
}

PluginPatchComponent::~PluginPatchComponent()
{
    // This must come while processor is still set, since the LEDs are unregistered through it.
    removeLeds();
    if (auto* router = getRouter())
        router->removeChangeListener (this);
    processor = nullptr;
}

Router* PluginPatchComponent::getRouter() const
{
    return dataModule != nullptr ? dataModule->getRouter() : nullptr;
}

juce::uint32 PluginPatchComponent::getNodeId() const
{
    return processor != nullptr ? (juce::uint32) processor->getProcessorId() : 0;
}

const juce::Array<juce::AudioChannelSet>& PluginPatchComponent::sideLayout() const
{
    return isInput ? layout.inputBuses : layout.outputBuses;
}

int PluginPatchComponent::getNeededHeight() const
{
    // Gaps lie only between buses, hence the one taken off. Two stereo buses need 17 * 4 + 6 * 2 -
    // 6 = 74 pixels; with no buses or rows the sum is -6 and the minimum of 10 applies.
    return juce::jmax (minimumHeight, patchRowHeight * rows.size() + busGap * sideLayout().size() - busGap);
}

void PluginPatchComponent::removeLeds()
{
    // Each LED is taken off the processor and the updater before clear deletes it, or they would
    // keep pointers to deleted meters.
    for (auto* led : leds)
    {
        if (processor != nullptr)
            processor->removeMeter (led);
        if (meterUpdater != nullptr)
            meterUpdater->removeMeter (led);
    }
    leds.clear();
}

void PluginPatchComponent::setProcessor (VrProcessorBase* newProcessor, PatchContainer* patch)
{
    // The LEDs must leave the old processor before the pointer changes. The patch and the layout
    // are then set before rebuildRows, which reads the patch to decide on LEDs and the layout to
    // place the rows.
    removeLeds();
    processor = newProcessor;
    storedPatch = patch;

    if (newProcessor != nullptr)
    {
        layout = newProcessor->getBusesLayout();
        rebuildRows (isInput ? newProcessor->getTotalNumInputChannels() : newProcessor->getTotalNumOutputChannels());
    }
    else
    {
        layout = {};
        rebuildRows (0);
    }
}

void PluginPatchComponent::rebuildRows (int numChannels)
{
    removeLeds();
    rows.clear();

    const auto lit = makeLedCircle (juce::Colour (143, 233, 84));
    const auto unlit = makeLedCircle (juce::Colour (47, 47, 47));

    for (int i = 0; i < numChannels; ++i)
    {
        auto* label = rows.add (new juce::Label ("input" + juce::String (i), {}));
        label->setFont (juce::Font (15.0f));
        label->setColour (juce::Label::textColourId, juce::Colours::white);
        // The component ID carries the channel index, counted from 0; mouseDown reads it back to
        // know which row was pressed.
        label->setComponentID (juce::String (i));
        addAndMakeVisible (label);
        label->addMouseListener (this, false);

        if (storedPatch == nullptr && processor != nullptr)
        {
            auto* led = leds.add (new DrawableLedMeter());
            led->setImages (lit.get(), unlit.get());
            led->setOpaque (false);
            led->setBarColour (juce::Colours::white);
            led->setBackgroundColour (juce::Colours::transparentBlack);
            led->setChannel (i);
            led->setThreshold (ledThreshold);
            addAndMakeVisible (led);
            if (meterUpdater != nullptr)
                meterUpdater->addMeter (led);
            if (isInput)
                processor->addInputMeter (led);
            else
                processor->addOutputMeter (led);
        }
    }

    setSize (getWidth(), juce::jmax (minimumHeight, patchRowHeight * numChannels));
    // setSize calls resized only when the size really changes, so the new rows are placed
    // explicitly.
    resized();
    updateRowTexts();
    if (auto* parent = getParentComponent())
        parent->resized();
}

void PluginPatchComponent::resized()
{
    const int w = getWidth();
    int y = 0, row = 0;

    for (const auto& bus : sideLayout())
    {
        // The test of row guards against a layout with more channels than there are labels.
        for (int c = 0; c < bus.size() && row < rows.size(); ++c, ++row)
        {
            rows[row]->setBounds (3, y, w - 3, patchRowHeight);
            // The array gives null for an index it does not have, so rows without LEDs are skipped
            // here.
            if (auto* led = leds[row])
                led->setBounds (-1, y + 3, 6, 6);
            y += patchRowHeight;
        }
        y += busGap;
    }
}

void PluginPatchComponent::updateRowTexts()
{
    auto* router = getRouter();

    for (int i = 0; i < rows.size(); ++i)
    {
        // Channel 0 reads "01" and channel 9 reads "10"; the connection is added only when there
        // are both a processor and a router.
        auto text = juce::String (i + 1).paddedLeft ('0', 2);
        if (processor != nullptr && router != nullptr)
        {
            juce::String connection;
            router->getAudioConnectionText (connection, getNodeId(), i, isInput, storedPatch);
            text << " - " << connection;
        }
        rows[i]->setText (text, juce::dontSendNotification);
    }
}

void PluginPatchComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateRowTexts();

    if (processor != nullptr)
        if (const auto current = processor->getBusesLayout(); current != layout)
            layout = current; // shown at the next layout pass
}

void PluginPatchComponent::mouseDown (const juce::MouseEvent& event)
{
    // The labels pass their presses here, so the event's component tells which row was hit. A
    // press on the bare background is not a label and is ignored.
    auto* label = dynamic_cast<juce::Label*> (event.eventComponent);
    auto* router = getRouter();
    if (label == nullptr || ! rows.contains (label) || processor == nullptr || router == nullptr)
        return;

    const int channel = label->getComponentID().getIntValue();
    juce::PopupMenu menu;
    RoutingMenus::fillAudioRoutingMenu (menu, *router, getNodeId(), channel, isInput, storedPatch, false);
    const int result = PromptService::get().showMenu (menu);

    // The processor is tested again because it may have gone while the menu was open.
    if (processor == nullptr)
        return;

    if (storedPatch == nullptr)
    {
        if (isInput)
            router->handleInputMenuResult (getNodeId(), channel, result, HeldModifiers::addingPatch(), true);
        else
            router->handleOutputMenuResult (getNodeId(), channel, result, HeldModifiers::addingPatch(), true);
        return;
    }

    handleStoredPatchResult (channel, result);
    updateRowTexts();
}

void PluginPatchComponent::handleStoredPatchResult (int channel, int result)
{
    if (result == 0)
        return;

    const auto node = getNodeId();
    auto disconnect = [&] (bool notify)
    {
        if (isInput)
            storedPatch->removeConnectionTo (node, channel, notify);
        else
            storedPatch->removeOutput (node, channel, notify);
    };

    // A negative result means disconnect only, so this removal passes true for notify.
    if (result < 0)
    {
        disconnect (true);
        return;
    }

    int peerNode = 0, peerChannel = 0;
    getRouter()->decodeMenuItemId (peerNode, peerChannel, result);

    // The modifiers are read after the menu closes. With Shift or Command held, the new connection
    // joins the existing ones; otherwise it replaces them, and the removal is not notified because
    // an addition follows at once.
    const auto mods = juce::ModifierKeys::currentModifiers;
    if (! (mods.isShiftDown() || mods.isCommandDown()))
        disconnect (false);

    // The source comes first in addConnection, so an input row passes the chosen peer first and an
    // output row passes its own node first.
    if (isInput)
        storedPatch->addConnection ((juce::uint32) peerNode, peerChannel, node, channel);
    else
        storedPatch->addConnection (node, channel, (juce::uint32) peerNode, peerChannel);
}
