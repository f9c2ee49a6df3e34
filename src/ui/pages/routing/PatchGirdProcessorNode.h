#pragma once

#include "engine/processors/VrProcessorBase.h"
#include "ui/pages/routing/PatchGridNode.h"

/** The header of a chain, a stand-alone plug-in, the listen bus or the
    audio-cue engine in a patch grid strip.  It holds its processor by weak
    reference and listens to it while both exist; a node whose processor is
    gone shows no channels and a transparent colour. */
class PatchGirdProcessorNode : public PatchGridNode
{
public:
    PatchGirdProcessorNode (int nodeId, int side, AudioCore* core);
    ~PatchGirdProcessorNode() override;

    /** Binds to the processor (listener moved, bus layout copied); null
        unbinds. */
    void bindTo (VrProcessorBase* processor);
    VrProcessorBase* getProcessor() const noexcept { return processor.get(); }

    /** Lets go of the processor: stops listening and forgets it. */
    void unbind() { bindTo (nullptr); }

    juce::String getChannelName (int channel, int busIndex, bool isInput) override;
    juce::Colour getNodeColour() override;
    int getNumChannels() override;

    void processorChannelsChanged (VrProcessorBase* p) override;

private:
    juce::WeakReference<VrProcessorBase> processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchGirdProcessorNode)
};
