#include "engine/midi/PipeMidiPortSystem.h"
#include "engine/midi/MidiByteStreamParser.h"
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
/** A FIFO of the folder opened for reading (and once more for writing, so
    that the reader never sees an end of file), read on a thread of its
    own. */
class PipeInputPort : public MidiInputPort
{
public:
    PipeInputPort (juce::String portName, int readFd, int writeFd, juce::MidiInputCallback& c,
                   std::shared_ptr<std::mutex> lock)
        : name (std::move (portName)), readEnd (readFd), keptWriteEnd (writeFd), callback (c),
          deliveryLock (std::move (lock))
    {
        reader = std::thread ([this] { run(); });
    }

    ~PipeInputPort() override
    {
        quitting = true;
        reader.join(); // a callback that is running finishes first
        ::close (readEnd);
        ::close (keptWriteEnd);
    }

    juce::String getName() const override { return name; }
    void start() override { started = true; }
    void stop() override { started = false; }

private:
    void run()
    {
        juce::uint8 buffer[256];
        bool wasStarted = false;

        while (! quitting)
        {
            pollfd wanted { readEnd, POLLIN, 0 };
            if (::poll (&wanted, 1, PipeMidiPortSystem::pollIntervalMs) <= 0)
                continue;

            const auto numRead = ::read (readEnd, buffer, sizeof (buffer));
            if (numRead <= 0)
            {
                // (Not expected while the port holds a writing end; never spin.)
                if (numRead == 0 || (errno != EAGAIN && errno != EINTR))
                    std::this_thread::sleep_for (std::chrono::milliseconds (PipeMidiPortSystem::pollIntervalMs));
                continue;
            }

            const bool isStarted = started;
            if (isStarted && ! quitting)
            {
                const std::lock_guard<std::mutex> sl (*deliveryLock);
                parser.push (buffer, (int) numRead, juce::Time::getMillisecondCounter() * 0.001, callback);
            }
            else if (wasStarted)
            {
                parser.reset(); // a message cut by stop() is not finished after start()
            }
            wasStarted = isStarted;
        }
    }

    const juce::String name;
    const int readEnd, keptWriteEnd;
    juce::MidiInputCallback& callback;
    const std::shared_ptr<std::mutex> deliveryLock; // the port system's: one callback at a time
    MidiByteStreamParser parser; // the reading thread's
    std::atomic<bool> started { false }, quitting { false };
    std::thread reader;
};

} // namespace

PipeMidiPortSystem::PipeMidiPortSystem (const juce::File& f) : folder (f)
{
}

std::unique_ptr<PipeMidiPortSystem> PipeMidiPortSystem::createFromEnvironment()
{
    const auto* value = std::getenv (environmentVariable);
    if (value == nullptr || *value == 0 || ! juce::File::isAbsolutePath (value))
        return {};

    const juce::File named (value);
    if (! named.isDirectory())
        return {};
    return std::make_unique<PipeMidiPortSystem> (named);
}

juce::StringArray PipeMidiPortSystem::getInputNames()
{
    juce::StringArray names;
    auto* dir = ::opendir (folder.getFullPathName().toRawUTF8());
    if (dir == nullptr)
        return names;

    const int dirFd = ::dirfd (dir);
    while (const auto* entry = ::readdir (dir))
    {
        struct stat info {};
        // Links are not followed: only the folder's own FIFOs are ports.
        if (::fstatat (dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISFIFO (info.st_mode))
            names.add (juce::String::fromUTF8 (entry->d_name));
    }
    ::closedir (dir);

    names.sort (false);
    return names;
}

juce::StringArray PipeMidiPortSystem::getOutputNames()
{
    return {};
}

std::unique_ptr<MidiInputPort> PipeMidiPortSystem::openInput (int index, juce::MidiInputCallback& callback)
{
    const auto names = getInputNames();
    if (! juce::isPositiveAndBelow (index, names.size()))
        return {};

    // The name is looked at once, without following a link, and only a FIFO
    // is opened: through the handle of what was looked at, so that nothing
    // put in its place since is opened instead.
    const auto path = folder.getChildFile (names[index]).getFullPathName();
    const int found = ::open (path.toRawUTF8(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (found < 0)
        return {};

    struct stat info {};
    int readFd = -1, writeFd = -1;
    if (::fstat (found, &info) == 0 && S_ISFIFO (info.st_mode))
    {
        const auto handle = "/proc/self/fd/" + std::to_string (found);
        // Without blocking: a FIFO opens for reading with no writer yet, and
        // for writing once it has a reader.
        readFd = ::open (handle.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (readFd >= 0)
            writeFd = ::open (handle.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    }
    ::close (found);

    if (writeFd < 0)
    {
        if (readFd >= 0)
            ::close (readFd);
        return {};
    }

    return std::make_unique<PipeInputPort> (names[index], readFd, writeFd, callback, deliveryLock);
}

std::unique_ptr<MidiOutputPort> PipeMidiPortSystem::openOutput (int)
{
    return {};
}
