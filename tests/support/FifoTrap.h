#pragma once

// A FIFO to hand to a reader of files that must not wait on it: the reader
// runs on a thread of its own, and when it has not returned in time the
// FIFO is given writers that close at once, so that a reader caught in the
// open (or in a read) ends and the test fails by its own time-out instead
// of hanging the test program.

#include "support/TestHelpers.h"
#include <juce_core/juce_core.h>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class FifoTrap
{
public:
    /** Makes a FIFO at the path (which must not exist). */
    explicit FifoTrap (const juce::File& path) : file (path)
    {
        made = ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0;
    }

    ~FifoTrap() { file.deleteFile(); }

    bool isMade() const noexcept { return made; }
    const juce::File& getFile() const noexcept { return file; }

    /** The reader's result, or nothing when it was still waiting on the
        FIFO after the limit (what a quiet machine needs, made generous). */
    std::optional<juce::Result> read (const std::function<juce::Result()>& reader, int quietMs = 1000) const
    {
        auto running = std::async (std::launch::async, reader);
        if (running.wait_for (std::chrono::milliseconds (TestHelpers::generousMs (quietMs))) == std::future_status::ready)
            return running.get();

        // Writers let a reader waiting in the open go on, and their closing
        // ends its reads; as many as it takes.
        while (running.wait_for (std::chrono::milliseconds (50)) != std::future_status::ready)
        {
            const int writer = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0)
                ::close (writer);
        }
        running.get();
        return std::nullopt;
    }

private:
    const juce::File file;
    bool made = false;
};
