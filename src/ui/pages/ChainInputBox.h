#pragma once

#include "ui/look/IconButton.h"
#include "ui/look/PassMouseLabel.h"
#include "ui/pages/ChainMeters.h"
#include "ui/pages/ChainUiCompBase.h"
#include <juce_gui_basics/juce_gui_basics.h>

class ChainManager;
class PluginWindowManager;

/** The header box at the left of a chain's row on the chains page,
    130 x 111: the chain's name (double-click edits it) over a strip in the
    chain's colour, its processing buttons (power, bypass, audio mute, MIDI
    mute, isolate, listen or solo, the chain menu), its output delay with
    the time-align group, a badge with the channel format of its main input
    ("M", "St" or the channel count), and one meter per input and output
    channel (side-chain inputs set off by 2 pixels).  A chain in the plug-in
    selection shows a lighter box with a blue frame.

    The buttons mirror the chain (set without notification on every
    processorChanged); a click calls the chain's setter with controller
    feedback, and the chain's notification refreshes every view of it.  In
    solo-in-place mode the listen button is green while its chain is soloed
    and pink-backed while another chain is soloed; both go back when the
    solo ends.  Without a chain the box is empty and ignores input.
    Message thread only. */
class ChainInputBox : public juce::Component,
                      public juce::ChangeListener,
                      public ChainUiCompBase,
                      public juce::Button::Listener,
                      public juce::Label::Listener
{
public:
    ChainInputBox (ChainManager* chainManager, PluginWindowManager* windowManager);
    ~ChainInputBox() override;

    /** Makes one meter per input and output channel of the chain and
        registers them; then lays the box out. */
    void updateMeters();

    void paint (juce::Graphics&) override;
    void resized() override;
    void labelTextChanged (juce::Label*) override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void processorStateChanged (VrProcessorBase*) override;

    /** The badge text for a main input bus of that many channels. */
    static juce::String channelBadgeText (int mainInputChannels);

    /** The delay label's text for a latency: "12.5ms". */
    static juce::String delayText (int latencySamples, double sampleRate);

    PassMouseLabel nameLabel { "chainNameLabel", TRANS ("Chain Name") };
    IconButton powerButton, bypassButton, audioMuteButton, midiMuteButton, optionsButton, delayButton;
    juce::Label delayLabel { "labelDelay", TRANS ("00 ms") };
    IconButton isolateButton, listenButton;
    ChainMeters meters;

protected:
    void processorDetached (VrProcessorBase* previous) override;
    void rebuildContent() override { updateMeters(); }
    void refreshState() override;

private:
    /** The listen toggle and its two colours, from the chain's listen and
        solo-in-place state. */
    void updateListenButton();

    ChainManager* chainManager;
    PluginWindowManager* windowManager;
    bool paintedSelected = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainInputBox)
};
