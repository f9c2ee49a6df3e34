/*
 * Binds the component to one processor at a time through a weak reference, so a processor deleted
 * while bound reads as null and unregistering from it is skipped.
 */
#include "ui/pages/ChainUiCompBase.h"
#include "engine/chains/ProcessorChain.h"

ChainUiCompBase::~ChainUiCompBase()
{
    if (auto* bound = processor.get())
        bound->removeProcessorListener (this);
}

void ChainUiCompBase::setProcessor (VrProcessorBase* newProcessor)
{
    if (newProcessor != processor.get())
    {
        if (auto* previous = processor.get())
        {
            // Runs while the old processor is still bound, so getProcessor still returns it inside
            // the hook.
            processorDetached (previous);
            previous->removeProcessorListener (this);
        }

        processor = newProcessor;

        if (newProcessor != nullptr)
            newProcessor->addProcessorListener (this);
    }

    rebuildContent();
    refreshState();
}

ProcessorChain* ChainUiCompBase::getChain() const noexcept
{
    return dynamic_cast<ProcessorChain*> (processor.get());
}
