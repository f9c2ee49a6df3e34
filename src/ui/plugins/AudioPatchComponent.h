#pragma once

#include "ui/plugins/IOBandSeperator.h"
#include "ui/plugins/PluginPatchComponent.h"

/** The input and output channel columns of one processor under their
    "Inputs" and "Outputs" bands; a side the processor cannot route is
    hidden.  Message thread only. */
class AudioPatchComponent : public juce::Component
{
public:
    explicit AudioPatchComponent (DataModule* dataModule);

    /** Shows the processor (or nothing) live, or against a stored patch,
        and takes the height its columns need. */
    void setProcessor (VrProcessorBase* processor, PatchContainer* storedPatch);

    void paint (juce::Graphics&) override {}
    void resized() override;

    IOBandSeperator inputsBand;
    PluginPatchComponent inputPatchComponent;
    IOBandSeperator outputsBand;
    PluginPatchComponent outputPatchComponent;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioPatchComponent)
};
