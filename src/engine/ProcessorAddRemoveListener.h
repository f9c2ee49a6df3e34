#pragma once

#include <juce_core/juce_core.h>

class ProcessorChain;
class VrProcessorBase;

/** Told about processors and chains that join or leave the model.  The
    data module keeps the one list (the chain manager tells it too) and
    walks it from the last registered to the first, clamping the index
    before each call, so a listener may remove itself (or others) while it
    is being told. */
class ProcessorAddRemoveListener
{
public:
    virtual ~ProcessorAddRemoveListener() = default;

    /** Every processor that was loaded or created: user adds, project and
        chain loads, replacements, duplicates. */
    virtual void processorAdded (VrProcessorBase* processor) = 0;
    /** Before the processor leaves its chain or the graph, while it still
        exists.  A listener also copes with null (nothing it can name), by
        dropping whatever refers to a processor that is gone. */
    virtual void processorRemoved (VrProcessorBase* processor) = 0;
    /** After a plug-in the user added has been given its default routing. */
    virtual void processorAddedByUser (VrProcessorBase* processor) = 0;
    /** With the new plug-in, once a replacement is done. */
    virtual void processorReplaced (VrProcessorBase*) {}
    /** A chain the user added. */
    virtual void chainAdded (ProcessorChain*) {}
};
