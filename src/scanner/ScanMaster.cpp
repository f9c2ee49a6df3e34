/*
 * Runs a scan as steps of one timer. startScan settles the format and folders, tryToBeginScanning
 * takes the lock and makes the scanner, and each tick then examines one file and saves the list.
 * While scanning is true and scanner is null, the scan is waiting for the lock, and ticks come
 * every 200 ms instead of every millisecond. The last tick collects the failures, saves them,
 * gives up the lock and calls onScanFinished.
 */
#include "scanner/ScanMaster.h"
#include "base/AppData.h"
#include "engine/hosting/PluginFormatList.h"
#include "engine/hosting/ScannerCommandLine.h"
#include "scanner/PaintedWindows.h"
#include "scanner/ScanFolderDialog.h"
#include "base/PromptService.h"
#include <cmath>
#include <cstdlib>
#include <set>

namespace
{
/** How often a scanner waiting for another one tries the lock. */
constexpr int waitingIntervalMs = 200;

/** The file a path leads to, with every symbolic link resolved; the path
    itself when it is no absolute path or cannot be resolved. */
juce::String canonicalPath (const juce::String& fileOrIdentifier)
{
    if (! juce::File::isAbsolutePath (fileOrIdentifier))
        return fileOrIdentifier;

    std::unique_ptr<char, decltype (&std::free)> resolved (realpath (fileOrIdentifier.toRawUTF8(), nullptr),
                                                           &std::free);
    return resolved != nullptr ? juce::String::fromUTF8 (resolved.get()) : fileOrIdentifier;
}
} // namespace

juce::File ScanMaster::getPluginsFile() { return KnownPluginsFile::getDefaultFile(); }

// getAppDataFile creates the application-support folder: without it JUCE
// cannot write the crash marker, and a crashing plug-in would never be
// blacklisted.
juce::File ScanMaster::getCrashMarkerFile() { return getAppDataFile (KnownPluginsFile::crashedPluginsFileName); }

juce::String ScanMaster::getScanLockName()
{
    // One name per application-support folder: tests and users of their own
    // never wait for each other.
    return "VelarionScan-" + juce::String::toHexString (getAppDataFolder().getFullPathName().hashCode64());
}

juce::FileSearchPath ScanMaster::getDefaultFolders (juce::AudioPluginFormat& format)
{
    return PluginFormatList::getDefaultFolders (format);
}

juce::StringArray ScanMaster::findFilesToScan (juce::AudioPluginFormat& format, const juce::FileSearchPath& path)
{
    auto folders = path;
    folders.removeRedundantPaths();

    juce::StringArray files;
    // Holds resolved paths, while files keeps the paths as found: if /b/x.so links to /a/x.so and
    // is found second, its resolved path is already here and only /a/x.so is returned.
    std::set<juce::String> seen;
    for (const auto& found : format.searchPathsForPlugins (folders, true, false))
        if (seen.insert (canonicalPath (found)).second)
            files.add (found);

    return files;
}

juce::StringArray ScanMaster::readListedFiles (const juce::String& commandLine)
{
    if (! commandLine.contains (ScannerCommandLine::scanListedFilesArgument))
        return {};

    juce::StringArray files;
    getAppDataFile (ScannerCommandLine::scanFileListName).readLines (files);
    files.removeEmptyStrings();
    return files;
}

// The formats, the list file and the known list must be ready before startScan uses them. A
// negative index leaves the object idle, and an empty filesToExamine means an ordinary scan of
// folders.
ScanMaster::ScanMaster (int formatIndex, const juce::StringArray& filesToExamine, bool resumed)
    : listedFiles (filesToExamine), scanningListedFiles (! filesToExamine.isEmpty()), resumedScan (resumed)
{
    PluginFormatList::addFormatsTo (formatManager);
    crashMarkerFile = getCrashMarkerFile();
    pluginsFile = std::make_unique<KnownPluginsFile> (getPluginsFile());
    pluginsFile->readKnownList (knownList);

    if (formatIndex >= 0)
        startScan (formatIndex);
}

ScanMaster::~ScanMaster()
{
    // The timer goes first, so no tick meets a missing scanner; destroying the watchdog joins its
    // thread. The lock is given up last, once the scanner is gone.
    stopTimer();
    watchdog.reset();
    pluginsFile.reset();
    scanner.reset();

    if (holdsScanLock)
        scanLock.exit();
}

void ScanMaster::startScan (int formatIndex)
{
    auto* format = formatManager.getFormat (formatIndex);
    if (format == nullptr)
        return;

    auto path = scanningListedFiles ? juce::FileSearchPath() : getDefaultFolders (*format);
    if (path.getNumPaths() > 0)
    {
        const juce::String key = lastScanPathKeyPrefix + format->getName();
        path = juce::FileSearchPath (pluginsFile->getProperties().getValue (key, path.toString()));

        // A resumed scan takes the folders its first part was given.
        if (! resumedScan)
        {
            ScanFolderDialog dialog (path);
            const int result = PromptService::get().showDialog (folderDialogTitle, dialog);

            path = dialog.getPath();
            // Stored before the result is checked, so edited folders are kept even after Cancel.
            storeScannerKeys ([&] (juce::PropertiesFile& file) { file.setValue (key, path.toString()); });

            if (result == ScanFolderDialog::cancelResult)
            {
                folderDialogCancelled = true;
                return;
            }
        }
    }

    scanFormat = format;
    scanPath = path;

    if (! scanning)
    {
        busy = false;
        scanning = true;
        finished = false;
        failedFiles.clear();

        if (tryToBeginScanning())
        {
            startTimer (1);
        }
        else
        {
            sendChangeMessage(); // "Waiting for another scan to finish..."
            startTimer (waitingIntervalMs);
        }
    }
}

bool ScanMaster::tryToBeginScanning()
{
    // enter (0) tries once without blocking. The flag keeps a later try from entering a lock
    // already held, so one exit releases it.
    if (! holdsScanLock)
        holdsScanLock = scanLock.enter (0);

    if (! holdsScanLock || scanFormat == nullptr)
        return false;

    // The scanner reads the crash marker here: only once no other scan can
    // be writing it.  It takes the files found by findFilesToScan.
    scanner = std::make_unique<juce::PluginDirectoryScanner> (knownList, *scanFormat, juce::FileSearchPath(), true,
                                                              crashMarkerFile, false);
    if (scanningListedFiles)
    {
        juce::StringArray files;
        // Files of other formats are dropped. Duplicates are compared as text here, not by
        // resolved path as in findFilesToScan.
        for (auto& file : listedFiles)
            if (scanFormat->fileMightContainThisPluginType (file))
                files.addIfNotAlreadyThere (file);
        scanner->setFilesOrIdentifiersToScan (files);
    }
    else
    {
        scanner->setFilesOrIdentifiersToScan (findFilesToScan (*scanFormat, scanPath));
    }
    return true;
}

void ScanMaster::watchExaminations (int timeoutMs, std::function<void()> onTimeOut)
{
    watchdog = std::make_unique<ScanWatchdog> (timeoutMs, std::move (onTimeOut));
}

void ScanMaster::timerCallback()
{
    // busy makes a tick nested in the message loop below return at once.
    if (busy || ! scanning)
        return;

    if (scanner == nullptr)
    {
        if (! tryToBeginScanning())
        {
            sendChangeMessage(); // the window may have come after the first one
            return;
        }
        startTimer (1);
    }

    busy = true;

    // Let the window show what is about to be tested before a plug-in may
    // block or crash this thread.
    sendChangeMessage();
    // Change messages arrive asynchronously, so the loop must run before listeners know the next
    // file and showNow can paint it.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    PaintedWindows::showNow();

    if (watchdog != nullptr)
        watchdog->begin (scanner->getNextPluginFileThatWillBeScanned());
    // The first argument skips files whose entry in the known list is up to date. With no files at
    // all this returns false and the scan ends on its first tick.
    const bool filesRemain = scanner->scanNextFile (true, nameOfPluginBeingScanned);
    if (watchdog != nullptr)
        watchdog->end();
    // Saved after each file, so that a crash in a later one does not lose the earlier results.
    saveList (false);

    if (! filesRemain)
    {
        stopTimer();
        failedFiles = scanner->getFailedFiles();
        scanner.reset();
        scanning = false;
        finished = true;
        sendChangeMessage();
        saveList (true);

        // Only now may a waiting scanner start: the last save is done.
        scanLock.exit();
        holdsScanLock = false;

        if (onScanFinished)
            onScanFinished();
    }

    busy = false;
}

void ScanMaster::saveList (bool scanEnded)
{
    storeScannerKeys ([&] (juce::PropertiesFile& file)
    {
        // Without failures the key is left alone, so a list from an earlier scan stays.
        if (! scanEnded || failedFiles.isEmpty() || scanningListedFiles)
            return;

        juce::XmlElement failed ("FAILEDPLUGINS");
        for (auto& identifier : failedFiles)
        {
            if (identifier.isEmpty())
                continue;
            // getChildFile returns an absolute path unchanged: "/p/a.so" gives the name "a.so" and
            // the file "/p/a.so". Anything else is taken relative to the working directory.
            const auto pluginFile = juce::File::getCurrentWorkingDirectory().getChildFile (identifier);
            auto* entry = failed.createNewChildElement ("PLUGIN");
            entry->setAttribute ("name", pluginFile.getFileName());
            entry->setAttribute ("file", pluginFile.getFullPathName());
        }
        file.setValue (failedPluginListKey, &failed);
    });
}

void ScanMaster::storeScannerKeys (const std::function<void (juce::PropertiesFile&)>& write)
{
    // A failed save does not stop the scan; knownList still holds everything found, and the next
    // call offers it again.
    if (const auto result = pluginsFile->store (knownList, write); result.failed())
    {
        DBG (result.getErrorMessage());
    }
}

double ScanMaster::getProgress() const
{
    if (finished)
        return 1.0;
    if (scanning && scanner != nullptr)
    {
        const auto progress = (double) scanner->getProgress();
        // jlimit would let a NaN through, as its comparisons with it are false, hence the test
        // first.
        return std::isfinite (progress) ? juce::jlimit (0.0, 1.0, progress) : 0.0;
    }
    return 0.0;
}

juce::String ScanMaster::getStatusText() const
{
    if (finished)
        return TRANS ("Scan Complete");
    if (isWaitingForAnotherScan())
        return TRANS ("Waiting for another scan to finish...");
    if (scanning && scanner != nullptr)
        return scanner->getNextPluginFileThatWillBeScanned();
    return "-";
}
