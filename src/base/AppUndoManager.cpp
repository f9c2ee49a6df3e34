#include "base/AppUndoManager.h"

namespace
{
/** Holds the undo manager until the framework shuts down: a static of its
    own would outlive JUCE's leak detector, which then reports the arrays it
    owns as leaked. */
struct UndoManagerHolder : public juce::DeletedAtShutdown
{
    ~UndoManagerHolder() override { clearSingletonInstance(); }

    juce::UndoManager undoManager;

    JUCE_DECLARE_SINGLETON (UndoManagerHolder, false)
};

JUCE_IMPLEMENT_SINGLETON (UndoManagerHolder)
} // namespace

juce::UndoManager& AppUndoManager::get()
{
    return UndoManagerHolder::getInstance()->undoManager;
}
