/*
 * Binds the processor combo and the patch columns to the cue's own patch object. refreshFromCue
 * fills both; a new choice in the combo stores the target, empties the patch, captures the
 * processor's connections through the router and then refreshes. The columns hold a plain pointer
 * into the cue, so the timer and the destructor both unbind them.
 */
#include "ui/cues/AudioRouteEditor.h"

#include "cues/actions/AudioRouteCue.h"
#include "engine/routing/Router.h"
#include "library/DataModule.h"
#include "ui/cues/ProcessorCueEditorParts.h"

AudioRouteEditor::AudioRouteEditor (Cue& c, DataModule& dm)
    : PluginCueEditorContentBase (c, dm), patchComponent (&dm)
{
    setUpProcessorCombo (comboPlugin);
    ProcessorCueEditorParts::setUpLabel (processorLabel);
    addAndMakeVisible (comboPlugin);
    addAndMakeVisible (processorLabel);
    addAndMakeVisible (patchComponent);

    comboPlugin.addListener (this);
    setSize (600, 400);
    refreshFromCue();
    startTimer (200);
}

void AudioRouteEditor::timerCallback()
{
    // Does nothing while the cue lives. The first tick that finds it gone stops the timer, because
    // one pass through the null branch of refreshFromCue unbinds the columns and leaves nothing to
    // watch.
    if (getCue() != nullptr)
        return;

    stopTimer();
    refreshFromCue();
}

AudioRouteEditor::~AudioRouteEditor()
{
    // The columns must not keep pointing at the cue's patch.
    patchComponent.setProcessor (nullptr, nullptr);
}

AudioRouteCue* AudioRouteEditor::getRouteCue() const
{
    return dynamic_cast<AudioRouteCue*> (getCue());
}

void AudioRouteEditor::refreshFromCue()
{
    auto* cue = getRouteCue();
    fillProcessorCombo (comboPlugin, cue, false);

    if (cue == nullptr)
    {
        patchComponent.setProcessor (nullptr, nullptr);
        return;
    }

    patchComponent.setProcessor (cue->findTargetProcessor (getDataModule()), &cue->audioPatch);
}

void AudioRouteEditor::getCurrentSettings()
{
    auto* cue = getRouteCue();
    auto* processor = getSelectedProcessor (comboPlugin);
    auto* router = getDataModule().getRouter();

    if (cue == nullptr || processor == nullptr || router == nullptr)
        return;

    // The capture appends to the patch without change messages of its own.
    router->captureProcessorAudioPatch (processor, &cue->audioPatch);
    refreshFromCue();
}

void AudioRouteEditor::comboBoxChanged (juce::ComboBox* comboBox)
{
    auto* cue = getRouteCue();
    if (comboBox != &comboPlugin || cue == nullptr)
        return;

    cue->setTargetProcessor (getSelectedProcessor (comboPlugin), true);
    // Must come before the capture, which appends: otherwise the former target's connections would
    // stay in the patch beside the new ones.
    cue->audioPatch.clear();
    getCurrentSettings();
}

void AudioRouteEditor::resized()
{
    processorLabel.setBounds (0, 0, 150, 15);
    comboPlugin.setBounds (0, 15, 267, 24);
    patchComponent.setBounds (0, 49, 274, juce::jmax (128, patchComponent.getHeight()));
}
