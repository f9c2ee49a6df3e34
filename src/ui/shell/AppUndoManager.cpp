/*
 * Creates one shared undo manager on the first call.
 */
#include "ui/shell/AppUndoManager.h"

juce::UndoManager& AppUndoManager::get()
{
    static juce::UndoManager undoManager;
    return undoManager;
}
