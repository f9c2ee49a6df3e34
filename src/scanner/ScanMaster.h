#pragma once

#include "engine/hosting/KnownPluginsFile.h"
#include "scanner/ScanWatchdog.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>
#include <memory>

/** The engine of Tamblin: tests the plug-in files of one format one at a
    time on the message thread and records what it finds in the known-plug-in
    list "Plugins.xml", which Velarion reads.  A plug-in that crashes while it
    is tested kills only Tamblin; the crash marker "CrashedPlugs.xml" makes
    the next scan blacklist it.

    Keys of "Plugins.xml" that the scanner writes: "KnownPluginList" (merged
    with what others wrote meanwhile), "FailedPluginList" (when a scan ran to
    its end with failures) and "lastPluginScanPath_" + format name.  Every
    other key is left as it is on disk (see KnownPluginsFile).

    One scan at a time per application-support folder: every scanner
    rewrites the crash marker for each file it tests and blacklists what it
    finds there when it starts, so two scanning side by side would blacklist
    each other's plug-ins.  A scanner holds the inter-process lock
    getScanLockName() from the start of its scan (after the folder dialog)
    to its end; one started meanwhile waits for it, saying so in its status
    text.

    An examination that runs past the watchdog's time-out (see
    watchExaminations) is treated as a crash: the program ends, the file
    stays in the crash marker, and a resumed scan blacklists it from there
    and goes on with the next files. */
class ScanMaster : public juce::Timer, public juce::ChangeBroadcaster
{
public:
    static constexpr const char* failedPluginListKey = "FailedPluginList";
    static constexpr const char* lastScanPathKeyPrefix = KnownPluginsFile::lastScanPathKeyPrefix;
    static constexpr const char* folderDialogTitle = "Select folders to scan...";

    /** The name of the inter-process lock of the scans that use this
        application-support folder (a lock file in /var/tmp). */
    static juce::String getScanLockName();

    /** The default folders of a format, those of the format itself; for VST
        without a VST_PATH variable also the folders where Linux
        distributions put VST2 plug-ins ("lxvst"). */
    static juce::FileSearchPath getDefaultFolders (juce::AudioPluginFormat& format);

    /** The files or identifiers a scan of the path takes: those the format
        finds, each file only once however many ways (symbolic links,
        folders listed twice) lead to it, under the first path found. */
    static juce::StringArray findFilesToScan (juce::AudioPluginFormat& format, const juce::FileSearchPath& path);

    /** Reads "Plugins.xml" and, for an index 0 or more, starts the scan of
        that format (asking for the folders first for VST and VST3).  With
        listed files (Velarion's re-scan of one entry and files dropped on
        its list) only those of them that are the format's files are
        examined, without asking for folders, and no "FailedPluginList" is
        written: Velarion records those failures itself.  A resumed scan
        goes on with a scan that was ended by an examination past its
        time-out: it takes the folders stored by that scan's dialog without
        asking again. */
    explicit ScanMaster (int formatIndex, const juce::StringArray& listedFiles = {}, bool resumed = false);

    /** The files named in Velarion's list for a scan of listed files
        ("ScanFileList.txt" in the application-support folder, one path a
        line), or none when the command line does not ask for one
        ("scanFiles"). */
    static juce::StringArray readListedFiles (const juce::String& commandLine);
    ~ScanMaster() override;

    /** Asks for the folders where the format has any and starts the scan. */
    void startScan (int formatIndex);

    /** From now on every examination is watched: one that runs past the
        time-out calls onTimeOut on the watchdog's thread (see
        ScanWatchdog), while the plug-in still holds the message thread. */
    void watchExaminations (int timeoutMs, std::function<void()> onTimeOut);

    /** Tests one file per tick. */
    void timerCallback() override;

    /** Writes the scanner's keys into "Plugins.xml" and saves it. */
    void saveList (bool scanEnded);

    /** 1 when finished, the scanner's progress while scanning, else 0. */
    double getProgress() const;

    /** "Scan Complete", the plug-in the next tick will test, "Waiting for
        another scan to finish..." or "-". */
    juce::String getStatusText() const;

    /** Scanning: the scan has started (it may still be waiting for
        another one to finish). */
    bool isScanning() const { return scanning; }
    bool isWaitingForAnotherScan() const { return scanning && scanner == nullptr; }
    bool isFinished() const { return finished; }
    /** True when the folder dialog was cancelled, so nothing is scanned. */
    bool wasFolderDialogCancelled() const { return folderDialogCancelled; }

    /** Called once, after the last save of a finished scan (the program
        quits there). */
    std::function<void()> onScanFinished;

    static juce::File getPluginsFile();
    static juce::File getCrashMarkerFile();

private:
    /** Takes the scan lock if it is free and then makes the scanner; false
        while another scan holds the lock. */
    bool tryToBeginScanning();

    /** Re-reads "Plugins.xml", merges the known list, lets write() set the
        other keys the scanner owns, and saves. */
    void storeScannerKeys (const std::function<void (juce::PropertiesFile&)>& write);

    juce::KnownPluginList knownList;
    juce::AudioPluginFormatManager formatManager;
    std::unique_ptr<juce::PluginDirectoryScanner> scanner;
    juce::AudioPluginFormat* scanFormat = nullptr;
    juce::FileSearchPath scanPath;
    juce::StringArray listedFiles;
    bool scanningListedFiles = false;
    bool resumedScan = false;
    juce::InterProcessLock scanLock { getScanLockName() };
    bool holdsScanLock = false;
    bool busy = false;
    bool scanning = false, finished = false, folderDialogCancelled = false;
    juce::String nameOfPluginBeingScanned;
    juce::StringArray failedFiles;
    juce::File crashMarkerFile;
    std::unique_ptr<KnownPluginsFile> pluginsFile;
    std::unique_ptr<ScanWatchdog> watchdog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScanMaster)
};
