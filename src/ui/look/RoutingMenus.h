#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;
class PatchContainer;
class Router;

/** The routing menus of one channel, built from what the router answers:
    which nodes and channels exist, which of them are connected (in a patch
    when one is given, else in the graph) and which would close a loop.  The
    item ids are the router's (Router::encodeMenuItemId for audio, the peer's
    node id for MIDI), so a pick goes back to the router's handle...Result
    functions.  Message thread only. */
class RoutingMenus
{
public:
    /** "Not Connected", the hardware channels of that side, then (unless
        hardwareOnly) one sub-menu per other processor with its channels;
        a processor that would close a loop is disabled, and the listen bus
        is never offered as a destination. */
    static void fillAudioRoutingMenu (juce::PopupMenu& menu, const Router& router, juce::uint32 nodeId, int channel,
                                      bool isInput, PatchContainer* patchOrNull, bool hardwareOnly);

    /** One item per other processor that produces (for an input) or
        accepts (for an output) MIDI. */
    static void fillMidiRoutingMenu (juce::PopupMenu& menu, const Router& router, juce::uint32 nodeId, bool isInput,
                                     PatchContainer* patchOrNull);

    /** Fill, ask through the prompt service, then let the router carry out
        the choice (true when something was done). */
    static bool showAudioRoutingMenu (Router& router, juce::uint32 nodeId, int channel, bool isInput,
                                      bool hardwareOnly);
    static bool showMidiRoutingMenu (Router& router, juce::uint32 nodeId, bool isInput);

    /** "Not Connected" (-1), then, with withDevices, one item per enabled MIDI
        input device (its node id and name), ticked when it feeds the
        destination. */
    static void addMidiInputsToMenu (juce::PopupMenu& menu, const DataModule& dataModule, int destinationNodeId,
                                     bool withDevices);
};
