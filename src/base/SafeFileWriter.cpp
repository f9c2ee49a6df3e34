#include "base/SafeFileWriter.h"
#include <atomic>
#include <cerrno>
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
    {
        juce::FileOutputStream out (temp);
        if (out.failedToOpen())
            return juce::Result::fail ("Cannot write " + temp.getFullPathName() + ": "
                                       + out.getStatus().getErrorMessage());

        bool ok = numBytes == 0 || out.write (data, numBytes);
        out.flush();
        if (! ok || out.getStatus().failed())
        {
            auto message = out.getStatus().failed() ? out.getStatus().getErrorMessage()
                                                    : juce::String ("write failed");
            temp.deleteFile();
            return juce::Result::fail ("Cannot write " + target.getFullPathName() + ": " + message);
        }
    }

    if (! temp.replaceFileIn (target))
    {
        temp.deleteFile();
        return juce::Result::fail ("Cannot replace " + target.getFullPathName());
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
