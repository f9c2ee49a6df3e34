#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The process-wide undo manager: edits of the model that the user can undo
    (filter flags, names) go through it. */
class AppUndoManager
{
public:
    static juce::UndoManager& get();

    AppUndoManager() = delete;
};
