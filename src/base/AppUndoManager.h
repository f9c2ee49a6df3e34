#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The process-wide undo manager: edits of the model that the user can undo
    (filter flags, names) go through it.  It is made on first use and deleted
    when the framework shuts down, with JUCE's other DeletedAtShutdown
    objects. */
class AppUndoManager
{
public:
    static juce::UndoManager& get();

    AppUndoManager() = delete;
};
