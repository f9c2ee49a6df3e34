#include "base/AppUndoManager.h"

juce::UndoManager& AppUndoManager::get()
{
    static juce::UndoManager undoManager;
    return undoManager;
}
