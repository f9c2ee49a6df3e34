#include "base/SafeFileWriter.h"
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace
{
const juce::String temporarySuffix (".tmp");

/** The writer's process id from a temporary file name, or -1. */
int writerOf (const juce::String& fileName, juce::String* targetName)
{
    // "." + target + "." + pid + "-" + counter + ".tmp" (a clash adds digits)
    if (! fileName.startsWithChar ('.'))
        return -1;

    const auto suffixAt = fileName.lastIndexOf (temporarySuffix);
    if (suffixAt < 0 || ! fileName.substring (suffixAt + temporarySuffix.length()).containsOnly ("0123456789"))
        return -1;

    const auto stem = fileName.substring (1, suffixAt);
    const auto dot = stem.lastIndexOfChar ('.');
    const auto numbers = stem.substring (dot + 1);
    const auto dash = numbers.indexOfChar ('-');
    if (dot < 1 || dash < 1 || dash > 9 || ! numbers.removeCharacters ("-").containsOnly ("0123456789")
        || numbers.length() == dash + 1 || numbers.indexOfChar (dash + 1, '-') >= 0)
        return -1;

    if (targetName != nullptr)
        *targetName = stem.substring (0, dot);
    return numbers.substring (0, dash).getIntValue();
}

bool isRunning (int pid)
{
    return pid > 0 && (::kill ((pid_t) pid, 0) == 0 || errno != ESRCH);
}

juce::Result systemError (int error)
{
    return juce::Result::fail (std::strerror (error));
}

/** Creates the file and writes all the bytes to disk, or says why not in the
    system's words.  A short write (the disk filled up under it) is followed
    by another, which fails with the reason; a file that cannot be flushed
    or closed whole is a failed write too, and is removed again. */
juce::Result writeWhole (const juce::File& file, const char* data, size_t numBytes)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return systemError (errno);

    auto result = juce::Result::ok();
    while (numBytes > 0 && result.wasOk())
    {
        const auto written = ::write (fd, data, numBytes);
        if (written > 0)
        {
            data += written;
            numBytes -= (size_t) written;
        }
        else if (written < 0 && errno != EINTR)
        {
            result = systemError (errno);
        }
    }

    if (result.wasOk() && ::fsync (fd) != 0)
        result = systemError (errno);
    if (::close (fd) != 0 && result.wasOk())
        result = systemError (errno);
    if (result.failed())
        file.deleteFile();
    return result;
}

bool removeIfStale (const juce::File& file)
{
    const auto pid = writerOf (file.getFileName(), nullptr);
    return pid > 0 && ! isRunning (pid) && file.existsAsFile() && file.deleteFile();
}
} // namespace

juce::Result SafeFileWriter::write (const juce::File& target, const void* data, size_t numBytes)
{
    auto folder = target.getParentDirectory();
    if (! folder.isDirectory())
    {
        auto created = folder.createDirectory();
        if (created.failed())
            return juce::Result::fail ("Cannot create the folder " + folder.getFullPathName() + ": "
                                       + created.getErrorMessage());
    }

    if (target.isDirectory())
        return juce::Result::fail (target.getFullPathName() + " is a folder");

    removeStaleTemporaryFiles (target);

    // The process id and a counter keep two writers of one file (two threads,
    // or Velarion and Tamblin) from sharing a temporary file.
    static std::atomic<int> counter { 0 };
    auto temp = folder.getNonexistentChildFile ("." + target.getFileName() + "." + juce::String ((int) ::getpid())
                                                    + "-" + juce::String (++counter) + temporarySuffix,
                                                {}, false);
    if (auto written = writeWhole (temp, static_cast<const char*> (data), numBytes); written.failed())
        return juce::Result::fail ("Cannot write " + target.getFullPathName() + ": " + written.getErrorMessage());

    // One rename: the target is replaced whole or not at all.
    if (::rename (temp.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        const auto reason = systemError (errno);
        temp.deleteFile();
        return juce::Result::fail ("Cannot replace " + target.getFullPathName() + ": " + reason.getErrorMessage());
    }
    return juce::Result::ok();
}

juce::Result SafeFileWriter::writeData (const juce::File& target, const juce::MemoryBlock& data)
{
    return write (target, data.getData(), data.getSize());
}

juce::Result SafeFileWriter::writeText (const juce::File& target, const juce::String& text)
{
    auto utf8 = text.toRawUTF8();
    return write (target, utf8, std::strlen (utf8));
}

juce::Result SafeFileWriter::writeXml (const juce::File& target, const juce::XmlElement& xml)
{
    return writeText (target, xml.toString());
}

juce::File SafeFileWriter::getTargetOfTemporaryFile (const juce::File& file)
{
    juce::String targetName;
    if (writerOf (file.getFileName(), &targetName) <= 0)
        return {};
    return file.getSiblingFile (targetName);
}

int SafeFileWriter::removeStaleTemporaryFiles (const juce::File& target)
{
    int removed = 0;
    const auto pattern = "." + target.getFileName() + ".*" + temporarySuffix + "*";
    for (const auto& file : target.getParentDirectory().findChildFiles (juce::File::findFiles, false, pattern))
        if (getTargetOfTemporaryFile (file) == target && removeIfStale (file))
            ++removed;
    return removed;
}

int SafeFileWriter::removeStaleTemporaryFilesIn (const juce::File& folder)
{
    int removed = 0;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, ".*" + temporarySuffix + "*"))
        if (removeIfStale (file))
            ++removed;
    return removed;
}
