#include "support/TestHelpers.h"
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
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

int lockOneOf (const std::vector<std::string>& paths, const std::string& whatFor, size_t* taken)
{
    const auto started = std::chrono::steady_clock::now();
    bool said = false;

    for (;;)
    {
        bool anyOpened = false;
        for (size_t i = 0; i < paths.size(); ++i)
        {
            const int file = ::open (paths[i].c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (file < 0)
                continue;
            anyOpened = true;
            if (::flock (file, LOCK_EX | LOCK_NB) == 0)
            {
                if (taken != nullptr)
                    *taken = i;
                return file;
            }
            ::close (file);
        }
        if (! anyOpened)
            return -1;

        if (! said && std::chrono::steady_clock::now() - started > std::chrono::seconds (30))
        {
            std::fprintf (stderr, "waiting for %s (all taken for 30 s)\n", whatFor.c_str());
            said = true;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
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
