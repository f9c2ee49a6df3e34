/*
 * Edits the four processing flags of a plug-in state cue and the processor they apply to. The cue
 * holds the values: a button click inverts a flag there, and only refreshFromCue sets what the
 * buttons show. Choosing a processor stores it as the target, then getCurrentSettings copies that
 * processor's live flags into the cue and refreshes the page.
 */
#include "ui/cues/StateChangeEditor.h"

#include "cues/actions/PluginStateCue.h"
#include "engine/processors/VrProcessorBase.h"
#include "ui/cues/ProcessorCueEditorParts.h"
#include "look/ColourPalette.h"
#include "look/EmbeddedImages.h"

using namespace ProcessorCueEditorParts;

StateChangeEditor::StateChangeEditor (Cue& c, DataModule& dm) : PluginCueEditorContentBase (c, dm)
{
    setUpProcessorCombo (comboPlugin);
    setUpLabel (processorLabel);
    addAndMakeVisible (comboPlugin);
    addAndMakeVisible (processorLabel);

    setUpStateButton (powerButton, "powerButton", EmbeddedImages::PowerIcon, nullptr, powerTooltip(),
                      colourActiveGreen);
    setUpStateButton (bypassButton, "bypassButton", EmbeddedImages::BypassIcon, &EmbeddedImages::BypassOnIcon,
                      bypassTooltip(), colourAlertPink);
    setUpStateButton (audioMuteButton, "audioMuteButton", EmbeddedImages::AudioMuteIcon,
                      &EmbeddedImages::AudioMuteOnIcon, audioMuteTooltip(), colourAlertPink);
    setUpStateButton (midiMuteButton, "midiMuteButton", EmbeddedImages::MidiMuteIcon,
                      &EmbeddedImages::MidiMuteOnIcon, midiMuteTooltip(), colourAlertPink);

    for (auto* button : { &powerButton, &bypassButton, &audioMuteButton, &midiMuteButton })
    {
        addAndMakeVisible (button);
        button->addListener (this);
    }

    comboPlugin.addListener (this);
    setSize (600, 400);
    refreshFromCue();
}

PluginStateCue* StateChangeEditor::getStateCue() const
{
    return dynamic_cast<PluginStateCue*> (getCue());
}

void StateChangeEditor::refreshFromCue()
{
    auto* cue = getStateCue();
    // The picker is refilled even when there is no state cue; the buttons then keep the state they
    // last showed.
    fillProcessorCombo (comboPlugin, cue, true);

    if (cue == nullptr)
        return;

    // The buttons are set without notification because a notified change would arrive in
    // buttonClicked, which would invert the very flag being shown.
    powerButton.setToggleState (cue->enableProcessing, juce::dontSendNotification);
    bypassButton.setToggleState (cue->bypass, juce::dontSendNotification);
    audioMuteButton.setToggleState (cue->audioMute, juce::dontSendNotification);
    midiMuteButton.setToggleState (cue->midiMute, juce::dontSendNotification);
}

void StateChangeEditor::getCurrentSettings()
{
    auto* cue = getStateCue();
    auto* processor = getSelectedProcessor (comboPlugin);
    // With no processor selected the cue keeps its stored flags, so they are not overwritten by
    // defaults.
    if (cue == nullptr || processor == nullptr)
        return;

    cue->enableProcessing = processor->isProcessingEnabled();
    cue->bypass = processor->isBypassed();
    cue->audioMute = processor->isAudioMuted();
    cue->midiMute = processor->isMidiMuted();
    refreshFromCue();
}

void StateChangeEditor::comboBoxChanged (juce::ComboBox* comboBox)
{
    auto* cue = getStateCue();
    if (comboBox != &comboPlugin || cue == nullptr)
        return;

    // The target is stored first because getCurrentSettings ends in a refresh that refills the
    // picker from the cue. The processor combo box also reports picking the same item again, so
    // this path can run with an unchanged target and copy the flags afresh.
    cue->setTargetProcessor (getSelectedProcessor (comboPlugin), true);
    getCurrentSettings();
}

void StateChangeEditor::buttonClicked (juce::Button* button)
{
    auto* cue = getStateCue();
    if (cue == nullptr)
        return;

    // Only the cue's flag is inverted; the button's own toggle state is left alone until the next
    // refreshFromCue. A button that is none of the four returns early, so no change message goes
    // out for it.
    if (button == &powerButton)
        cue->enableProcessing = ! cue->enableProcessing;
    else if (button == &bypassButton)
        cue->bypass = ! cue->bypass;
    else if (button == &audioMuteButton)
        cue->audioMute = ! cue->audioMute;
    else if (button == &midiMuteButton)
        cue->midiMute = ! cue->midiMute;
    else
        return;

    cue->sendChangeMessage();
}

void StateChangeEditor::resized()
{
    processorLabel.setBounds (0, 0, 150, 15);
    comboPlugin.setBounds (0, 15, 210, 24);

    // Each button is 42 wide with a gap of 2, which puts the four at x = 19, 63, 107 and 151.
    int x = 19;
    for (auto* button : { &powerButton, &bypassButton, &audioMuteButton, &midiMuteButton })
    {
        button->setBounds (x, 53, 42, 42);
        x += 44;
    }
}
