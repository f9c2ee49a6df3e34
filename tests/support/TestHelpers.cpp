#include "support/TestHelpers.h"
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <cstdlib>
#include <memory>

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

namespace
{
/** How many hops of messages runMessageLoopFor sees handled: what was
    posted before the call, and what that posts in turn, twice over. */
constexpr int flushedHops = 3;
} // namespace

void runMessageLoopFor (int milliseconds)
{
    // A loaded machine can let the time pass with the loop hardly turning:
    // the loop also runs until what was posted before the call, and what
    // that posts in turn, has been handled.  A marker goes to the back of
    // the queue; once it is handled the next one goes, behind whatever came
    // meanwhile.
    auto* messageManager = juce::MessageManager::getInstance();
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, milliseconds);
    const auto giveUpAt = end + (juce::uint32) generousMs (1000);
    auto markersHandled = std::make_shared<int> (0); // outlives a marker left behind
    int markersPosted = 0;

    for (;;)
    {
        if (*markersHandled == markersPosted && markersPosted < flushedHops)
        {
            juce::MessageManager::callAsync ([markersHandled] { ++*markersHandled; });
            ++markersPosted;
        }
        const auto now = juce::Time::getMillisecondCounter();
        if ((now >= end && *markersHandled >= flushedHops) || now >= giveUpAt)
            return;
        if (! messageManager->runDispatchLoopUntil (now < end ? (int) (end - now) : 1))
            return; // the loop was told to quit
    }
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

juce::File unusedTemporaryFile (const juce::String& stem, const juce::String& suffix)
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory)
        .getNonexistentChildFile (stem + "-" + juce::String ((int) ::getpid()) + "-", suffix, false);
}
} // namespace TestHelpers
