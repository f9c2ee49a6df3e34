/*
 * Gathers crash logs and settings into memory, then packs them into one zip file. The collecting
 * step searches "Logs" recursively under shared limits and adds two fixed files after it; the
 * writing step works from the bytes already read. Files that cannot be read are left out, so one
 * bad file does not stop the report.
 */
#include "ui/shell/crash/CrashReportArchive.h"
#include "base/AppData.h"
#include "base/RegularFileReader.h"
#include "base/SafeFileWriter.h"

namespace
{
constexpr int compressionLevel = 5;

// State of one search: the counters run across the whole recursion, so the limits hold for the
// tree and not per folder.
struct Search
{
    const CrashReportArchive::Limits& limits;
    std::vector<CrashReportArchive::Entry>& entries;
    juce::int64 totalBytes = 0;

    bool full() const { return (int) entries.size() >= limits.maxFiles || totalBytes >= limits.maxTotalBytes; }

    void folder (const juce::File& dir, int depth)
    {
        // Sorted, so that the archive does not depend on the order the
        // file system lists a folder in.
        juce::Array<juce::File> children;
        for (const auto& item : juce::RangedDirectoryIterator (dir, false, "*", juce::File::findFilesAndDirectories))
            children.add (item.getFile());
        children.sort();

        for (const auto& child : children)
        {
            if (full())
                return;
            // Tested before isDirectory, which follows links; a link to a parent folder could
            // otherwise lead the search in circles.
            if (child.isSymbolicLink())
                continue;

            if (child.isDirectory())
            {
                // The search starts in "Logs" at depth 1, so with maxDepth 8 folders at level 8
                // are still read but their subfolders are not entered.
                if (depth < limits.maxDepth)
                    folder (child, depth + 1);
                continue;
            }

            // Case-sensitive: "Velarion_2.txt" matches, "velarion_2.txt" does not.
            if (! child.getFileName().matchesWildcard ("*Velarion*", false))
                continue;

            // With the default limits and 60 MiB collected, only 4 MiB are allowed. A larger file
            // is left out, but smaller ones after it can still fit.
            const auto allowed = juce::jmin (limits.maxFileBytes, limits.maxTotalBytes - totalBytes);
            juce::MemoryBlock data;
            if (! CrashReportArchive::readRegularFile (child, allowed, data))
            {
                juce::Logger::writeToLog ("Crash report: left out " + child.getFullPathName());
                continue;
            }

            totalBytes += (juce::int64) data.getSize();
            entries.push_back ({ child, std::move (data) });
        }
    }
};
} // namespace

bool CrashReportArchive::readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& data)
{
    return RegularFileReader::readAll (file, maxBytes, data, nullptr, RegularFileReader::Links::refuse).wasOk();
}

std::vector<CrashReportArchive::Entry> CrashReportArchive::collect (const juce::File& appDataFolder, const Limits& limits)
{
    std::vector<Entry> entries;

    const auto logs = appDataFolder.getChildFile ("Logs");
    if (logs.isDirectory() && ! logs.isSymbolicLink())
        Search { limits, entries }.folder (logs, 1);

    // These two are held to the per-file limit alone; the total and the file count apply to the
    // search. A missing file simply gives no entry.
    for (const auto* name : { "CrashLogs/debuglog.txt", "settings.xml" })
    {
        const auto file = appDataFolder.getChildFile (name);
        juce::MemoryBlock data;
        if (file.existsAsFile() && readRegularFile (file, limits.maxFileBytes, data))
            entries.push_back ({ file, std::move (data) });
    }

    return entries;
}

juce::Result CrashReportArchive::write (const juce::File& archive, const std::vector<Entry>& entries)
{
    juce::ZipFile::Builder builder;
    // The streams refer to the entries' bytes without copying them, so the entries must stay alive
    // until writeToStream returns. The builder owns and deletes the streams.
    for (const auto& entry : entries)
        builder.addEntry (new juce::MemoryInputStream (entry.data, false), compressionLevel,
                          entry.source.getFileName(), entry.source.getLastModificationTime());

    // The zip is completed in memory first, so a failed build returns before the target file is
    // touched.
    juce::MemoryOutputStream zip;
    if (! builder.writeToStream (zip, nullptr))
        return juce::Result::fail ("the archive could not be built");

    return SafeFileWriter::write (archive, zip.getData(), zip.getDataSize());
}

juce::File CrashReportArchive::getArchiveFile()
{
    return getAppDataFile ("CrashLogs/CrashLogs.zip");
}
