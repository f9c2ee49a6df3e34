/*
 * Stacks two bands and two channel columns and fits its own height to them. setProcessor hands the
 * processor to both columns first, then sets what is visible, lays out and measures, since the
 * needed heights come from the columns.
 */
#include "ui/plugins/AudioPatchComponent.h"
#include "engine/processors/VrProcessorBase.h"
#include "look/ColourPalette.h"

namespace
{
constexpr int bandHeight = 16;
constexpr int bottomMargin = 10;
} // namespace

AudioPatchComponent::AudioPatchComponent (DataModule* dataModule)
    : inputPatchComponent (true, dataModule), outputPatchComponent (false, dataModule)
{
    inputPatchComponent.setName ("inputPatchComponent");
    outputPatchComponent.setName ("outputPatchComponent");
    inputsBand.title.setText ("Inputs", juce::dontSendNotification);
    outputsBand.title.setText ("Outputs", juce::dontSendNotification);
    inputsBand.bandColour = colourInputBlue;
    outputsBand.bandColour = colourOutputOrange;

    addAndMakeVisible (inputsBand);
    addAndMakeVisible (inputPatchComponent);
    addAndMakeVisible (outputsBand);
    addAndMakeVisible (outputPatchComponent);
    setSize (600, 110);
}

void AudioPatchComponent::setProcessor (VrProcessorBase* processor, PatchContainer* storedPatch)
{
    inputPatchComponent.setProcessor (processor, storedPatch);
    outputPatchComponent.setProcessor (processor, storedPatch);

    if (processor == nullptr)
    {
        // Hides the bands too and keeps the present height. The next call with a processor sets
        // the visibility of all four children again.
        for (auto* child : getChildren())
            child->setVisible (false);
        return;
    }

    const bool inputs = processor->hasRoutableAudioInputs();
    const bool outputs = processor->hasRoutableAudioOutputs();
    inputsBand.setVisible (inputs);
    inputPatchComponent.setVisible (inputs);
    outputsBand.setVisible (outputs);
    outputPatchComponent.setVisible (outputs);

    // Needed before measuring: setSize() lays out again only if the size changes, and getBottom()
    // would otherwise be stale.
    resized();
    const int height = outputPatchComponent.getBottom() + bottomMargin;
    if (height != getHeight())
        setSize (getWidth(), height);
}

void AudioPatchComponent::resized()
{
    const int w = getWidth();
    inputsBand.setBounds (0, 0, w, bandHeight);
    inputPatchComponent.setBounds (5, inputsBand.getBottom() + 3, w - 10, inputPatchComponent.getNeededHeight());
    outputsBand.setBounds (0, inputPatchComponent.getBottom() + 5, w, bandHeight);
    // With needed heights of 40 and 40, the columns start at 19 and 85, the last ends at 125, and
    // setProcessor() asks for a height of 135.
    outputPatchComponent.setBounds (5, outputsBand.getBottom() + 5, w - 10, outputPatchComponent.getNeededHeight());
}
