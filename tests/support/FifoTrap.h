#pragma once

// A FIFO to hand to a reader of files that must not wait on it: when the
// reader has not returned in time the FIFO is given writers that close at
// once, so that a reader caught in the open (or in a read) ends and the
// test fails by its own time-out instead of hanging the test program.

#include "support/TestHelpers.h"
#include <juce_core/juce_core.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <mutex>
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
        FIFO after the limit (what a quiet machine needs, made generous).
        The reader runs on the calling thread (the message thread, for
        readers that belong there); a watching thread gives the FIFO
        writers once the limit has passed. */
    std::optional<juce::Result> read (const std::function<juce::Result()>& reader, int quietMs = 1000) const
    {
        std::mutex lock;
        std::condition_variable finished;
        bool done = false;
        std::atomic<bool> waited { false };

        std::thread watcher ([&] {
            std::unique_lock<std::mutex> held (lock);
            if (finished.wait_for (held, std::chrono::milliseconds (TestHelpers::generousMs (quietMs)), [&] { return done; }))
                return;

            // Writers let a reader waiting in the open go on, and their
            // closing ends its reads; as many as it takes.
            waited = true;
            while (! finished.wait_for (held, std::chrono::milliseconds (50), [&] { return done; }))
            {
                const int writer = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (writer >= 0)
                    ::close (writer);
            }
        });

        const auto result = reader();
        {
            const std::lock_guard<std::mutex> held (lock);
            done = true;
        }
        finished.notify_all();
        watcher.join();

        if (waited)
            return std::nullopt;
        return result;
    }

private:
    const juce::File file;
    bool made = false;
};
