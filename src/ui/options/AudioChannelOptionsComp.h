#pragma once

#include "ui/options/AudioChannelSelectionList.h"
#include <juce_gui_basics/juce_gui_basics.h>

class AudioCore;

/** The "Audio Inputs & Outputs" page: the device's input and output
    channels in two tables, buttons that switch them on and off, the user's
    default channel labels ("DefaultAudioLabels.xml") and the whole channel
    set-up saved to and loaded from an XML file (root "AudioChannels").

    Every edit goes into the audio core at once; the page keeps no channel
    state.  A file to load must be a channel set-up (it has
    "IOdeviceProperties"): anything else is refused with a message and
    changes nothing.  Message thread only. */
class AudioChannelOptionsComp : public juce::Component,
                                public juce::Button::Listener
{
public:
    explicit AudioChannelOptionsComp (AudioCore& core);
    ~AudioChannelOptionsComp() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** The button actions, also reached through the buttons. */
    void saveDefaultLabels();
    void saveSetupToFile();
    void loadSetupFromFile();

    AudioChannelSelectionList& getInputList() noexcept { return inputPatchList; }
    AudioChannelSelectionList& getOutputList() noexcept { return outputPatchList; }

    static constexpr juce::uint32 backgroundColour = 0xff3c3c3c;
    static constexpr juce::uint32 warningColour = 0xffffb9cf;

private:
    void refreshLists();

    AudioCore& core;

    juce::TextButton btnEnableAllInputs, btnEnableSelected, btnDisableSelected;
    juce::TextButton btnEnableAllOutputs, btnEnableSelectedOutputs, btnDisableSelectedOutputs;
    juce::TextButton saveDefaultButton, restoreDefaultButton, saveChannelsButton, loadChannelsButton;
    AudioChannelSelectionList inputPatchList, outputPatchList;
    juce::Label audioInputsLabel, audioOutputsLabel, warningLabel, defaultLabel, activeChannelsLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioChannelOptionsComp)
};
