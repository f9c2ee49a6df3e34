/*
 * Shows and edits the MIDI side of the attached processor: its sources and targets, incoming
 * channels, mute, thru and three tabs of further settings. State flows one way: an edit goes to
 * the router or to the processor's MIDI properties, and change messages come back through
 * changeListenerCallback, which reads everything again. The three menu methods start in mouseDown,
 * which has already tested processor and router for null, so they use both without a test of their
 * own. Entry points that run after a pause, such as a click or a message, call
 * dropDeletedProcessor before they touch the processor.
 */
#include "ui/plugins/edPluginMidiRouting.h"
#include "ui/look/HeldModifiers.h"
#include "base/PromptService.h"
#include "engine/AudioCore.h"
#include "engine/midi/MidiHandler.h"
#include "engine/processors/MeterSource.h"
#include "engine/routing/Router.h"
#include "engine/ListenSoloMute.h"
#include "library/DataModule.h"
#include "library/project/VrProject.h"
#include "look/ColourPalette.h"
#include "look/EmbeddedImages.h"
#include "ui/options/MeterUpdater.h"
#include "ui/plugins/MidiTabParts.h"
#include "ui/plugins/PluginPanelSize.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/shell/AppGlobals.h"
#include "ui/commands/CommandManager.h"
#include "ui/look/RoutingMenus.h"

namespace
{
// Both ends of a MIDI connection use this same number, so the router calls below pass it once for
// the source and once for the destination.
constexpr int routerMidiChannel = midiActivityChannel; // the MIDI "channel" of a graph connection
// Negative, so it cannot be mistaken for a node id, which is positive in the menus, or for 0,
// which a dismissed menu returns.
constexpr int notConnectedItem = -1;
// Lies outside 1 to 16, the item ids of the single channels in the same menu.
constexpr int allChannelsItem = 99;
constexpr int midiPanelBottomMargin = 10;
constexpr float activityThreshold = 0.1f;

// JUCE's command modifier is the Command key on macOS and Ctrl on other systems, so either that
// key or shift counts.
bool isModifierHeld (const juce::MouseEvent& event)
{
    return event.mods.isShiftDown() || event.mods.isCommandDown();
}
} // namespace

// Builds the child components first, then registers with the objects that call back, and lays out
// last. The router may be null; the panel then shows no connection names and opens no menus.
edPluginMidiRouting::edPluginMidiRouting (PluginWindowManager* manager, DataModule* module, Router* routerToUse)
    : PluginEditorBase (*manager, module), router (routerToUse)
{
    inputsBand.bandColour = colourInputBlue;
    outputsBand.bandColour = colourOutputOrange;
    outputsBand.title.setText ("Outputs", juce::dontSendNotification);
    inputsBand.title.setText ("Inputs", juce::dontSendNotification);
    addAndMakeVisible (inputsBand);
    addAndMakeVisible (outputsBand);

    MidiTabParts::setUpLabel (midiInputLabel, TRANS ("Not Connected"), 15.0f, juce::Colours::white);
    MidiTabParts::setUpLabel (chLabelLabel, TRANS ("Ch:"), 15.0f, juce::Colour (0xffa9a9a9));
    MidiTabParts::setUpLabel (chLabel, TRANS ("All"), 15.0f, juce::Colours::white);
    chLabel.setTooltip (TRANS ("Click to select incoming midi channel"));
    addAndMakeVisible (midiInputLabel);
    addAndMakeVisible (chLabelLabel);
    addAndMakeVisible (chLabel);

    midiMuteButton.setButtonText (TRANS ("Mute"));
    midiMuteButton.setTooltip (TRANS ("Mute MIDI input (See manual for details)"));
    midiMuteButton.setColour (juce::TextButton::buttonOnColourId, colourAlertPink);
    midiMuteButton.addListener (this);
    addAndMakeVisible (midiMuteButton);

    MidiTabParts::setUpLabel (midiOutputLabel, TRANS ("Not Connected"), 15.0f, juce::Colours::white);
    addAndMakeVisible (midiOutputLabel);

    midiThruCheck.setButtonText (TRANS ("Midi thru"));
    midiThruCheck.setColour (juce::ToggleButton::textColourId, juce::Colours::white);
    midiThruCheck.addListener (this);
    addAndMakeVisible (midiThruCheck);

    addAndMakeVisible (modifiersTab);
    addAndMakeVisible (keyZoneTab);
    addAndMakeVisible (filterTab);

    midiIndicator.setName ("midiIndicator");
    {
        const auto on = EmbeddedImages::MidiIndicatorOnIcon.createDrawable();
        const auto off = EmbeddedImages::MidiIndicatorIcon.createDrawable();
        midiIndicator.setImages (on.get(), off.get());
    }
    midiIndicator.setChannel (midiActivityChannel);
    midiIndicator.setThreshold (activityThreshold);
    midiIndicator.setBarColour (juce::Colours::white);
    midiIndicator.setBackgroundColour (colourPanelBackground);
    addAndMakeVisible (midiIndicator);
    // The updater is a global that may be null. What is added here has to be taken out in the
    // destructor, because the updater gets a plain pointer to a member of this panel.
    if (meterUpdater != nullptr)
        meterUpdater->addMeter (&midiIndicator);

    acceptsAnyProcessor = true;
    addKeyListener (CommandManager::get().getKeyMappings());

    // Clicks on the three labels arrive in this panel's mouseDown, with the label as
    // eventComponent. The false leaves out events from children of the labels.
    midiInputLabel.addMouseListener (this, false);
    midiOutputLabel.addMouseListener (this, false);
    chLabel.addMouseListener (this, false);

    if (router != nullptr)
        router->addChangeListener (this);

    // The height of 200 is provisional: the layout depends on the width only. Once resized has
    // placed the filter tab at 286 with a height of 66, its bottom is 352 and the final height
    // becomes 362.
    setSize (PluginPanelSize::width, 200);
    showEmpty();
    resized();
    setSize (getWidth(), filterTab.getBottom() + midiPanelBottomMargin);
}

// Takes the panel out of each object that holds a pointer to it before its members go.
edPluginMidiRouting::~edPluginMidiRouting()
{
    if (router != nullptr)
        router->removeChangeListener (this);
    if (meterUpdater != nullptr)
        meterUpdater->removeMeter (&midiIndicator);

    // Has to happen in this destructor: once the base class destructor runs, a virtual call no
    // longer reaches this class's processorDetached, which removes the listener and the meter.
    detachProcessor();
}

// Returns 0 when no processor is attached, so callers that need a real node must test the
// processor first.
juce::uint32 edPluginMidiRouting::getNodeId() const noexcept
{
    return processor != nullptr ? (juce::uint32) processor->getProcessorId() : 0;
}

void edPluginMidiRouting::markProjectChanged()
{
    if (dataModule != nullptr)
        dataModule->getProject().setChanged (true);
}

// Each side ends in one of three states: "--" without a processor, "Not supported" without
// routable MIDI, or the router's text. A processor that takes MIDI but sends none gets the
// router's text for its input and "Not supported" for its output. Without a router a supported
// side stays empty.
void edPluginMidiRouting::updateConnectionTexts()
{
    juce::String input ("--"), output ("--"), channels ("--");

    if (processor != nullptr)
    {
        // A side without routable MIDI keeps saying so whatever refresh
        // brings the texts up to date.
        const bool hasInput = processor->hasRoutableMidiInput();
        const bool hasOutput = processor->hasRoutableMidiOutput();
        input = hasInput ? juce::String() : juce::String ("Not supported");
        output = hasOutput ? juce::String() : juce::String ("Not supported");

        if (router != nullptr)
        {
            if (hasInput)
                router->getMidiConnectionText (input, getNodeId(), true, nullptr);
            if (hasOutput)
                router->getMidiConnectionText (output, getNodeId(), false, nullptr);
        }
        channels = processor->getMidiProperties().getChannelsText();
    }

    midiInputLabel.setText (input, juce::dontSendNotification);
    midiOutputLabel.setText (output, juce::dontSendNotification);
    chLabel.setText (channels, juce::dontSendNotification);
}

// The full refresh, whichever broadcaster sent the message.
void edPluginMidiRouting::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Comes first because the comparison below already reads through the processor pointer.
    dropDeletedProcessor();

    // An edit in one of the tabs or the filter editor reaches the panel as
    // a message of the properties: the project has changed.
    if (processor != nullptr && source == &processor->getMidiProperties())
        markProjectChanged();

    // The base class may change the attached processor here, so the pointer is tested again below
    // and nothing read earlier is reused.
    PluginEditorBase::changeListenerCallback (source);

    if (processor == nullptr)
        return;

    updateConnectionTexts();

    auto& properties = processor->getMidiProperties();
    // Sent without notification, or the refresh would come back through buttonClicked as if the
    // user had clicked.
    midiThruCheck.setToggleState (properties.midiThru.load(), juce::dontSendNotification);
    midiMuteButton.setToggleState (properties.midiMute.load(), juce::dontSendNotification);

    modifiersTab.setProcessor (processor);
    keyZoneTab.setProcessor (processor);
    filterTab.setProcessor (processor);

    // The tabs have just been given their processor, so the layout is done again before the
    // panel's height is taken from the bottom of the last one.
    resized();
    setSize (getWidth(), filterTab.getBottom() + midiPanelBottomMargin);
}

// Needs an attached processor; it is used here without a null test. The meter added here is
// removed in processorDetached.
void edPluginMidiRouting::updateContent()
{
    setEnabled (true);
    updateConnectionTexts();

    processor->addInputMeter (&midiIndicator);

    // The texts say "Not supported" for a side without routable MIDI.
    midiInputLabel.setEnabled (processor->hasRoutableMidiInput());
    // A disabled label also blocks its menu, since mouseDown ignores clicks on a component that is
    // not enabled.
    midiOutputLabel.setEnabled (processor->hasRoutableMidiOutput());
}

// The tabs are given null so that they do not keep a pointer to the processor that was shown
// before.
void edPluginMidiRouting::showEmpty()
{
    setEnabled (false);
    modifiersTab.setProcessor (nullptr);
    keyZoneTab.setProcessor (nullptr);
    filterTab.setProcessor (nullptr);
    resized();
    updateConnectionTexts();
}

// Pairs with processorDetached: the listener added here is what brings edits made in the tabs back
// to changeListenerCallback.
void edPluginMidiRouting::processorAttached()
{
    processor->getMidiProperties().addChangeListener (this);
}

void edPluginMidiRouting::processorDetached()
{
    processor->getMidiProperties().removeChangeListener (this);
    processor->removeMeter (&midiIndicator);
}

// A lighter update than changeListenerCallback: only the mute button and the channel text are read
// again, while connections and tabs stay as they are.
void edPluginMidiRouting::processorChanged (VrProcessorBase*)
{
    if (processor == nullptr)
        return;

    midiMuteButton.setToggleState (processor->getMidiProperties().midiMute.load(), juce::dontSendNotification);
    chLabel.setText (processor->getMidiProperties().getChannelsText(), juce::dontSendNotification);
}

void edPluginMidiRouting::processorChannelsChanged (VrProcessorBase*)
{
    updateContent();
}

// Rows have fixed heights and only the widths follow the panel. The three tabs stack without gaps:
// 126 + 80 = 206, 206 + 80 = 286, and 286 + 66 = 352 is the bottom from which the panel's height
// is worked out.
void edPluginMidiRouting::resized()
{
    const int w = getWidth();
    const int fieldWidth = juce::roundToInt (w * 0.6);

    inputsBand.setBounds (1, 5, w - 2, 16);
    midiInputLabel.setBounds (0, 24, fieldWidth, 24);
    chLabelLabel.setBounds (w - 96, 24, 33, 24);
    chLabel.setBounds (w - 72, 24, 48, 24);
    midiIndicator.setBounds (w - 29, 25, 20, 20);
    midiMuteButton.setBounds (5, 47, 64, 24);
    outputsBand.setBounds (1, 79, w - 2, 16);
    midiOutputLabel.setBounds (0, 97, fieldWidth, 24);
    midiThruCheck.setBounds (w - 84, 96, 81, 24);
    modifiersTab.setBounds (2, 126, w - 4, 80);
    keyZoneTab.setBounds (2, 206, w - 4, 80);
    filterTab.setBounds (2, 286, w - 4, 66);
}

// Also receives clicks on the panel's own background; these match none of the labels and do
// nothing.
void edPluginMidiRouting::mouseDown (const juce::MouseEvent& event)
{
    dropDeletedProcessor();

    if (processor == nullptr || router == nullptr || ! event.eventComponent->isEnabled())
        return;

    const bool modifierHeld = isModifierHeld (event);

    if (event.eventComponent == &midiInputLabel)
        showInputMenu (modifierHeld);
    else if (event.eventComponent == &midiOutputLabel)
        showOutputMenu (modifierHeld);
    else if (event.eventComponent == &chLabel)
        showChannelMenu (modifierHeld);
}

// The menu result carries the whole choice: 0 is a dismissed menu, a negative value disconnects
// the input, and a positive value is the id of the source node.
void edPluginMidiRouting::showInputMenu (bool modifierHeld)
{
    const auto node = getNodeId();

    juce::PopupMenu menu;
    if (dataModule != nullptr)
        RoutingMenus::addMidiInputsToMenu (menu, *dataModule, (int) node, true);
    RoutingMenus::fillMidiRoutingMenu (menu, *router, node, true, nullptr);

    const int result = PromptService::get().showMenu (menu);

    if (result == 0)
        return;

    if (result < 0)
    {
        router->disconnectMidiInput (node, true);
        markProjectChanged();
        return;
    }

    const auto source = (juce::uint32) result;
    int count = 0;
    // Counts the MIDI connections that end at this node; audio connections to it are left out.
    for (int i = 0; i < router->getNumConnections(); ++i)
        if (auto* c = router->getConnection (i); c->destNodeId == node && c->isMidi())
            ++count;

    // With one source connected, a plain choice of another gives count 1 and exclusive true, so
    // the new source replaces the old. With two connected, exclusive is false even without a
    // modifier, so a plain choice adds a source or removes a connected one.
    const bool exclusive = count < 2 && ! modifierHeld;
    const bool connected = router->getConnectionBetween (source, routerMidiChannel, node, routerMidiChannel) != nullptr;

    // A plain choice of the only connected source does not remove it, because exclusive is true
    // then; that takes a modifier or the "not connected" entry.
    if (connected && ! exclusive)
    {
        router->removeConnection (source, routerMidiChannel, node, routerMidiChannel);
        // Listeners of the router, this panel among them, learn of the removal through this
        // message.
        router->sendChangeMessage();
    }
    else
    {
        router->connectMidi (source, node, exclusive, true);
    }

    markProjectChanged();
}

// Mirrors showInputMenu with this node as the source; the enabled output devices are listed here
// directly.
void edPluginMidiRouting::showOutputMenu (bool modifierHeld)
{
    const auto node = getNodeId();

    juce::PopupMenu menu;
    menu.addItem (notConnectedItem, TRANS ("Not Connected"));

    if (dataModule != nullptr && dataModule->getAudioCore() != nullptr)
    {
        auto& outputs = dataModule->getAudioCore()->getMidiHandler().getOutputList();

        for (int i = 0; i < outputs.size(); ++i)
        {
            auto* device = outputs.getDevice (i);
            if (device == nullptr || ! device->isEnabled())
                continue;

            const auto deviceNode = device->getDeviceId();
            // The device's node id doubles as the item id, so the result can be used as the target
            // without a lookup. The tick shows an existing connection.
            menu.addItem ((int) deviceNode, device->getLabel(), true,
                          router->getConnectionBetween (node, routerMidiChannel, deviceNode, routerMidiChannel) != nullptr);
        }
    }

    RoutingMenus::fillMidiRoutingMenu (menu, *router, node, false, nullptr);

    const int result = PromptService::get().showMenu (menu);

    if (result == 0)
        return;

    if (result < 0)
    {
        router->disconnectOutput (node, routerMidiChannel, true, true);
        router->sendChangeMessage();
        markProjectChanged();
        return;
    }

    const auto target = (juce::uint32) result;
    // The same rule as for inputs: exclusive needs fewer than two connections and no modifier.
    const bool exclusive = router->countOutputConnections (node, routerMidiChannel) < 2 && ! modifierHeld;
    const bool connected = router->getConnectionBetween (node, routerMidiChannel, target, routerMidiChannel) != nullptr;

    if (exclusive || ! connected)
    {
        router->connectMidiFromExclusive (node, target, exclusive, true);
    }
    else
    {
        router->removeConnection (node, routerMidiChannel, target, routerMidiChannel);
        router->sendChangeMessage();
    }

    markProjectChanged();
}

void edPluginMidiRouting::showChannelMenu (bool modifierHeld)
{
    auto& properties = processor->getMidiProperties();
    const auto& channels = properties.getChannels();

    juce::PopupMenu menu;
    // An empty channel set stands for all channels, so "All" is ticked exactly when none of the
    // numbers is.
    menu.addItem (allChannelsItem, TRANS ("All"), true, channels.isEmpty());
    for (int channel = 1; channel <= 16; ++channel)
        menu.addItem (channel, juce::String (channel), true, channels.contains (channel));

    const int result = PromptService::get().showMenu (menu);

    if (result <= 0)
        return;

    // Raised before the channels change, because a note held on a channel that is being dropped
    // could otherwise miss its note-off.
    properties.allNotesOffPending.store (true);
    // A plain choice of channel 5 passes (5, true, false); with shift or command held it passes
    // (5, false, false).
    properties.setChannel (result, ! modifierHeld, false);
    processor->notifyProcessorChanged();
    markProjectChanged();
}

void edPluginMidiRouting::buttonClicked (juce::Button* button)
{
    dropDeletedProcessor();

    if (processor == nullptr)
        return;

    auto& properties = processor->getMidiProperties();

    if (button == &midiMuteButton)
    {
        // The mute button does not toggle itself; its state is set from midiMute in the refresh
        // methods. Without a data module the mute is simply flipped on the processor.
        if (dataModule != nullptr)
            dataModule->getListenSoloMute().toggleMidiMute (processor, HeldModifiers::exclusiveMute());
        else
            processor->setMidiMuted (! processor->isMidiMuted(), true);
        markProjectChanged();
    }
    else if (button == &midiThruCheck)
    {
        // A toggle button has already changed its state when this is called, so this is the new
        // value.
        const bool on = midiThruCheck.getToggleState();

        // Raised only on a change from on to off, and before midiThru is cleared, so that a thread
        // which sees thru switched off can already find the request.
        if (! on && properties.midiThru.load())
            properties.thruReleased.store (true);

        properties.midiThru.store (on);
        // The message returns to changeListenerCallback with the properties as its source, and
        // that marks the project changed; hence no direct call here as in the mute branch.
        properties.sendChangeMessage(); // the project asks to be saved
    }
}
