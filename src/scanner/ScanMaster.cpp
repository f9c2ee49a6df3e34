#include "scanner/ScanMaster.h"
#include "base/AppData.h"
#include "engine/hosting/PluginFormatList.h"
#include "scanner/ScanFolderDialog.h"
#include "base/PromptService.h"
#include <cmath>

juce::File ScanMaster::getPluginsFile() { return KnownPluginsFile::getDefaultFile(); }

// getAppDataFile creates the application-support folder: without it JUCE
// cannot write the crash marker, and a crashing plug-in would never be
// blacklisted.
juce::File ScanMaster::getCrashMarkerFile() { return getAppDataFile (KnownPluginsFile::crashedPluginsFileName); }

ScanMaster::ScanMaster (int formatIndex)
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
    stopTimer();
    pluginsFile.reset();
    scanner.reset();
}

void ScanMaster::startScan (int formatIndex)
{
    auto* format = formatManager.getFormat (formatIndex);
    if (format == nullptr)
        return;

    auto path = format->getDefaultLocationsToSearch();
    if (path.getNumPaths() > 0)
    {
        const juce::String key = lastScanPathKeyPrefix + format->getName();
        path = juce::FileSearchPath (pluginsFile->getProperties().getValue (key, path.toString()));

        ScanFolderDialog dialog (path);
        const int result = PromptService::get().showDialog (folderDialogTitle, dialog);

        path = dialog.getPath();
        storeScannerKeys ([&] (juce::PropertiesFile& file) { file.setValue (key, path.toString()); });

        if (result == ScanFolderDialog::cancelResult)
        {
            folderDialogCancelled = true;
            return;
        }
    }

    scanner = std::make_unique<juce::PluginDirectoryScanner> (knownList, *format, path, true, crashMarkerFile, false);

    if (! scanning && scanner != nullptr)
    {
        busy = false;
        scanning = true;
        finished = false;
        failedFiles.clear();
        startTimer (1);
    }
}

void ScanMaster::timerCallback()
{
    if (busy || scanner == nullptr)
        return;
    busy = true;

    // Let the window show what is about to be tested before a plug-in may
    // block or crash this thread.
    sendChangeMessage();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    const bool filesRemain = scanner->scanNextFile (true, nameOfPluginBeingScanned);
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
        if (onScanFinished)
            onScanFinished();
    }

    busy = false;
}

void ScanMaster::saveList (bool scanEnded)
{
    storeScannerKeys ([&] (juce::PropertiesFile& file)
    {
        if (! scanEnded || failedFiles.isEmpty())
            return;

        juce::XmlElement failed ("FAILEDPLUGINS");
        for (auto& identifier : failedFiles)
        {
            if (identifier.isEmpty())
                continue;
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
    if (const auto result = pluginsFile->store (knownList, write); result.failed())
        DBG (result.getErrorMessage());
}

double ScanMaster::getProgress() const
{
    if (finished)
        return 1.0;
    if (scanning && scanner != nullptr)
    {
        const auto progress = (double) scanner->getProgress();
        return std::isfinite (progress) ? juce::jlimit (0.0, 1.0, progress) : 0.0;
    }
    return 0.0;
}

juce::String ScanMaster::getStatusText() const
{
    if (finished)
        return TRANS ("Scan Complete");
    if (scanning && scanner != nullptr)
        return scanner->getNextPluginFileThatWillBeScanned();
    return "-";
}
