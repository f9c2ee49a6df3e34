#pragma once

#include "ui/pages/routing/NodeBase.h"

/** The plain box of the wire view: the hardware inputs and outputs, the
    audio-cue engine, the listen bus and the MIDI devices. */
class HardwareNode : public NodeBase
{
public:
    using NodeBase::NodeBase;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HardwareNode)
};
