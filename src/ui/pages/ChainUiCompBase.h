#pragma once

#include "engine/processors/VrProcessorBase.h"

class ProcessorChain;

/** The base of the components that show one signal chain (its row, its
    header box and its plug-in strip on the chains page).  It holds the
    chain by weak reference, listens to it while bound, and turns the
    chain's notifications into three hooks:

    - processorDetached: before the component is pointed at another chain,
      with the chain it showed (only when that one is still alive);
    - rebuildContent: on every bind and on processorChannelsChanged;
    - refreshState: on every bind (after rebuildContent) and on
      processorChanged.

    The other callbacks keep their empty defaults unless a subclass takes
    them.  Message thread only. */
class ChainUiCompBase : public vrProcessorListener
{
public:
    ChainUiCompBase() = default;

    /** Stops listening to a bound chain that is still alive. */
    ~ChainUiCompBase() override;

    /** Points the component at a processor (null: none).  A different one
        moves the listener registration (after processorDetached for the
        old one); then, always, rebuildContent and refreshState. */
    void setProcessor (VrProcessorBase* processor);

    /** The bound processor, or null when none is bound or it was deleted. */
    VrProcessorBase* getProcessor() const noexcept { return processor.get(); }

    /** The bound processor as a chain, or null. */
    ProcessorChain* getChain() const noexcept;

    void processorChanged (VrProcessorBase*) override { refreshState(); }
    void processorChannelsChanged (VrProcessorBase*) override { rebuildContent(); }

protected:
    virtual void processorDetached (VrProcessorBase* previous) = 0;
    virtual void rebuildContent() = 0;
    virtual void refreshState() = 0;

private:
    juce::WeakReference<VrProcessorBase> processor;

    JUCE_DECLARE_NON_COPYABLE (ChainUiCompBase)
};
