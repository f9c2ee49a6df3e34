#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The program's one application command manager, reachable from every
    unit.  It is made on first use; the application object deletes it at
    shut-down, while the framework is still running (the manager's key
    mappings listen to the desktop).  Message thread only. */
class CommandManager
{
public:
    /** The command manager, made on first use. */
    static juce::ApplicationCommandManager& get();

    /** Deletes the command manager; a later get() makes a new one. */
    static void release();

    CommandManager() = delete;
};
