#pragma once

#include "engine/VrProcessorBase.h"

/** A signal chain: one node of the audio graph that runs plug-in slots in
    series inside its own processing.

    So far only what a plug-in slot needs of the chain that runs it: its
    name (a processor's name) and the latency update that a slot asks for
    when its plug-in reports a new latency.  The plug-in list, the locks,
    the delay line and the rest come with the chain itself. */
class ProcessorChain : public VrProcessorBase
{
public:
    using VrProcessorBase::VrProcessorBase;

    /** Message thread: recomputes the chain's latency from its slots. */
    virtual void updateLatency() {}
};
