#pragma once

#include <juce_core/juce_core.h>

/** Whatever fades a processor's parameters over time (a snapshot cue).  A
    processor is faded by one at a time and holds it weakly (see
    VrProcessorBase::setActiveFadeCue); when another takes over, or the
    user recalls a snapshot by hand, the one fading is told to stop.
    Message thread only. */
class ProcessorFader
{
public:
    virtual ~ProcessorFader() = default;

    /** Ends the fade at once: the fader leaves the processor as it is. */
    virtual void stopFading() = 0;

protected:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ProcessorFader)
};
