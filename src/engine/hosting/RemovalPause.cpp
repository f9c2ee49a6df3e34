/*
 * Runs the message loop before a removal: for the full pause if an affected editor is open,
 * otherwise until a marker posted behind the already queued messages arrives or the pause has run
 * out.
 */
#include "engine/hosting/RemovalPause.h"
#include "engine/hosting/PluginContainer.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

namespace
{
bool editorIsOpen (PluginContainer& plugin)
{
    auto* instance = plugin.getPlugin();
    return instance != nullptr && instance->getActiveEditor() != nullptr;
}
} // namespace

void RemovalPause::before (PluginContainer& plugin)
{
    run (editorIsOpen (plugin));
}

void RemovalPause::before (const juce::Array<PluginContainer*>& plugins)
{
    bool anyOpen = false;
    for (auto* plugin : plugins)
        if (plugin != nullptr && ! anyOpen)
            anyOpen = editorIsOpen (*plugin);
    run (anyOpen);
}

void RemovalPause::full()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (pauseMs);
}

void RemovalPause::run (bool anEditorIsOpen)
{
    if (anEditorIsOpen)
        return full();

    // Shared with the callback, which may still be queued when the time limit ends this function;
    // a reference to a local would then dangle.
    auto delivered = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) pauseMs;
    while (! *delivered && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}
