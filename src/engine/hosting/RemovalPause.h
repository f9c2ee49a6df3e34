#pragma once

#include <juce_core/juce_core.h>

class PluginContainer;

/** The pause on the message thread before a plug-in or a chain leaves the
    rig, so that work queued for the message thread (closing plug-in windows,
    asynchronous calls) runs first.  While an editor of what goes is open the
    whole pause is run out, as its window closes meanwhile; otherwise only
    until what is queued now has been delivered, so that closing a rig of
    many plug-ins and chains does not wait the pause out for each. */
class RemovalPause
{
public:
    static constexpr int pauseMs = 50;

    static void before (PluginContainer& plugin);
    /** Before a chain goes: the plug-ins are the chain's. */
    static void before (const juce::Array<PluginContainer*>& plugins);

    /** The whole pause, whatever is open. */
    static void full();

private:
    static void run (bool anEditorIsOpen);
};
