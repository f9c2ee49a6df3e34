#pragma once

/** What changed inside a processor, as told by
    vrProcessorListener::processorContentChanged. */
struct ProcessorChangeType
{
    enum : int
    {
        pluginCreated = 0,     // a plug-in slot was created
        pluginMovedIn = 1,     // a plug-in was moved in from another chain
        pluginListChanged = 2, // the plug-in list of a chain changed
        chainOrderChanged = 3  // the chain order changed, or a chain was restored from a tree
    };
};
