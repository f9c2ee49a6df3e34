#include "support/TestHelpers.h"
#include <cstdlib>

namespace TestHelpers
{
bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) generousMs (timeoutMs);
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return condition();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

void runMessageLoopFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool hasDisplay()
{
    auto* display = std::getenv ("DISPLAY");
    return display != nullptr && *display != 0;
}

juce::File buildFolder() { return juce::File (VELARION_BUILD_DIR); }

juce::File sourceFolder() { return juce::File (VELARION_SOURCE_DIR); }

juce::File artefactFolder()
{
    auto folder = buildFolder().getChildFile ("test-artefacts");
    folder.createDirectory();
    return folder;
}
} // namespace TestHelpers
