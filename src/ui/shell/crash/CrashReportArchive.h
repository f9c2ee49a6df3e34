#pragma once

#include <juce_core/juce_core.h>
#include <vector>

/** The crash report archive "CrashLogs/CrashLogs.zip" in the
    application-support folder: every entry deflated at level 5 and stored
    under the bare name of its source, in this order:
    1. the program's crash reports: files whose names contain "Velarion"
       found by a search of the folder "Logs" of the application-support
       folder (Linux keeps no crash reports of its own);
    2. the debug log "CrashLogs/debuglog.txt";
    3. "settings.xml".

    The search takes regular files only, follows no symbolic link, goes at
    most maxDepth folders deep and stops at the size limits.  The archive is
    written to a temporary file and renamed into place when complete, so a
    failed write leaves any earlier archive as it was. */
class CrashReportArchive
{
public:
    struct Limits
    {
        juce::int64 maxFileBytes = 16 * 1024 * 1024;  // a larger report is left out
        juce::int64 maxTotalBytes = 64 * 1024 * 1024; // the search stops adding beyond this
        int maxDepth = 8;
        int maxFiles = 256;
    };

    struct Entry
    {
        juce::File source;
        juce::MemoryBlock data;
    };

    /** The entries for the archive, read from the application-support
        folder given. */
    static std::vector<Entry> collect (const juce::File& appDataFolder, const Limits& limits);
    static std::vector<Entry> collect (const juce::File& appDataFolder) { return collect (appDataFolder, Limits()); }

    /** Writes the entries as a zip archive to the file (temporary file,
        then rename).  The result says why a write failed. */
    static juce::Result write (const juce::File& archive, const std::vector<Entry>& entries);

    /** "CrashLogs/CrashLogs.zip" of the application-support folder (its
        folder is created when missing). */
    static juce::File getArchiveFile();

    /** Reads a regular file that is not a symbolic link, at most maxBytes;
        false for anything else or a larger file. */
    static bool readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& data);

    CrashReportArchive() = delete;
};
