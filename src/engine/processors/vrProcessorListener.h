#pragma once

class VrProcessorBase;

/** Observer of one processor.  Processors call their listeners on the
    message thread (or on a thread holding the message-manager lock), from
    the last registered to the first; a listener may unregister itself, or
    another listener, during the call. */
class vrProcessorListener
{
public:
    virtual ~vrProcessorListener() = default;

    /** Anything about the processor changed (sent after every change). */
    virtual void processorChanged (VrProcessorBase*) {}

    /** The processor's content changed; changeType is a ProcessorChangeType. */
    virtual void processorContentChanged (VrProcessorBase*, int /*changeType*/) {}

    /** Channel counts or the bus layout changed. */
    virtual void processorChannelsChanged (VrProcessorBase*) {}

    virtual void processorRenamed (VrProcessorBase*) {}

    /** Enable, bypass, mutes, isolate or listen changed. */
    virtual void processorStateChanged (VrProcessorBase*) {}
};
