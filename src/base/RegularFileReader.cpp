/*
 * Turns a path into a descriptor known to belong to a regular file, then reads it whole into
 * memory or hands it over as a stream. Both ways start in openRegularFile, which returns an open
 * descriptor the caller must close, or -1 with the result and the kind of problem already filled
 * in. readAll closes it on each of its exits, while openStream passes it to a stream that closes
 * it when destroyed. Both read through readUpTo, where a short count means the end of the file.
 */
#include "base/RegularFileReader.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Problem = RegularFileReader::Problem;

juce::Result refuseWith (Problem kind, const juce::String& message, Problem* problem)
{
    if (problem != nullptr)
        *problem = kind;
    return juce::Result::fail (message);
}

juce::String describeSystemError (int error)
{
    return juce::String (std::strerror (error)) + ".";
}

/** Opens the path without waiting and keeps the descriptor only for a
    regular file; -1 with the reason in result otherwise. */
int openRegularFile (const juce::File& file, juce::Result& result, Problem* problem,
                     RegularFileReader::Links links = RegularFileReader::Links::follow)
{
    // Cleared first, so a caller that reuses its variable does not see an earlier failure after a
    // success.
    if (problem != nullptr)
        *problem = Problem::none;

    const auto path = file.getFullPathName();
    if (path.isEmpty())
    {
        result = refuseWith (Problem::missing, "The file does not exist.", problem);
        return -1;
    }

    // Without O_NONBLOCK, opening a FIFO waits until a writer opens it.
    const bool followLinks = links == RegularFileReader::Links::follow;
    // O_NOCTTY keeps a terminal named by the path from becoming the controlling one, and O_CLOEXEC
    // keeps the descriptor out of programs started later. O_NOFOLLOW concerns the last part of the
    // path only: links among the parent folders are still followed.
    const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0)
    {
        // Copied at once, since building the message may itself change errno.
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            result = refuseWith (Problem::missing, "The file does not exist.", problem);
        // ENXIO: a socket, or a device without its hardware.
        else if (error == ENXIO || (error == ELOOP && ! followLinks))
            result = refuseWith (Problem::notRegular, "It is not a regular file.", problem);
        else
            result = refuseWith (Problem::cannotOpen, "It cannot be opened: " + describeSystemError (error), problem);
        return -1;
    }

    struct stat info {};
    if (::fstat (fd, &info) != 0)
    {
        const int error = errno;
        ::close (fd);
        result = refuseWith (Problem::cannotOpen, "It cannot be opened: " + describeSystemError (error), problem);
        return -1;
    }

    // A folder opens for reading without an error, so it is this check that refuses it, as it does
    // a FIFO or a device that opened.
    if (! S_ISREG (info.st_mode))
    {
        ::close (fd);
        result = refuseWith (Problem::notRegular, "It is not a regular file.", problem);
        return -1;
    }

    // A regular file's reads wait for the disk as always.
    if (const int flags = ::fcntl (fd, F_GETFL); flags >= 0)
        ::fcntl (fd, F_SETFL, flags & ~O_NONBLOCK);

    result = juce::Result::ok();
    return fd;
}

/** Reads what it can up to size bytes; -1 on an error of the system. */
ssize_t readUpTo (int fd, char* destination, size_t size)
{
    size_t done = 0;
    // One read may give fewer bytes than asked before the end, so it repeats until the size is
    // reached or read returns 0. A signal that interrupts a read is no failure, and that read is
    // tried again.
    while (done < size)
    {
        const auto got = ::read (fd, destination + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += (size_t) got;
    }
    return (ssize_t) done;
}

/** A stream over a descriptor it owns. */
class DescriptorInputStream final : public juce::InputStream
{
public:
    // Takes over the descriptor: nothing else may close it while the stream lives.
    explicit DescriptorInputStream (int descriptor) : fd (descriptor) {}
    ~DescriptorInputStream() override { ::close (fd); }

    juce::int64 getTotalLength() override
    {
        // Asked anew at each call, so a file that grows while it is read shows its new length.
        struct stat info {};
        return ::fstat (fd, &info) == 0 ? (juce::int64) info.st_size : -1;
    }

    // With an unknown length of -1 this is true, so a loop that reads until exhausted ends.
    bool isExhausted() override { return position >= getTotalLength(); }

    int read (void* destination, int maxBytes) override
    {
        if (destination == nullptr || maxBytes <= 0)
            return 0;

        const auto got = readUpTo (fd, static_cast<char*> (destination), (size_t) maxBytes);
        if (got <= 0)
            return 0;

        position += got;
        return (int) got;
    }

    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        // The descriptor moves first, and position follows only when that worked, so a refused
        // seek leaves position as it was.
        if (newPosition < 0 || ::lseek (fd, (off_t) newPosition, SEEK_SET) < 0)
            return false;

        position = newPosition;
        return true;
    }

private:
    const int fd;
    juce::int64 position = 0;
};
} // namespace

juce::Result RegularFileReader::readAll (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& data,
                                         Problem* problem, Links links)
{
    data.reset();

    auto result = juce::Result::ok();
    const int fd = openRegularFile (file, result, problem, links);
    if (fd < 0)
        return result;

    const auto tooLarge = [&] {
        data.reset();
        return refuseWith (Problem::tooLarge, "It is larger than " + juce::String (maxBytes) + " bytes.", problem);
    };

    struct stat info {};
    // The size is only a first estimate: when fstat fails it counts as 0, and the loop below still
    // keeps to maxBytes.
    const auto size = ::fstat (fd, &info) == 0 ? (juce::int64) info.st_size : 0;
    if (size > maxBytes)
    {
        ::close (fd);
        return tooLarge();
    }

    try
    {
        // The size is checked again on what is read: the file may grow.
        auto capacity = (size_t) juce::jmax ((juce::int64) 4096, juce::jmin (size + 1, maxBytes + 1));
        // The one byte beyond the expected size lets a single pass see the end. A file of 10000
        // bytes under a large limit gets 10001, reads 10000, and the short count ends the loop.
        data.setSize (capacity);
        size_t done = 0;
        for (;;)
        {
            const auto got = readUpTo (fd, static_cast<char*> (data.getData()) + done, capacity - done);
            if (got < 0)
            {
                const int error = errno;
                ::close (fd);
                data.reset();
                return refuseWith (Problem::cannotOpen, "It cannot be read: " + describeSystemError (error), problem);
            }

            done += (size_t) got;
            // Tested before the buffer grows. The capacity is at least 4096 even for a smaller
            // maxBytes, so this, not the buffer's size, enforces the limit.
            if ((juce::int64) done > maxBytes)
            {
                ::close (fd);
                return tooLarge();
            }
            if (done < capacity)
                break;

            // Reached only with a full buffer of at most maxBytes, so the new capacity is larger
            // each time. Stopping at maxBytes + 1 leaves room for the one byte that proves the
            // file too large.
            capacity = (size_t) juce::jmin ((juce::int64) capacity * 2, maxBytes + 1);
            data.setSize (capacity);
        }

        ::close (fd);
        // Cuts off the spare capacity, so that the block's size is the number of bytes read.
        data.setSize (done);
        return juce::Result::ok();
    }
    catch (const std::bad_alloc&)
    {
        ::close (fd);
        data.reset();
        return refuseWith (Problem::outOfMemory, "There is not enough memory to read it.", problem);
    }
}

std::unique_ptr<juce::InputStream> RegularFileReader::openStream (const juce::File& file, juce::Result& result,
                                                                  Problem* problem)
{
    // On success this also sets result to ok, so a caller may pass in a result that held a
    // failure.
    const int fd = openRegularFile (file, result, problem);
    if (fd < 0)
        return nullptr;

    return std::make_unique<DescriptorInputStream> (fd);
}

bool RegularFileReader::isRegularFile (const juce::File& file)
{
    // Looks at the path without opening it. A failing stat, as for a missing file or a link that
    // leads nowhere, gives false.
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}
