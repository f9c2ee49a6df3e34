#include "ui/commands/CommandManager.h"

namespace
{
// Deliberately not a static object: destroying the manager after the
// framework has shut down would touch a desktop that no longer exists.
juce::ApplicationCommandManager* instance = nullptr;
} // namespace

juce::ApplicationCommandManager& CommandManager::get()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (instance == nullptr)
        instance = new juce::ApplicationCommandManager();
    return *instance;
}

void CommandManager::release()
{
    JUCE_ASSERT_MESSAGE_THREAD
    delete instance;
    instance = nullptr;
}
