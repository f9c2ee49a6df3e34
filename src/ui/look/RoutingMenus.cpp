/*
 * Builds popup menus from the router's nodes and connections and passes the picked item id back to
 * the router, which makes the change. The fill functions only read the router; the show functions
 * fill a menu, wait for the choice and then hand it over. For an input the peers are sources and
 * their outputs are listed; for an output they are destinations and their inputs are listed.
 * Nothing is kept between calls, so each menu shows the connections as they are when it is filled.
 */
#include "ui/look/RoutingMenus.h"
#include "ui/look/HeldModifiers.h"
#include "base/PromptService.h"
#include "engine/AudioCore.h"
#include "engine/midi/MidiHandler.h"
#include "engine/midi/MidiInputDevice.h"
#include "engine/processors/VrProcessorBase.h"
#include "engine/routing/Router.h"
#include "library/DataModule.h"

void RoutingMenus::fillAudioRoutingMenu (juce::PopupMenu& menu, const Router& router, juce::uint32 nodeId,
                                         int channel, bool isInput, PatchContainer* patch, bool hardwareOnly)
{
    menu.addItem (Router::notConnectedItemId, "Not Connected");

    // The hardware input node delivers its signal through its output channels, so an input menu
    // counts that node's outputs and an output menu the other node's inputs.
    const auto hardwareId = isInput ? Router::hardwareInputNodeId : Router::hardwareOutputNodeId;
    if (auto* hardware = router.getNodeForId (hardwareId))
    {
        // Audio item ids carry the node's index in the router, not its node id, so an id is
        // meaningful only while the router's node order stays as it was when the menu was filled.
        const int index = router.indexOfNode (hardware);
        const int count = isInput ? hardware->getProcessor()->getTotalNumOutputChannels()
                                  : hardware->getProcessor()->getTotalNumInputChannels();

        if (count > 0)
        {
            menu.addSectionHeader (isInput ? "Hardware Inputs" : "Hardware Outputs");

            for (int c = 0; c < count; ++c)
            {
                // isConnected takes the source and its channel before the destination and its
                // channel, so the two ends change places with isInput.
                const bool ticked = isInput ? router.isConnected (patch, hardwareId, c, nodeId, channel)
                                            : router.isConnected (patch, nodeId, channel, hardwareId, c);
                menu.addItem (Router::encodeMenuItemId (index, c),
                              isInput ? router.getHardwareInputName (c) : router.getHardwareOutputName (c), true,
                              ticked);
            }
        }
    }

    if (hardwareOnly)
        return;

    menu.addSectionHeader ("Other Plugins");

    // A peer that this node feeds cannot become its source, and a peer that
    // feeds this node cannot become its destination.
    const auto wouldLoop = router.reachableFrom (nodeId, isInput);

    for (int i = 0; i < router.getNumNodes(); ++i)
    {
        auto* node = router.getNode (i);
        auto* processor = Router::processorOf (node);
        // The order of the tests matters: the null test stands before the node is read. Nodes with
        // ids up to firstMidiOutputNodeId are passed over, as is the node itself, and the listen
        // bus is left out only as a destination, so it can still be picked as a source.
        if (processor == nullptr || node->nodeId <= Router::firstMidiOutputNodeId || node->nodeId == nodeId
            || (! isInput && node->nodeId == Router::listenBusNodeId))
            continue;

        juce::PopupMenu sub;
        // Collects the ticks of the channels so that the closed sub-menu is ticked as well when at
        // least one of its channels is connected.
        bool anyTicked = false;
        const int count = isInput ? processor->getTotalNumOutputChannels() : processor->getTotalNumInputChannels();

        for (int c = 0; c < count; ++c)
        {
            const bool ticked = isInput ? router.isConnected (patch, node->nodeId, c, nodeId, channel)
                                        : router.isConnected (patch, nodeId, channel, node->nodeId, c);
            anyTicked = anyTicked || ticked;
            sub.addItem (Router::encodeMenuItemId (i, c),
                         processor->getName() + (isInput ? " Output " : " Input ") + Router::channelNumberText (c),
                         true, ticked);
        }

        // The loop test disables the whole sub-menu, since it holds for the node and not for one
        // channel. If node 300 feeds node 301, the input menu of 300 shows 301 disabled, while the
        // output menu of 300 leaves it enabled.
        menu.addSubMenu (processor->getName(), sub, wouldLoop.count (node->nodeId) == 0, nullptr, anyTicked);
    }
}

void RoutingMenus::fillMidiRoutingMenu (juce::PopupMenu& menu, const Router& router, juce::uint32 nodeId,
                                        bool isInput, PatchContainer* patch)
{
    menu.addSectionHeader ("Other Plugins");

    // The same loop test as for audio, but applied to single items, as a MIDI peer has no channels
    // to choose from.
    const auto wouldLoop = router.reachableFrom (nodeId, isInput);

    for (int i = 0; i < router.getNumNodes(); ++i)
    {
        auto* node = router.getNode (i);
        auto* processor = Router::processorOf (node);
        if (processor == nullptr || node->nodeId <= 160 || node->nodeId == nodeId)
            continue;

        // A source must produce MIDI and a destination must accept it; other processors are left
        // out rather than shown disabled.
        if (isInput ? ! processor->producesMidi() : ! processor->acceptsMidi())
            continue;

        // MIDI connections use this one channel index at both ends.
        const auto midi = Router::midiChannelIndex;
        const bool ticked = isInput ? router.isConnected (patch, node->nodeId, midi, nodeId, midi)
                                    : router.isConnected (patch, nodeId, midi, node->nodeId, midi);
        // The id is the peer's node id itself, unlike the encoded index and channel of the audio
        // menus, so the result must go to handleMidiMenuResult.
        menu.addItem ((int) node->nodeId, processor->getName() + (isInput ? " MIDI Output " : " MIDI Input "),
                      wouldLoop.count (node->nodeId) == 0, ticked);
    }
}

bool RoutingMenus::showAudioRoutingMenu (Router& router, juce::uint32 nodeId, int channel, bool isInput,
                                         bool hardwareOnly)
{
    juce::PopupMenu menu;
    // With no patch given, the ticks show the connections of the graph.
    fillAudioRoutingMenu (menu, router, nodeId, channel, isInput, nullptr, hardwareOnly);
    const int chosen = PromptService::get().showMenu (menu);

    // Asked after the menu has returned, so it is not the state from when the menu was opened.
    const bool adding = HeldModifiers::addingPatch();
    return isInput ? router.handleInputMenuResult (nodeId, channel, chosen, adding, true)
                   : router.handleOutputMenuResult (nodeId, channel, chosen, adding, true);
}

bool RoutingMenus::showMidiRoutingMenu (Router& router, juce::uint32 nodeId, bool isInput)
{
    juce::PopupMenu menu;
    fillMidiRoutingMenu (menu, router, nodeId, isInput, nullptr);
    return router.handleMidiMenuResult (nodeId, isInput, PromptService::get().showMenu (menu), true);
}

void RoutingMenus::addMidiInputsToMenu (juce::PopupMenu& menu, const DataModule& dataModule, int destinationNodeId,
                                        bool withDevices)
{
    // Added before the early return, so the menu has this item even without devices or an audio
    // core.
    menu.addItem (Router::notConnectedItemId, TRANS ("Not Connected"), true, false);

    auto* audioCore = dataModule.getAudioCore();
    if (! withDevices || audioCore == nullptr)
        return;

    const auto& inputs = audioCore->getMidiHandler().getInputList();
    const auto& router = audioCore->getRouter();

    for (int i = 0; i < inputs.size(); ++i)
        if (auto* device = inputs.getDevice (i); device != nullptr && device->isEnabled())
        {
            const auto deviceId = device->getDeviceId();
            const bool connected = router.getConnectionBetween (deviceId, Router::midiChannelIndex,
                                                                (juce::uint32) destinationNodeId,
                                                                Router::midiChannelIndex)
                                   != nullptr;
            menu.addItem ((int) deviceId, device->getName(), true, connected);
        }
}
