#pragma once

#include "ui/options/DrawableLedMeter.h"
#include "ui/plugins/IOBandSeperator.h"
#include "ui/plugins/MidiFilterTab.h"
#include "ui/plugins/MidiKeyZoneTab.h"
#include "ui/plugins/MidiModifiersTab.h"
#include "ui/plugins/PluginEditorBase.h"

class DataModule;
class PluginWindowManager;
class Router;

/** The content of the "MIDI" dock panel: the MIDI side of the selected
    plug-in or chain.  Its MIDI sources and targets (menus on the two
    connection fields: a plain choice replaces a single connection, with
    shift or command held it is added or taken away), the incoming channels,
    MIDI mute, MIDI thru, the activity light, and the tabs of the modifiers,
    the key zone and the filter.

    It reads everything from the processor's MIDI properties and the
    router on every refresh (nothing is cached) and refreshes on every
    message of the selection, the router and the attached processor's MIDI
    properties.  Every edit made here marks the project changed.  Message
    thread only. */
class edPluginMidiRouting : public PluginEditorBase,
                            public juce::Component,
                            public juce::Button::Listener
{
public:
    edPluginMidiRouting (PluginWindowManager* windowManager, DataModule* dataModule, Router* router);
    ~edPluginMidiRouting() override;

    /** The input, output and channel texts ("--" without a processor). */
    void updateConnectionTexts();

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void updateContent() override;
    void showEmpty() override;
    void processorAttached() override;
    void processorDetached() override;
    void processorChanged (VrProcessorBase* changed) override;

    void mouseDown (const juce::MouseEvent& event) override;
    void processorChannelsChanged (VrProcessorBase*) override;
    void paint (juce::Graphics&) override {}
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    IOBandSeperator inputsBand, outputsBand;
    juce::Label midiInputLabel { "midiInputLabel" };
    juce::Label chLabelLabel { "ChLabelLabel" };
    juce::Label chLabel { "ChLabel" };
    juce::TextButton midiMuteButton { "midiMuteButton" };
    juce::Label midiOutputLabel { "midiOutputLabel" };
    juce::ToggleButton midiThruCheck { "midiThruCheck" };
    MidiModifiersTab modifiersTab;
    MidiKeyZoneTab keyZoneTab;
    MidiFilterTab filterTab;
    DrawableLedMeter midiIndicator;

private:
    void showInputMenu (bool modifierHeld);
    void showOutputMenu (bool modifierHeld);
    void showChannelMenu (bool modifierHeld);
    void markProjectChanged();
    juce::uint32 getNodeId() const noexcept;

    Router* router;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (edPluginMidiRouting)
};
